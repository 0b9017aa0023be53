#pragma once

#include "comm/lines/TcpLine.h"
#include "comm/lines/Telnet.h"

#include <optional>
#include <set>

// A serial device server speaking Telnet with the COM port option (RFC 2217): the control
// sets the line to the port's speed, 8 data bits, no parity, 1 stop bit and no flow control
// when it connects, and the line's bytes travel with Telnet's IAC doubled both ways.
class Rfc2217Line final : public TcpLine {
public:
    using TcpLine::TcpLine;

private:
    bool Start(std::int32_t baud, QDeadlineTimer deadline, std::string& reason) override;
    QByteArray ToServer(QByteArrayView data) override { return telnet::Escape(data); }
    QByteArray FromServer(const QByteArray& wire) override;

    // Reads what the server sends until `done` holds; false and `reason` when it does not
    // before `deadline`.
    template <typename Done>
    bool AwaitServer(Done done, QDeadlineTimer deadline, std::string& reason);
    void Answer(const telnet::Decoder::Message& message);
    // Sends a negotiation once: an option is never argued about twice.
    void Say(std::uint8_t verb, std::uint8_t option);
    void SetLine(std::uint8_t command, QByteArray value);

    enum class ComPort { Asked, Agreed, Refused };
    ComPort m_comPort = ComPort::Asked;
    std::optional<std::uint32_t> m_baudSet; // the speed the server says the line has
    telnet::Decoder m_decoder;
    std::set<int> m_said;
};
