// The firmware's screen on its line (engine::LineScreen), on the host: the wire's bytes in,
// the wire's replies out, the programs kept through the state it is given.
#include "comm/control/ScreenClock.h"
#include "comm/protocol/ProgramImage.h"
#include "comm/protocol/Requests.h"
#include "data/ProgramRecord.h"
#include "engine/LineScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Programs kept as their images, as the firmware's store keeps them.
class ImageState final : public engine::IScreenState {
public:
    // A number never stored, an image that does not decode and an empty program all give false.
    bool Get(std::uint16_t number, engine::Program& out) const override {
        const auto it = images.find(number);
        return it != images.end() &&
               engine::DecodeImage(it->second.data(), it->second.size(), out) && !out.IsEmpty();
    }
    // Counts each call, refused ones included, so `puts` shows how often the screen tried to
    // store. A second image for a number replaces the first.
    bool Put(std::uint16_t number, const engine::Program&, const std::uint8_t* image,
             std::size_t size) override {
        ++puts;
        if (full)
            return false;
        images[number].assign(image, image + size);
        return true;
    }
    engine::Parameters Params() const override { return params; }
    void SetParams(const engine::Parameters& p) override { params = p; }

    std::map<std::uint16_t, frame::Bytes> images;
    engine::Parameters params;
    int puts = 0;
    bool full = false;
};

// The buffer starts zeroed and strncpy leaves its last byte alone, so the text is terminated even
// when it is cut at kCells - 1 bytes.
ProgramRecord Record(const char* text) {
    ProgramRecord r;
    r.Clear();
    r.SetEntryMode(3); // 直接显示
    r.SetDelay(10);
    char buffer[ProgramRecord::kCells] = {};
    std::strncpy(buffer, text, sizeof buffer - 1);
    r.SetText(buffer);
    r.FillColour(2);
    return r;
}

// A screen with number 0, its state and a tick count in milliseconds that the test moves by hand.
// `state` must stay declared before `screen`, which is constructed from it.
struct Rig {
    ImageState state;
    engine::LineScreen screen{0, state};
    std::uint32_t now = 1000;
    std::uint8_t sequence = 0;

    // Sends `f` with the next sequence number (or `repeat` the last one); the replies' bytes.
    frame::Bytes Send(frame::Frame f, bool repeat = false) {
        // The frame is a copy, so the caller's own keeps its old sequence number; Ack and Nak
        // therefore take the number from the rig.
        f.sequence = repeat ? sequence : ++sequence;
        return SendBytes(frame::Encode(f));
    }
    // All bytes arrive at one tick, and the replies are collected 5 ms later until NextReply
    // returns 0. The bytes go out as given, without a new sequence number.
    frame::Bytes SendBytes(const frame::Bytes& wire) {
        for (std::uint8_t b : wire)
            screen.Push(b, now);
        now += 5;
        frame::Bytes replies;
        std::uint8_t out[engine::LineScreen::kMaxReply];
        while (std::size_t n = screen.NextReply(now, out))
            replies.insert(replies.end(), out, out + n);
        return replies;
    }
    // The expected reply to the frame sent last. Call it after Send has returned, not in the same
    // expression: the order in which arguments are evaluated is not fixed, and Send changes
    // `sequence`.
    frame::Bytes Ack(const frame::Frame& f) const {
        frame::Frame copy = f;
        copy.sequence = sequence;
        return frame::Encode(requests::Ack(copy));
    }
    frame::Bytes Nak(const frame::Frame& f, std::uint8_t reason) const {
        return frame::Encode(requests::Nak(f.screen, sequence, f.command, reason));
    }
};

} // namespace

TEST(LineScreen, AnswersParametersByTheScreensRulesInTheHostsEncoding) {
    struct Case {
        frame::Frame frame;
        std::uint8_t nak; // 0: ACK
    } cases[] = {
        {requests::Parameter(frame::kSetProgramCount, 0, 222), 0},
        {requests::Parameter(frame::kSetProgramCount, 0, 223), frame::kNakBadArguments},
        {requests::Parameter(frame::kSetScreenWidth, 0, 0), frame::kNakBadArguments},
        {requests::Parameter(frame::kSetScreenWidth, 0, 1024), 0},
        {requests::Parameter(frame::kSendScreenValue, 0), frame::kNakBadArguments},
        {requests::Parameter(frame::kResetScreen, 0), 0},
        {requests::Parameter(0x42, 0), frame::kNakUnknownCommand},
    };
    // One rig serves all cases, so the refused count of 223 comes after the accepted 222, and
    // finding 222 at the end shows that a refusal stores nothing.
    Rig rig;
    for (const Case& c : cases) {
        const frame::Bytes replies = rig.Send(c.frame);
        EXPECT_EQ(replies, c.nak ? rig.Nak(c.frame, c.nak) : rig.Ack(c.frame))
            << int(c.frame.command);
    }
    EXPECT_EQ(rig.state.params.count, 222);
    EXPECT_EQ(rig.state.params.width, 1024);
}

TEST(LineScreen, DamagedFramesAndOtherScreensAreAnsweredAsTheProtocolSays) {
    Rig rig;
    const frame::Frame count = requests::Parameter(frame::kSetProgramCount, 0, 5);
    // SendBytes does not number frames, so the rig and the frame are both set to 7 for the
    // expected NAK to match.
    rig.sequence = 7;
    frame::Frame f = count;
    f.sequence = 7;
    frame::Bytes wire = frame::Encode(f);
    wire[wire.size() - 3] ^= 0x01; // a payload byte: the header stays sound
    EXPECT_EQ(rig.SendBytes(wire), rig.Nak(count, frame::kNakDamaged));
    // A frame for screen 3 gets no reply at all from screen 0. The count stays 0 because neither
    // frame was carried out.
    EXPECT_TRUE(rig.Send(requests::Parameter(frame::kSetProgramCount, 3, 5)).empty());
    EXPECT_EQ(rig.state.params.count, 0);
}

// Each part is acknowledged by itself, but the program is stored once, when it is complete. The
// image kept must equal the host's own encoding byte for byte.
TEST(LineScreen, AProgramInPartsIsKeptOnceAndPlays) {
    Rig rig;
    const ProgramRecord record = Record("The quick brown fox jumps over the lazy dog; the quick "
                                        "brown fox jumps over the lazy dog once more, and again "
                                        "the quick brown fox jumps over the lazy dog.");
    const std::vector<frame::Frame> parts = requests::Program(frame::kSendProgram, 0, 4, record);
    ASSERT_GT(parts.size(), 1u);
    for (const frame::Frame& part : parts) {
        const frame::Bytes replies = rig.Send(part);
        EXPECT_EQ(replies, rig.Ack(part));
    }
    // The last part goes out again under the same sequence number, as after a lost reply: it gets
    // the same ACK, and `puts` stays at 1.
    const frame::Bytes again = rig.Send(parts.back(), true); // a repeat: not kept again
    EXPECT_EQ(again, rig.Ack(parts.back()));
    EXPECT_EQ(rig.state.puts, 1);
    ASSERT_EQ(rig.state.images.count(4), 1u);
    EXPECT_EQ(rig.state.images[4], program_image::Encode(record));

    // Programs count from 0, so number 4 needs a count of 5. Numbers 0 to 3 hold nothing, and the
    // screen has to pass over them.
    rig.Send(requests::Parameter(frame::kSetProgramCount, 0, 5));
    rig.Send(requests::Parameter(frame::kResetScreen, 0));
    const engine::View view = rig.screen.Look(rig.now + 10);
    EXPECT_EQ(view.kind, engine::View::Kind::Text);
    EXPECT_EQ(view.program, 4);
    ASSERT_NE(view.show, nullptr);
    EXPECT_EQ(view.show->cells[0].ch, 'T');
    EXPECT_EQ(view.show->cells[0].colour, 2);
}

// When Put returns false the host gets a NAK instead of an ACK, and nothing of the program
// remains: with a count of 1 the screen is blank.
TEST(LineScreen, AProgramTheStateCannotKeepIsRefused) {
    Rig rig;
    rig.state.full = true;
    const std::vector<frame::Frame> parts =
        requests::Program(frame::kSendProgram, 0, 0, Record("AB"));
    ASSERT_EQ(parts.size(), 1u);
    const frame::Bytes replies = rig.Send(parts[0]);
    EXPECT_EQ(replies, rig.Nak(parts[0], frame::kNakBadArguments));
    rig.Send(requests::Parameter(frame::kSetProgramCount, 0, 1));
    EXPECT_EQ(rig.screen.Look(rig.now).kind, engine::View::Kind::Blank);
}

// Unset, the clock starts at midnight on 1 January 2000. The tick 90061000 is 90061 s, or one day,
// one hour, one minute and one second, which gives 01:01:01 on 2 January, a Sunday (7).
TEST(LineScreen, KeepsTheClockSetFromItsTicks) {
    Rig rig;
    // Until a clock is set the date counts from the first tick.
    EXPECT_EQ(rig.screen.ClockAt(90061000), (engine::ClockSetting{2000, 1, 2, 1, 1, 1, 7}));
    const ScreenClock set{2028, 2, 28, 23, 59, 58, 1};
    rig.Send(requests::Clock(0, set));
    // The clock runs from this tick, not from the push 5 ms before it: counted from the push, 1999
    // ms later would be 2004 ms and already midnight. The next second leads to 29 February, as
    // 2028 is a leap year.
    const std::uint32_t setAt = rig.now;
    EXPECT_EQ(rig.screen.ClockAt(setAt + 1999), (engine::ClockSetting{2028, 2, 28, 23, 59, 59, 1}));
    EXPECT_EQ(rig.screen.ClockAt(setAt + 2000), (engine::ClockSetting{2028, 2, 29, 0, 0, 0, 2}));
    // An impossible clock is refused and changes nothing.
    const frame::Frame impossible = requests::Clock(0, ScreenClock{2026, 2, 30, 8, 0, 0, 1});
    const frame::Bytes refused = rig.Send(impossible);
    EXPECT_EQ(refused, rig.Nak(impossible, frame::kNakBadArguments));
    EXPECT_EQ(rig.screen.ClockAt(setAt + 2000), (engine::ClockSetting{2028, 2, 29, 0, 0, 0, 2}));
}

TEST(LineScreen, PlaysAndKeepsTheClockAcrossTheTicksWrap) {
    Rig rig;
    // The ticks wrap to 0 about 20 s from here, so the 40 s played below lie roughly half on each
    // side.
    rig.now = 0xFFFFFFFFu - 20000;
    ProgramRecord dated = Record("AB");
    dated.SetDateTimeFlag(1); // 1 s of text, 2 s of the date, 2 s of the time
    for (const frame::Frame& part : requests::Program(frame::kSendProgram, 0, 0, dated))
        rig.Send(part);
    rig.Send(requests::Parameter(frame::kSetProgramCount, 0, 1));
    rig.Send(requests::Clock(0, ScreenClock{2027, 12, 31, 23, 59, 50, 5}));
    rig.Send(requests::Parameter(frame::kResetScreen, 0));
    const std::uint32_t reset = rig.now;
    int timesShownAfterTheWrap = 0;
    engine::View::Kind last = engine::View::Kind::Blank;
    // The loop ends on equality because `t` wraps and cannot be compared by size; steps of 10 hit
    // 40000 exactly. For the same reason `t < reset` holds only after the wrap, while `t - reset`
    // stays right throughout.
    for (std::uint32_t t = reset; t != reset + 40000; t += 10) {
        const engine::View view = rig.screen.Look(t);
        ASSERT_NE(view.kind, engine::View::Kind::Blank) << t - reset << " ms after the reset";
        if (t < reset && view.kind == engine::View::Kind::Time && last != view.kind)
            ++timesShownAfterTheWrap;
        last = view.kind;
    }
    // One round of text, date and time lasts 5 s, so about four fit into the 20 s after the wrap;
    // asking for three leaves room for where the wrap falls within a round.
    EXPECT_GE(timesShownAfterTheWrap, 3);
    // 40 s after the reset, past the wrap: the year has turned.
    const ScreenClock later = rig.screen.ClockAt(reset + 40000);
    EXPECT_EQ(ClockText(later).toStdString(), "2028-01-01 00:00:30");
    // Still answering past the wrap.
    const frame::Bytes answered = rig.Send(requests::Parameter(frame::kResetScreen, 0));
    EXPECT_EQ(answered, rig.Ack(requests::Parameter(frame::kResetScreen, 0)));
}
