/*
 * Builds Telnet byte sequences and takes them apart again. The encoders are stateless, while
 * Decoder::Feed is a byte-by-byte state machine that returns line data at once and queues the
 * messages found on the way. Its state outlives the call, so an IAC ending one read and an IAC
 * starting the next still give one data byte 255.
 */
#include "comm/lines/Telnet.h"

#include <utility>

namespace telnet {

QByteArray Escape(QByteArrayView data) {
    QByteArray wire;
    wire.reserve(data.size());
    for (char c : data) {
        wire.append(c);
        if (static_cast<std::uint8_t>(c) == kIac)
            wire.append(c);
    }
    return wire;
}

QByteArray Negotiation(std::uint8_t verb, std::uint8_t option) {
    const char bytes[] = {static_cast<char>(kIac), static_cast<char>(verb),
                          static_cast<char>(option)};
    return QByteArray(bytes, sizeof bytes);
}

// Only the payload is escaped: the framing IACs must stay single to be read as commands.
QByteArray Subnegotiation(std::uint8_t option, QByteArrayView payload) {
    QByteArray wire;
    wire.append(static_cast<char>(kIac)).append(static_cast<char>(kSb));
    wire.append(static_cast<char>(option)).append(Escape(payload));
    wire.append(static_cast<char>(kIac)).append(static_cast<char>(kSe));
    return wire;
}

QByteArray Decoder::Feed(QByteArrayView wire) {
    QByteArray data;
    for (char c : wire) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (m_state) {
        case State::Data:
            if (byte == kIac)
                m_state = State::Command;
            else
                data.append(c);
            break;
        case State::Command:
            // The default for commands without an operand: they are dropped and data resumes.
            m_state = State::Data;
            // The doubled IAC is ruled out first, so this range means 251 to 254, the four verbs
            // that an option byte follows.
            if (byte == kIac) {
                data.append(c);
            } else if (byte >= kWill) {
                m_verb = byte;
                m_state = State::Option;
            } else if (byte == kSb) {
                m_state = State::SubOption;
            }
            break;
        case State::Option:
            m_messages.push_back({m_verb, byte, {}});
            m_state = State::Data;
            break;
        case State::SubOption:
            m_sub = {kSb, byte, {}};
            m_state = State::SubData;
            break;
        case State::SubData:
            // Bytes beyond the limit are still consumed, so the end of the message is found and
            // none of it leaks into the data.
            if (byte == kIac)
                m_state = State::SubCommand;
            else if (m_sub.payload.size() < kMaxPayload)
                m_sub.payload.append(c);
            break;
        case State::SubCommand:
            if (byte == kIac) {
                if (m_sub.payload.size() < kMaxPayload)
                    m_sub.payload.append(c);
                m_state = State::SubData;
            } else {
                // IAC SE ends it; anything else after IAC is a broken message: it ends too.
                if (byte == kSe)
                    m_messages.push_back(std::move(m_sub));
                m_state = State::Data;
            }
            break;
        }
    }
    return data;
}

} // namespace telnet
