// The control's frame decoder fed the input in pieces, with the line going quiet between some
// of them. Its events are those of the reading rule of docs/protocol.md applied to the bytes
// held whole, as soon as the bytes allow: a frame only where its exact encoding stands in the
// input with both checks sound, a damaged header only where the frame is complete and its CRC
// fails. A frame it yields encodes and decodes back to itself; Pending() tells whether a frame
// start is held, and Expire() gives it up, naming its header when that is sound, and reads on
// from the byte after its start, finding what the rule finds there.
#include "comm/protocol/Frame.h"
#include "fuzz/FrameMutator.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/LinePieces.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using frame::Damaged;
using frame::Frame;

bool SoundHeader(const std::uint8_t* h) {
    return h[0] == frame::kSync1 && h[1] == frame::kSync2 && (h[2] & 0x40) == 0 &&
           frame::Crc8(h + 2, 4) == h[6];
}

Damaged HeaderAt(const std::uint8_t* h) {
    return Damaged{static_cast<std::uint8_t>(h[2] & 0x3F), (h[2] & frame::kReplyBit) != 0, h[3],
                   h[4]};
}

bool Same(const Damaged& a, const Damaged& b) {
    return a.screen == b.screen && a.reply == b.reply && a.sequence == b.sequence &&
           a.command == b.command;
}

bool Same(const Frame& a, const Frame& b) {
    return a.screen == b.screen && a.reply == b.reply && a.sequence == b.sequence &&
           a.command == b.command && a.payload == b.payload;
}

// What the rule finds: a complete frame at `at`, sound or failing its CRC.
struct Found {
    std::size_t at;
    std::size_t size;
    bool sound;
};

// The reading rule over the input as a whole, moved on as more of it has arrived: skip to
// "AA 55" with a sound header, take the frame when its CRC holds, else go on one byte later.
class Rule {
public:
    explicit Rule(const std::uint8_t* data) : m_data(data) {}

    // The frames the first `end` bytes complete since the last call.
    std::vector<Found> Read(std::size_t end) {
        std::vector<Found> found;
        while (m_at < end) {
            const std::uint8_t* p = m_data + m_at;
            if (p[0] != frame::kSync1 || (m_at + 1 < end && p[1] != frame::kSync2)) {
                ++m_at;
                continue;
            }
            if (end - m_at < frame::kHeaderSize)
                break; // a start, too short to judge yet
            if (!SoundHeader(p)) {
                ++m_at;
                continue;
            }
            const std::size_t total = frame::WireSize(p[5]);
            if (end - m_at < total)
                break; // a sound header waiting for the rest of its frame
            const bool sound =
                frame::Crc16(p + 2, total - 4) == ((p[total - 2] << 8) | p[total - 1]);
            found.push_back(Found{m_at, total, sound});
            m_at += sound ? total : 1;
        }
        return found;
    }
    // Whether a frame start is held after reading the first `end` bytes.
    bool Holds(std::size_t end) const { return m_at < end; }
    // The header of the unfinished frame held, when it is sound.
    std::optional<Damaged> Unfinished(std::size_t end) const {
        if (end - m_at >= frame::kHeaderSize && SoundHeader(m_data + m_at))
            return HeaderAt(m_data + m_at);
        return std::nullopt;
    }
    // The line went quiet: the frame start held is given up; reading goes on after it.
    void GiveUp() { ++m_at; }

private:
    const std::uint8_t* m_data;
    std::size_t m_at = 0;
};

void CheckFrame(const Frame& f, const std::uint8_t* wire, std::size_t size) {
    FUZZ_CHECK(f.screen <= frame::kMaxScreen && f.payload.size() <= 255);
    const frame::Bytes encoded = frame::Encode(f);
    FUZZ_CHECK(encoded.size() == size && std::equal(encoded.begin(), encoded.end(), wire));
    FUZZ_CHECK(frame::Crc8(wire + 2, 4) == wire[6]);
    FUZZ_CHECK(frame::Crc16(wire + 2, size - 4) == ((wire[size - 2] << 8) | wire[size - 1]));

    frame::Decoder again;
    again.Feed(encoded);
    const std::optional<frame::Decoder::Event> back = again.Next();
    FUZZ_CHECK(back && back->frame && !back->damaged && Same(*back->frame, f));
    FUZZ_CHECK(!again.Next() && !again.Pending());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    frame::Decoder decoder;
    Rule rule(data);
    FUZZ_CHECK(!decoder.Pending() && !decoder.Next() && !decoder.Expire());
    // The decoder yields, in order, what the rule finds in the first `fed` bytes.
    auto expectFound = [&](std::size_t fed) {
        for (const Found& found : rule.Read(fed)) {
            const std::optional<frame::Decoder::Event> event = decoder.Next();
            FUZZ_CHECK(event && event->frame.has_value() != event->damaged.has_value());
            FUZZ_CHECK(event->frame.has_value() == found.sound);
            if (found.sound)
                CheckFrame(*event->frame, data + found.at, found.size);
            else
                FUZZ_CHECK(Same(*event->damaged, HeaderAt(data + found.at)));
        }
        FUZZ_CHECK(!decoder.Next());
        FUZZ_CHECK(decoder.Pending() == rule.Holds(fed));
    };
    for (const LinePiece& piece : LinePieces(data, size)) {
        decoder.Feed(data + piece.offset, piece.size);
        const std::size_t fed = piece.offset + piece.size;
        expectFound(fed);

        // Now and then, and at the end, the line goes quiet.
        if (piece.hint % 8 == 0 || fed == size) {
            while (rule.Holds(fed)) {
                const std::optional<Damaged> cut = decoder.Expire();
                const std::optional<Damaged> expected = rule.Unfinished(fed);
                FUZZ_CHECK(cut.has_value() == expected.has_value());
                FUZZ_CHECK(!cut || Same(*cut, *expected));
                rule.GiveUp();
                expectFound(fed);
            }
            FUZZ_CHECK(!decoder.Pending() && !decoder.Next() && !decoder.Expire());
        }
    }
    return 0;
}
