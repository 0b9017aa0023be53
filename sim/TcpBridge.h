#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <cstddef>
#include <functional>
#include <string>

class QSocketNotifier;
class QTcpSocket;

// The screen's line offered on TCP, as a serial device server in raw mode offers its serial
// line: the bytes of the connection are the line's, carried to and from the pseudo-terminal
// the screen answers on. One connection at a time: a new one takes the line over, as after
// the editor's close and reopen. Runs in the program's event loop.
class TcpBridge : public QObject {
public:
    // Carries connections to the terminal at `terminal`.
    explicit TcpBridge(std::string terminal, QObject* parent = nullptr);
    ~TcpBridge() override;
    // Starts listening; false and `error` when the address cannot be had.
    bool Listen(const QHostAddress& address, quint16 port, std::string& error);
    // Called with the bytes of the network that the terminal did not take: they are lost as
    // a full receive buffer loses them, and the screen's line counts them.
    void SetOnLost(std::function<void(std::size_t)> onLost) { m_onLost = std::move(onLost); }

private:
    void TakeConnection();
    void DropConnection();
    void FromNetwork();
    void FromLine();

    std::string m_terminal;
    QTcpServer m_server;
    QTcpSocket* m_connection = nullptr;
    int m_line = -1; // the terminal, open while a connection is
    QSocketNotifier* m_lineNotifier = nullptr;
    std::function<void(std::size_t)> m_onLost;
};
