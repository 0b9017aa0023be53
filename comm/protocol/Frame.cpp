/*
 * Turns frames into wire bytes and finds them again in a noisy stream. Feed only appends to the
 * decoder's buffer; Next does the work, dropping bytes up to a possible sync word, then checking
 * the header and, once all bytes are there, the payload. Call Next until it returns nothing, and
 * Expire only after that, when the line is quiet.
 */
#include "comm/protocol/Frame.h"

#include "engine/Crc.h"

#include <algorithm>

namespace frame {

namespace {

// Bit 6 of the address is never set; with the header check it keeps noise from passing for
// a header. `head` holds at least kHeaderSize bytes from the sync word on.
bool SoundHeader(const std::uint8_t* head) {
    // The check covers address, sequence, command and length, so Next uses the length only after
    // it has passed.
    return (head[2] & 0x40) == 0 && Crc8(head + 2, 4) == head[6];
}

Damaged HeaderOf(const std::uint8_t* head) {
    return Damaged{static_cast<std::uint8_t>(head[2] & kScreenBits), (head[2] & kReplyBit) != 0,
                   head[3], head[4]};
}

} // namespace

std::uint16_t Crc16(const std::uint8_t* data, std::size_t size) {
    return engine::Crc16(data, size);
}

std::uint8_t Crc8(const std::uint8_t* data, std::size_t size) {
    return engine::Crc8(data, size);
}

Bytes Encode(const Frame& frame) {
    Bytes out;
    out.reserve(WireSize(frame.payload.size()));
    out.push_back(kSync1);
    out.push_back(kSync2);
    out.push_back(
        static_cast<std::uint8_t>((frame.screen & kScreenBits) | (frame.reply ? kReplyBit : 0)));
    out.push_back(frame.sequence);
    out.push_back(frame.command);
    out.push_back(static_cast<std::uint8_t>(frame.payload.size()));
    out.push_back(Crc8(out.data() + 2, 4));
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    // Covers everything after the sync word, header check included: with 3 payload bytes, 10 are
    // written so far and 8 are summed.
    std::uint16_t crc = Crc16(out.data() + 2, out.size() - 2);
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return out;
}

void Decoder::Feed(const std::uint8_t* data, std::size_t size) {
    m_buffer.insert(m_buffer.end(), data, data + size);
}

void Decoder::SkipToSync() {
    auto it = m_buffer.begin();
    while (it != m_buffer.end()) {
        // A lone first sync byte at the end is kept, as its partner may come with the next Feed.
        if (*it == kSync1 && (it + 1 == m_buffer.end() || *(it + 1) == kSync2))
            break;
        ++it;
    }
    m_buffer.erase(m_buffer.begin(), it);
}

std::optional<Decoder::Event> Decoder::Next() {
    for (;;) {
        SkipToSync();
        if (m_buffer.size() < kHeaderSize)
            return std::nullopt;
        const std::uint8_t* head = m_buffer.data();
        if (!SoundHeader(head)) {
            // Dropping one byte guarantees progress, and a real sync word just behind it is still
            // found.
            m_buffer.erase(m_buffer.begin());
            continue;
        }
        const std::size_t total = WireSize(head[5]);
        if (m_buffer.size() < total)
            return std::nullopt;
        // Copied out now, because `head` points into the buffer and the erasures below invalidate
        // it.
        const Damaged header = HeaderOf(head);
        // Leaves out two sync and two CRC bytes: a 12-byte frame has 8 summed.
        std::uint16_t crc = Crc16(head + 2, total - 4);
        if (crc != ((head[total - 2] << 8) | head[total - 1])) {
            // Look again from the next byte: a sound frame may start inside the damage.
            m_buffer.erase(m_buffer.begin());
            return Event{std::nullopt, header};
        }
        Frame frame{header.screen, header.reply, header.sequence, header.command,
                    Bytes(head + kHeaderSize, head + total - 2)};
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(total));
        return Event{std::move(frame), std::nullopt};
    }
}

std::optional<Damaged> Decoder::Expire() {
    SkipToSync();
    if (m_buffer.empty())
        return std::nullopt;
    std::optional<Damaged> result;
    if (m_buffer.size() >= kHeaderSize && SoundHeader(m_buffer.data()))
        result = HeaderOf(m_buffer.data());
    // Only one byte goes, enough to break the false start while the rest stays for Next.
    m_buffer.erase(m_buffer.begin());
    SkipToSync(); // so that Pending() tells whether another frame start is held
    return result;
}

} // namespace frame
