/*
 * Carries bytes both ways between one TCP connection and a terminal device. Accepting a connection
 * opens the terminal and sets up a notifier for it, and dropping the connection undoes both, so
 * the socket, descriptor and notifier exist together or not at all. Everything runs from event
 * loop signals, so neither direction may block.
 */
#include "sim/TcpBridge.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

TcpBridge::TcpBridge(std::string terminal, QObject* parent)
    : QObject(parent), m_terminal(std::move(terminal)) {
    connect(&m_server, &QTcpServer::newConnection, this, &TcpBridge::TakeConnection);
}

TcpBridge::~TcpBridge() {
    DropConnection();
}

bool TcpBridge::Listen(const QHostAddress& address, quint16 port, std::string& error) {
    if (m_server.listen(address, port))
        return true;
    error = "cannot listen on " + address.toString().toStdString() + ":" + std::to_string(port) +
            ": " + m_server.errorString().toStdString();
    return false;
}

void TcpBridge::TakeConnection() {
    // When several connections wait, each displaces the one before it and the last one served
    // keeps the line.
    while (QTcpSocket* next = m_server.nextPendingConnection()) {
        DropConnection();
        m_line = ::open(m_terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_line < 0) { // the screen's line is closed: nothing to serve
            next->abort();
            next->deleteLater();
            continue;
        }
        m_connection = next;
        m_connection->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_connection, &QTcpSocket::readyRead, this, &TcpBridge::FromNetwork);
        connect(m_connection, &QTcpSocket::disconnected, this, &TcpBridge::DropConnection);
        m_lineNotifier = new QSocketNotifier(m_line, QSocketNotifier::Read, this);
        connect(m_lineNotifier, &QSocketNotifier::activated, this, &TcpBridge::FromLine);
    }
}

void TcpBridge::DropConnection() {
    if (m_lineNotifier) {
        // Silenced before the close, since the next open may get the same descriptor number.
        // Deletion is deferred because FromLine() can get here from the notifier's own signal.
        m_lineNotifier->setEnabled(false);
        m_lineNotifier->deleteLater();
        m_lineNotifier = nullptr;
    }
    if (m_line >= 0) {
        ::close(m_line);
        m_line = -1;
    }
    if (m_connection) {
        // The member is cleared and the signals are cut first: abort() can emit disconnected,
        // which would lead back into this function.
        QTcpSocket* connection = std::exchange(m_connection, nullptr);
        connection->disconnect(this);
        connection->abort();
        connection->deleteLater();
    }
}

void TcpBridge::FromNetwork() {
    const QByteArray bytes = m_connection->readAll();
    // The line takes what a screen's buffer takes; more is lost, as on a serial line.
    const ssize_t n = ::write(m_line, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // A failed write counts as nothing taken: of 100 bytes with 60 written 40 are reported lost,
    // after an error all 100.
    const qsizetype taken = n > 0 ? static_cast<qsizetype>(n) : 0;
    if (taken < bytes.size() && m_onLost)
        m_onLost(static_cast<std::size_t>(bytes.size() - taken));
}

void TcpBridge::FromLine() {
    char buffer[4096];
    const ssize_t n = ::read(m_line, buffer, sizeof buffer);
    if (n > 0)
        m_connection->write(buffer, n);
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        DropConnection(); // the screen hung up
}
