#include "comm/lines/Rfc2217Line.h"

#include "platform/MessageFormat.h"
#include "res/Strings.h"

#include <QtEndian>

namespace {

// The COM port option's commands from the client; the server answers each with it + 100.
enum : std::uint8_t {
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kServerOffset = 100,
};
constexpr char kNoParity = 1;
constexpr char kOneStopBit = 1;
constexpr char kNoFlowControl = 1;
// A negotiation is a few bytes: it leaves at once or the connection is stuck.
constexpr int kSayMs = 1000;

} // namespace

void Rfc2217Line::Say(std::uint8_t verb, std::uint8_t option) {
    if (m_said.insert(verb << 8 | option).second)
        Send(telnet::Negotiation(verb, option), kSayMs);
}

void Rfc2217Line::SetLine(std::uint8_t command, QByteArray value) {
    Send(telnet::Subnegotiation(telnet::kComPort, value.prepend(static_cast<char>(command))),
         kSayMs);
}

void Rfc2217Line::Answer(const telnet::Decoder::Message& m) {
    // Binary transmission keeps a CR from gaining a NUL; going ahead without a GA is what
    // every device server does anyway. The COM port option is the client's to offer.
    const bool wanted = m.option == telnet::kBinary || m.option == telnet::kSuppressGoAhead;
    switch (m.verb) {
    case telnet::kWill:
        Say(wanted ? telnet::kDo : telnet::kDont, m.option);
        break;
    case telnet::kDo:
        if (m.option == telnet::kComPort)
            m_comPort = ComPort::Agreed;
        Say(wanted || m.option == telnet::kComPort ? telnet::kWill : telnet::kWont, m.option);
        break;
    case telnet::kDont:
        if (m.option == telnet::kComPort)
            m_comPort = ComPort::Refused;
        break;
    case telnet::kSb:
        if (m.option == telnet::kComPort && m.payload.size() == 5 &&
            static_cast<std::uint8_t>(m.payload[0]) == kServerOffset + kSetBaudRate)
            m_baudSet = qFromBigEndian<quint32>(m.payload.constData() + 1);
        break;
    default:
        break;
    }
}

QByteArray Rfc2217Line::FromServer(const QByteArray& wire) {
    QByteArray data = m_decoder.Feed(wire);
    for (const telnet::Decoder::Message& m : m_decoder.TakeMessages())
        Answer(m);
    return data;
}

template <typename Done>
bool Rfc2217Line::AwaitServer(Done done, QDeadlineTimer deadline, std::string& reason) {
    while (!done()) {
        if (m_comPort == ComPort::Refused) {
            reason = str::kNoComPortOption;
            return false;
        }
        const Result received = ReceiveWire(deadline);
        switch (received.status) {
        case Result::Status::Ok:
            FromServer(received.data); // the line's bytes before it is set up are old ones
            break;
        case Result::Status::Timeout:
            reason = str::kNoComPortAnswer;
            return false;
        case Result::Status::HungUp:
        case Result::Status::Failed:
            reason = received.message;
            return false;
        }
    }
    return true;
}

bool Rfc2217Line::Start(std::int32_t baud, QDeadlineTimer deadline, std::string& reason) {
    Say(telnet::kWill, telnet::kBinary);
    Say(telnet::kDo, telnet::kBinary);
    Say(telnet::kWill, telnet::kComPort);
    if (!AwaitServer([this] { return m_comPort == ComPort::Agreed; }, deadline, reason))
        return false;
    QByteArray speed(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(baud), speed.data());
    SetLine(kSetBaudRate, speed);
    SetLine(kSetDataSize, QByteArray(1, 8));
    SetLine(kSetParity, QByteArray(1, kNoParity));
    SetLine(kSetStopSize, QByteArray(1, kOneStopBit));
    SetLine(kSetControl, QByteArray(1, kNoFlowControl));
    if (!AwaitServer([this] { return m_baudSet.has_value(); }, deadline, reason))
        return false;
    if (*m_baudSet != static_cast<std::uint32_t>(baud)) {
        reason = FormatMessage(str::kServerBaudRefused, int{baud});
        return false;
    }
    return true;
}
