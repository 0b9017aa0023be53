#pragma once

#include "comm/lines/HostLookup.h"
#include "comm/lines/LineTransport.h"
#include "comm/lines/NetworkPort.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <memory>
#include <string>

// A serial device server in raw TCP mode: the line's bytes are the connection's bytes. The
// server keeps the line speed it was set to.
class TcpLine : public ILineTransport {
public:
    // Connecting, the name's lookup and the line's set-up included, takes at most this long.
    static constexpr int kConnectMs = 3000;
    // What a network adds to the time an answer takes (docs/serial.md).
    static constexpr int kAllowanceMs = 300;

    // What one read may hold: a server that sends without end (negotiation, noise) is taken
    // in pieces of this size, each handled before the next is read, so memory stays flat.
    static constexpr qint64 kReadBytes = 64 * 1024;

    // `resolve` finds the host's addresses (the system's resolver but in tests).
    explicit TcpLine(const NetworkPort& address, Resolver resolve = SystemResolve);
    // Connects and sets the line up; false and `error` ("连接 HOST:PORT 失败: ...") when it
    // cannot.
    bool Open(std::int32_t baud, std::string& error);

    Result Write(QByteArrayView bytes, int timeoutMs) override;
    Result Receive(int waitMs) override;
    bool HungUp() override;
    std::string HangUpMessage() const override;
    int AllowanceMs() const override { return kAllowanceMs; }

protected:
    const std::string& HostPort() const { return m_hostPort; }
    // What follows the connection before the line is in use: nothing for a raw server. False
    // and `reason` when the server will not serve the line.
    virtual bool Start(std::int32_t baud, QDeadlineTimer deadline, std::string& reason);
    // The line's bytes as they travel, and the line's bytes in what came.
    virtual QByteArray ToServer(QByteArrayView data) { return data.toByteArray(); }
    virtual QByteArray FromServer(const QByteArray& wire) { return wire; }
    // Bytes as they are to travel, waiting at most `timeoutMs` for them to leave.
    Result Send(const QByteArray& wire, int timeoutMs);
    // What came in, as it came, waiting until `deadline` for something.
    Result ReceiveWire(QDeadlineTimer deadline);

private:
    bool Connect(QDeadlineTimer deadline, std::string& reason);
    Result Lost();

    NetworkPort m_address;
    Resolver m_resolve;
    std::string m_hostPort;
    QTcpSocket m_socket;
};
