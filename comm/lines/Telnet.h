#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <utility>
#include <vector>

// The little of Telnet (RFC 854) that a serial line over RFC 2217 needs: data with its IAC
// bytes doubled, option negotiation, and subnegotiation messages.
namespace telnet {

inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kIac = 255;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPort = 44;

// Data bytes as they travel: every 255 doubled.
QByteArray Escape(QByteArrayView data);
// IAC `verb` `option`: a WILL, WONT, DO or DONT.
QByteArray Negotiation(std::uint8_t verb, std::uint8_t option);
// IAC SB `option` `payload` IAC SE, the payload escaped.
QByteArray Subnegotiation(std::uint8_t option, QByteArrayView payload);

// Splits what the other end sends into its data and its Telnet messages, however the bytes
// are cut into reads.
class Decoder {
public:
    struct Message {
        std::uint8_t verb;   // kWill, kWont, kDo, kDont, or kSb
        std::uint8_t option; // the option it is about
        QByteArray payload;  // kSb: the subnegotiation's bytes, unescaped
    };
    // A subnegotiation longer than this is cut: no message this program reads comes near it.
    static constexpr qsizetype kMaxPayload = 64;

    // The data bytes in `wire`; its messages are kept for TakeMessages. Other commands
    // (NOP, GA, a break) carry nothing a serial line needs and are dropped.
    QByteArray Feed(QByteArrayView wire);
    std::vector<Message> TakeMessages() { return std::exchange(m_messages, {}); }

private:
    enum class State { Data, Command, Option, SubOption, SubData, SubCommand };
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    Message m_sub;
    std::vector<Message> m_messages;
};

} // namespace telnet
