/*
 * Follows HTTP/1.1 framing on a connection by peeking, so the bytes stay in the socket for the
 * server's own reader. Each readyRead runs them through two alternating states: header bytes
 * gather in m_headers until the blank line, then m_bodyLeft counts the announced body down before
 * the next request's headers begin. The count holds as long as the server empties the socket after
 * each signal; bytes left there would be peeked and counted again.
 */
#include "web/BodyGuard.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// A refused peer is given this long to read the answer before the connection ends.
constexpr int kLingerMs = 1000;

} // namespace

BodyGuard::BodyGuard(QTcpSocket* socket, qsizetype maxBody)
    : QObject(socket), m_socket(socket), m_maxBody(maxBody) {
    connect(socket, &QTcpSocket::readyRead, this, &BodyGuard::OnReadyRead);
}

void BodyGuard::OnReadyRead() {
    if (m_done) {
        m_socket->readAll(); // what a refused peer still sends is dropped unread
        return;
    }
    QByteArray data = m_socket->peek(m_socket->bytesAvailable());
    while (!data.isEmpty()) {
        if (m_bodyLeft > 0) {
            const qsizetype taken = std::min(m_bodyLeft, data.size());
            m_bodyLeft -= taken;
            data.remove(0, taken);
            continue;
        }
        m_headers += data;
        data.clear();
        const qsizetype end = m_headers.indexOf("\r\n\r\n");
        // Without a blank line yet, everything gathered counts against the limit, so endless
        // headers stop soon after 16384 bytes; once it is found, the part before it counts.
        if (end < 0 ? m_headers.size() > kMaxHeaders : end > kMaxHeaders)
            return Refuse(431, "Request Header Fields Too Large");
        if (end < 0)
            return;
        // What follows the headers goes round the loop again: with a Content-Length of 10 and 25
        // bytes here, 10 are counted as body and 15 open the next request's headers.
        data = m_headers.mid(end + 4);
        qsizetype length = 0;
        // mid(1) passes over the request line; the "\r" left by splitting at "\n" goes with
        // trimmed().
        for (const QByteArray& line : m_headers.left(end).split('\n').mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0)
                    return Refuse(400, "Bad Request");
            } else if (name == "transfer-encoding") {
                return Refuse(411, "Length Required");
            } else if (name == "upgrade") {
                m_done = true; // the socket now belongs to the WebSocket
                deleteLater();
                return;
            }
        }
        if (length > m_maxBody)
            return Refuse(413, "Content Too Large");
        m_headers.clear();
        m_bodyLeft = length;
    }
}

void BodyGuard::Refuse(int status, const char* reason) {
    m_done = true;
    m_socket->readAll(); // the server is not to see this request
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // The socket is the timer's context, so the call is dropped if the socket is destroyed first.
    QTimer::singleShot(kLingerMs, m_socket, [socket = m_socket] { socket->disconnectFromHost(); });
}
