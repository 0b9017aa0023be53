/*
 * Carries a line's bytes over a TCP connection. Open looks the host up, tries its addresses in
 * turn and then runs the Start hook, all against one deadline. Afterwards Write passes data
 * through ToServer and on to Send, while Receive takes raw bytes from ReceiveWire and passes them
 * through FromServer, so a subclass changes the wire format by overriding those hooks alone. Every
 * wait blocks on the same socket, whose state tells a lost connection from mere silence.
 */
#include "comm/lines/TcpLine.h"

#include "comm/lines/HostLookup.h"
#include "platform/MessageFormat.h"
#include "res/Strings.h"

#include <algorithm>
#include <utility>

namespace {

// Never negative, because Qt's socket waits take -1 as no time limit at all.
int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

TcpLine::TcpLine(const NetworkPort& address, Resolver resolve)
    : m_address(address), m_resolve(std::move(resolve)), m_hostPort(address.HostPort()) {
    m_socket.setReadBufferSize(kReadBytes);
}

bool TcpLine::Open(std::int32_t baud, std::string& error) {
    // One budget for all steps: if lookup takes 1000 of the 3000 ms, connecting and Start share
    // the remaining 2000.
    const QDeadlineTimer deadline(kConnectMs);
    std::string reason;
    if (Connect(deadline, reason) && Start(baud, deadline, reason))
        return true;
    // Start may fail on a live connection, so the socket is dropped here too.
    m_socket.abort();
    error = FormatMessage(str::kConnectFailed, m_hostPort.c_str(), reason.c_str());
    return false;
}

bool TcpLine::Connect(QDeadlineTimer deadline, std::string& reason) {
    bool timedOut = false;
    const QList<QHostAddress> addresses = LookUpHost(m_address.host, deadline, timedOut, m_resolve);
    if (addresses.isEmpty()) {
        reason = timedOut ? FormatMessage(str::kLookupTimedOut, m_address.host.c_str())
                          : FormatMessage(str::kHostNotFound, m_address.host.c_str());
        return false;
    }
    // Stands when the lookup used up the time and no address gets tried; otherwise the last
    // address tried sets the reason.
    reason = str::kConnectTimedOut;
    for (const QHostAddress& address : addresses) {
        if (deadline.hasExpired())
            break;
        m_socket.connectToHost(address, m_address.port);
        if (m_socket.waitForConnected(Remaining(deadline))) {
            // Frames are small and each waits for its answer: no batching.
            m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            return true;
        }
        switch (m_socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            reason = str::kConnectionRefused;
            break;
        case QAbstractSocket::SocketTimeoutError:
            reason = str::kConnectTimedOut;
            break;
        default:
            reason = m_socket.errorString().toStdString();
        }
        // Puts the socket back to unconnected, so that the next address can be tried on it.
        m_socket.abort();
    }
    return false;
}

bool TcpLine::Start(std::int32_t, QDeadlineTimer, std::string&) {
    return true;
}

TcpLine::Result TcpLine::Lost() {
    return {Result::Status::HungUp, {}, HangUpMessage()};
}

std::string TcpLine::HangUpMessage() const {
    if (m_socket.error() == QAbstractSocket::RemoteHostClosedError)
        return FormatMessage(str::kServerClosed, m_hostPort.c_str());
    return FormatMessage(str::kConnectionLost, m_hostPort.c_str(),
                         m_socket.errorString().toStdString().c_str());
}

bool TcpLine::HungUp() {
    // Reading is how a closed connection shows: what came stays in the socket's buffer.
    if (m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
        m_socket.waitForReadyRead(0);
    return m_socket.state() != QAbstractSocket::ConnectedState;
}

TcpLine::Result TcpLine::Write(QByteArrayView bytes, int timeoutMs) {
    return Send(ToServer(bytes), timeoutMs);
}

// Takes wire bytes as they are, without ToServer, so a protocol's own messages can be sent
// unaltered.
TcpLine::Result TcpLine::Send(const QByteArray& wire, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    if (m_socket.write(wire) != wire.size())
        return Lost();
    while (m_socket.bytesToWrite() > 0) {
        // Success means only that some bytes left, hence the loop until the buffer is empty.
        if (m_socket.waitForBytesWritten(Remaining(deadline)))
            continue;
        // Checked before the deadline, so a dropped connection is reported as HungUp and not as a
        // slow write.
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return Lost();
        if (deadline.hasExpired())
            return {Result::Status::Failed,
                    {},
                    FormatMessage(str::kNetworkWriteFailed, m_hostPort.c_str(),
                                  m_socket.errorString().toStdString().c_str())};
    }
    return {};
}

TcpLine::Result TcpLine::Receive(int waitMs) {
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    for (;;) {
        Result received = ReceiveWire(deadline);
        if (received.status != Result::Status::Ok)
            return received;
        // May come out empty when the read held no line data; the loop then waits on for whatever
        // is left of the same deadline.
        received.data = FromServer(received.data);
        if (!received.data.isEmpty())
            return received;
        if (deadline.hasExpired()) // only the protocol's own messages came
            return {Result::Status::Timeout, {}, {}};
    }
}

TcpLine::Result TcpLine::ReceiveWire(QDeadlineTimer deadline) {
    for (;;) {
        // Buffered bytes come before the state check: what arrived ahead of a close is still
        // delivered, and the loss shows on a later call.
        if (m_socket.bytesAvailable() > 0)
            return {Result::Status::Ok, m_socket.readAll(), {}};
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return Lost();
        // A failed wait alone is no timeout. If the connection dropped, another pass hands over
        // any last bytes or reports the loss.
        if (!m_socket.waitForReadyRead(Remaining(deadline)) &&
            m_socket.state() == QAbstractSocket::ConnectedState && deadline.hasExpired())
            return {Result::Status::Timeout, {}, {}};
    }
}
