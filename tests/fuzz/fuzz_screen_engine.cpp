// The simulated screen fed the input in pieces, on a clock that steps by amounts the input
// chooses; a step of 30 ms or more is a quiet line. The screen answers exactly the sound
// frames and damaged headers addressed to its number, in order, each with one sound reply
// frame for that number and sequence: an ACK naming the command, or a NAK naming it with a
// reason that fits. Its state stays within its bounds, and so does what the bar shows.
#include "comm/protocol/Frame.h"
#include "fuzz/FrameMutator.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/LinePieces.h"
#include "sim/screen/ScreenEngine.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Millis = ScreenEngine::Millis;

// The quiet gap after which the line gives up an unfinished frame.
constexpr Millis kQuiet = 30;
// Clock steps around the limits that matter: the quiet gap, the repeat window, a long pause.
constexpr Millis kSteps[16] = {0,   0,    1,    5,    29,    30,    31,    100,
                               250, 1000, 3000, 9999, 10000, 10001, 60000, 3600000};

// The answer a frame or damaged header calls for.
struct Expected {
    std::uint8_t sequence;
    std::uint8_t command;
    bool damaged;
};

bool KnownCommand(std::uint8_t command) {
    switch (command) {
    case frame::kSendScreenNumber:
    case frame::kResetScreen:
    case frame::kSendScreenValue:
    case frame::kSetProgramCount:
    case frame::kSetScreenWidth:
    case frame::kLivePlay:
    case frame::kInsertPlay:
    case frame::kSendProgram:
    case frame::kSetClock:
        return true;
    default:
        return false;
    }
}

// The screen number the input first addresses, so that captured traffic reaches the screen.
std::uint8_t FirstAddress(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 2 < size; ++i)
        if (data[i] == frame::kSync1 && data[i + 1] == frame::kSync2)
            return data[i + 2] & 0x3F;
    return 0;
}

void CheckReply(const ScreenEngine::Reply& reply, const Expected& expected, std::uint8_t number,
                Millis now) {
    FUZZ_CHECK(reply.notBefore == now);
    frame::Decoder decoder;
    decoder.Feed(reply.bytes);
    const std::optional<frame::Decoder::Event> event = decoder.Next();
    FUZZ_CHECK(event && event->frame && !decoder.Next() && !decoder.Pending());
    const frame::Frame& r = *event->frame;
    FUZZ_CHECK(r.reply && r.screen == number && r.sequence == expected.sequence);
    FUZZ_CHECK(!r.payload.empty() && r.payload[0] == expected.command);
    if (r.command == frame::kAck) {
        FUZZ_CHECK(!expected.damaged && KnownCommand(expected.command) && r.payload.size() == 1);
        return;
    }
    FUZZ_CHECK(r.command == frame::kNak && r.payload.size() == 2);
    const std::uint8_t reason = r.payload[1];
    if (expected.damaged)
        FUZZ_CHECK(reason == frame::kNakDamaged);
    else if (KnownCommand(expected.command))
        FUZZ_CHECK(reason == frame::kNakBadArguments);
    else
        FUZZ_CHECK(reason == frame::kNakUnknownCommand);
}

// Every cell after the text is zero.
void CheckRecord(const ProgramRecord& r) {
    static const ProgramRecord::Cell zero[ProgramRecord::kCells] = {};
    const std::uint16_t length = r.TextLength();
    FUZZ_CHECK(length <= ProgramRecord::kCells);
    FUZZ_CHECK(std::memcmp(r.m_cells + length, zero,
                           (ProgramRecord::kCells - length) * sizeof *zero) == 0);
}

void CheckView(const BarView& view) {
    FUZZ_CHECK(view.program == -1 || (view.program >= 0 && view.program < ScreenState::kListSize) ||
               view.program == ScreenState::kPowerOn);
    FUZZ_CHECK(view.source.empty() || view.source == "power-on" || view.source == "loop" ||
               view.source == "insert" || view.source == "live");
    FUZZ_CHECK(view.chars.size() == view.colours.size());
    FUZZ_CHECK(view.chars.size() <= ProgramRecord::kCells);
    FUZZ_CHECK(view.y >= -16 && view.y <= 16);
    if (view.kind != BarView::Kind::Text)
        FUZZ_CHECK(view.chars.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t number = FirstAddress(data, size);
    ScreenEngine engine(number, 160);
    // What the screen should have read; the decoder has a fuzzer of its own.
    frame::Decoder reader;
    std::vector<Expected> expected;
    auto expect = [&](const frame::Damaged& d) {
        if (!d.reply && d.screen == number)
            expected.push_back(Expected{d.sequence, d.command, true});
    };

    auto expectRead = [&] {
        while (const std::optional<frame::Decoder::Event> event = reader.Next()) {
            if (event->damaged) {
                expect(*event->damaged);
            } else {
                const frame::Frame& f = *event->frame;
                if (!f.reply && f.screen == number)
                    expected.push_back(Expected{f.sequence, f.command, false});
            }
        }
    };

    Millis now = 0;
    for (const LinePiece& piece : LinePieces(data, size)) {
        const Millis step = kSteps[piece.hint % 16];
        now += step;
        std::vector<ScreenEngine::Reply> replies;
        expected.clear();
        if (step >= kQuiet) {
            replies = engine.LineQuiet(now);
            // Every unfinished frame is given up, and what it hid is read.
            while (reader.Pending()) {
                if (const std::optional<frame::Damaged> cut = reader.Expire())
                    expect(*cut);
                expectRead();
            }
        }
        for (ScreenEngine::Reply& r : engine.Receive(data + piece.offset, piece.size, now))
            replies.push_back(std::move(r));
        reader.Feed(data + piece.offset, piece.size);
        expectRead();

        FUZZ_CHECK(replies.size() == expected.size());
        for (std::size_t i = 0; i < replies.size(); ++i)
            CheckReply(replies[i], expected[i], number, now);

        const ScreenState& s = engine.State();
        FUZZ_CHECK(s.number == number && s.count <= ScreenState::kListSize);
        FUZZ_CHECK(s.width >= 1 && s.width <= ScreenState::kMaxWidth);
        CheckView(engine.View(now));
    }

    const ScreenState& s = engine.State();
    for (const ProgramRecord& r : s.programs)
        CheckRecord(r);
    CheckRecord(s.powerOn);
    return 0;
}
