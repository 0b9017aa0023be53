#pragma once

#include <QByteArray>
#include <QObject>

class QTcpSocket;

// Watches the bytes a connection brings before the HTTP server reads them, and ends one whose
// request would be larger than the console takes: an announced body above the limit (413), a
// body of unknown length (411), headers that never end (431). The server keeps whole requests
// in memory, so without this a peer could fill it. An upgrade to a WebSocket ends the watch.
class BodyGuard final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxHeaders = 16 * 1024;

    // Connected before the server's own reader, so that it sees each byte first.
    BodyGuard(QTcpSocket* socket, qsizetype maxBody);

private:
    void OnReadyRead();
    void Refuse(int status, const char* reason);

    QTcpSocket* m_socket;
    qsizetype m_maxBody;
    QByteArray m_headers; // of the request being read
    qsizetype m_bodyLeft = 0;
    bool m_done = false;
};
