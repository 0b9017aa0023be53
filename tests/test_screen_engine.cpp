// The screen's side of the protocol, frame by frame, on a clock of the test's own.
#include "comm/protocol/ProgramImage.h"
#include "comm/protocol/Requests.h"
#include "sim/screen/ScreenEngine.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Millis = ScreenEngine::Millis;

// What the screen answered to one frame.
struct Answer {
    std::uint8_t code = 0; // frame::kAck or frame::kNak
    std::uint8_t sequence = 0;
    std::uint8_t reason = 0; // of a NAK
    // All three fields count. An expected ACK has reason 0, which is also what a reply without a
    // second payload byte is read as.
    bool operator==(const Answer&) const = default;
};

Answer Ack(std::uint8_t sequence) {
    return {frame::kAck, sequence, 0};
}

Answer Nak(std::uint8_t sequence, std::uint8_t reason) {
    return {frame::kNak, sequence, reason};
}

// GoogleTest finds this by its name and argument type and prints a failed comparison as "NAK 11
// reason 2" instead of raw bytes.
void PrintTo(const Answer& a, std::ostream* os) {
    *os << (a.code == frame::kAck   ? "ACK "
            : a.code == frame::kNak ? "NAK "
                                    : "? ")
        << int(a.sequence) << (a.code == frame::kNak ? " reason " + std::to_string(a.reason) : "");
}

// Builds a record with every cell in one colour. Clear comes first because a fresh ProgramRecord
// may hold leftovers, and the tests compare records byte by byte.
ProgramRecord Program(const char* text, std::uint8_t colour = 1) {
    ProgramRecord r;
    r.Clear();
    char buffer[ProgramRecord::kCells] = {};
    // One byte fewer than the buffer is copied, so the text stays closed by a zero; a longer one
    // is cut.
    std::strncpy(buffer, text, sizeof buffer - 1);
    r.SetText(buffer);
    r.FillColour(colour);
    return r;
}

// A program part as a frame: SendProgram of `number`, part `index` of `count`.
frame::Frame Part(std::uint16_t number, std::size_t index, std::size_t count,
                  const frame::Bytes& bytes) {
    frame::Bytes payload(3 + bytes.size());
    payload[0] = static_cast<std::uint8_t>(number & 0xFF);
    payload[1] = static_cast<std::uint8_t>(number >> 8);
    // The part count less one goes in the high four bits and the index from 0 in the low four:
    // part 1 of 3 is 0x21, and part 9 of 10 is 0x99.
    payload[2] = static_cast<std::uint8_t>(((count - 1) << 4) | index);
    std::copy(bytes.begin(), bytes.end(), payload.begin() + 3);
    return frame::Frame{0, false, 0, frame::kSendProgram, payload};
}

// Screen 0 on a line of its own: frames go in whole, a few milliseconds apart.
class Screen {
public:
    ScreenEngine engine{0, 160};
    std::vector<QJsonObject> log;

    Screen() {
        // The callback holds this object's address, so a Screen must stay where it was made; a
        // copy would go on logging into the first one.
        engine.onLog = [this](const QJsonObject& entry) { log.push_back(entry); };
    }

    // The frame comes by value, so the caller's keeps its sequence number. The number is set
    // before encoding because the checks are computed over it.
    std::vector<Answer> Send(frame::Frame f, std::uint8_t sequence) {
        f.sequence = sequence;
        return Feed(frame::Encode(f));
    }
    // Every call moves the clock on by 5 ms before the bytes go in, so the first frame arrives at
    // 5 and the second at 10. Tests that name a moment count on this.
    std::vector<Answer> Feed(const frame::Bytes& bytes) {
        m_now += 5;
        return Answers(engine.Receive(bytes.data(), bytes.size(), m_now));
    }
    // Moves the clock without telling the engine; Quiet is what reports a silent line to it.
    void Wait(Millis ms) { m_now += ms; }
    // The line falls quiet for longer than a frame may pause.
    std::vector<Answer> Quiet() {
        m_now += 31;
        return Answers(engine.LineQuiet(m_now));
    }
    // How often a command was carried out. Repeats and refusals are acknowledged or refused
    // without adding to it, so it shows what the answers alone do not.
    int Applied(std::uint8_t command) const {
        auto it = engine.Applied().find(command);
        return it == engine.Applied().end() ? 0 : it->second;
    }
    // The outcome the log gives the last frame.
    QString LastOutcome() const {
        // Searched from the end, past entries of other events such as state changes. With no frame
        // logged the result is empty.
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if ((*it)["event"] == "frame")
                return (*it)["outcome"].toString();
        return {};
    }

private:
    // Decodes each reply with a decoder of its own, so bytes left over from one cannot complete
    // another. The second payload byte is taken as the reason, or 0 if there is none.
    static std::vector<Answer> Answers(const std::vector<ScreenEngine::Reply>& replies) {
        std::vector<Answer> answers;
        for (const ScreenEngine::Reply& reply : replies) {
            frame::Decoder decoder;
            decoder.Feed(reply.bytes);
            const auto event = decoder.Next();
            EXPECT_TRUE(event && event->frame) << "a reply is one sound frame";
            // EXPECT does not stop the test, so a reply that failed to decode is skipped here
            // before its frame is read.
            if (!event || !event->frame)
                continue;
            const frame::Frame& r = *event->frame;
            EXPECT_TRUE(r.reply);
            answers.push_back(
                {r.command, r.sequence, r.payload.size() > 1 ? r.payload[1] : std::uint8_t{0}});
        }
        return answers;
    }

    Millis m_now = 0;
};

using Answers = std::vector<Answer>;

} // namespace

TEST(ScreenEngine, RepeatIsACopyOfTheLastFrameTakenNotOfOneRefused) {
    Screen screen;
    const frame::Frame countOf5 = requests::Parameter(frame::kSetProgramCount, 0, 5);
    const frame::Frame countOf300 = requests::Parameter(frame::kSetProgramCount, 0, 300);
    EXPECT_EQ(screen.Send(countOf5, 10), Answers{Ack(10)});
    EXPECT_EQ(screen.Send(countOf300, 11), Answers{Nak(11, frame::kNakBadArguments)});
    // A late copy of the frame taken: acknowledged again, not applied again.
    EXPECT_EQ(screen.Send(countOf5, 10), Answers{Ack(10)});
    EXPECT_EQ(screen.LastOutcome(), "repeat");
    // The refused frame again is judged again.
    EXPECT_EQ(screen.Send(countOf300, 11), Answers{Nak(11, frame::kNakBadArguments)});
    EXPECT_EQ(screen.LastOutcome(), "refused");
    // The count of 5 has been sent twice and acknowledged twice by now, but carried out once.
    EXPECT_EQ(screen.Applied(frame::kSetProgramCount), 1);
    EXPECT_EQ(screen.engine.State().count, 5);
    // Ten seconds on, a frame that matches is a frame of its own.
    screen.Wait(10000);
    EXPECT_EQ(screen.Send(countOf5, 10), Answers{Ack(10)});
    EXPECT_EQ(screen.LastOutcome(), "applied");
}

TEST(ScreenEngine, PartsBeyondTheLimitsAreRefused) {
    // 61 bytes of text whose colours need a byte each: a 129-byte image.
    ProgramRecord wide = Program("0123456789012345678901234567890123456789012345678901234567890");
    wide.SetCellColour(0, 9);
    const frame::Bytes image129 = program_image::Encode(wide);
    // Stops the test if the encoding changes: with another size the case below would no longer be
    // about 129 bytes.
    ASSERT_EQ(image129.size(), 129u);
    const frame::Bytes small = program_image::Encode(Program("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Keeps each of the ten parts to 6 bytes at most, so their number and not their length is what
    // gets them refused.
    ASSERT_LT(small.size(), 60u);

    struct Case {
        const char* what;
        std::vector<frame::Frame> parts;
    };
    std::vector<frame::Frame> tenParts;
    for (std::size_t k = 0; k < 10; ++k) {
        // Each part ends where the next begins, so rounding down loses no byte and repeats none.
        const std::size_t from = k * small.size() / 10, to = (k + 1) * small.size() / 10;
        tenParts.push_back(Part(0, k, 10,
                                frame::Bytes(small.begin() + std::ptrdiff_t(from),
                                             small.begin() + std::ptrdiff_t(to))));
    }
    const Case cases[] = {
        {"one part of 129 bytes", {Part(0, 0, 1, image129)}},
        {"a program in ten parts", tenParts},
    };
    for (const Case& c : cases) {
        // A fresh screen for each case, so no stored program or last frame carries over from the
        // one before.
        Screen screen;
        EXPECT_EQ(screen.Send(c.parts[0], 1), Answers{Nak(1, frame::kNakBadArguments)}) << c.what;
        for (std::size_t k = 1; k < c.parts.size(); ++k)
            EXPECT_EQ(screen.Send(c.parts[k], std::uint8_t(1 + k)),
                      Answers{Nak(std::uint8_t(1 + k), frame::kNakBadArguments)})
                << c.what << ", part " << k;
        // Refusal has to leave the stored program alone, not just answer with a NAK.
        EXPECT_TRUE(screen.engine.State().programs[0].IsEmpty()) << c.what;
    }
}

TEST(ScreenEngine, PartsOfAProgramFollowOneAnother) {
    const ProgramRecord record = Program("The quick brown fox jumps over the lazy dog; the quick "
                                         "brown fox jumps over the lazy dog!",
                                         9); // a colour byte a cell: two parts
    std::vector<frame::Frame> parts = requests::Program(frame::kSendProgram, 0, 4, record);
    // The cases below send exactly a first and a last part; a record that fitted one part would
    // leave parts[1] missing.
    ASSERT_EQ(parts.size(), 2u);
    frame::Frame damaged = parts[1];
    damaged.sequence = 3;
    frame::Bytes damagedWire = frame::Encode(damaged);
    // Byte 9 is the third of the payload, which starts at byte 7 after the header and its own
    // check. The header stays sound, so the screen can still name sequence 3 in its NAK.
    damagedWire[9] ^= 0xFF;

    enum class Between { Nothing, RepeatOfPart0, DamagedFrame, OtherCommand, RefusedFrame };
    struct Case {
        const char* what;
        Between between;
        bool taken; // the second part completes the program
    };
    // What counts is whether another intact frame, not a repeat, came in between. One that is
    // refused breaks the series just as one that is applied does, while a damaged frame leaves it
    // open.
    const Case cases[] = {
        {"nothing between", Between::Nothing, true},
        {"a copy of part 0", Between::RepeatOfPart0, true},
        {"a damaged frame", Between::DamagedFrame, true},
        {"another command", Between::OtherCommand, false},
        {"a refused frame", Between::RefusedFrame, false},
    };
    for (const Case& c : cases) {
        Screen screen;
        ASSERT_EQ(screen.Send(parts[0], 1), Answers{Ack(1)}) << c.what;
        switch (c.between) {
        case Between::Nothing:
            break;
        case Between::RepeatOfPart0:
            // Same sequence number as before, so the screen takes it for a repeat and still waits
            // for part 1.
            EXPECT_EQ(screen.Send(parts[0], 1), Answers{Ack(1)}) << c.what;
            break;
        case Between::DamagedFrame:
            EXPECT_EQ(screen.Feed(damagedWire), Answers{Nak(3, frame::kNakDamaged)}) << c.what;
            break;
        case Between::OtherCommand:
            EXPECT_EQ(screen.Send(requests::Parameter(frame::kSetProgramCount, 0, 5), 2),
                      Answers{Ack(2)})
                << c.what;
            break;
        case Between::RefusedFrame:
            // A width of 0 is refused, yet the half-received program is given up all the same.
            EXPECT_EQ(screen.Send(requests::Parameter(frame::kSetScreenWidth, 0, 0), 2),
                      Answers{Nak(2, frame::kNakBadArguments)})
                << c.what;
            break;
        }
        EXPECT_EQ(screen.Send(parts[1], 4),
                  Answers{c.taken ? Ack(4) : Nak(4, frame::kNakBadArguments)})
            << c.what;
        // The stored record is compared with the form the program has after encoding and decoding,
        // not with the original.
        const ProgramRecord expected = program_image::AsReceived(record);
        // The comparison has to come out equal exactly when the last part was taken; in the other
        // cases program 4 must not hold the new record.
        EXPECT_EQ(std::memcmp(&screen.engine.State().programs[4], &expected, sizeof expected) == 0,
                  c.taken)
            << c.what;
    }

    // A part out of order, here the last without the first.
    Screen screen;
    EXPECT_EQ(screen.Send(parts[1], 1), Answers{Nak(1, frame::kNakBadArguments)});
}

TEST(ScreenEngine, AnswersEachFrameAsTheProtocolSays) {
    const frame::Bytes program = program_image::Encode(Program("AB"));
    // Every frame gets sequence 9 before encoding, so each expected answer names 9.
    auto wire = [](frame::Frame f) {
        f.sequence = 9;
        return frame::Encode(f);
    };
    auto parameter = [&](std::uint8_t command, std::uint16_t value) {
        return wire(requests::Parameter(command, 0, value));
    };
    auto programNumber = [&](std::uint16_t number) { return wire(Part(number, 0, 1, program)); };
    // Screen 0 with bit 6 of the address set; both checks computed over it.
    frame::Bytes bit6 = wire(requests::Parameter(frame::kResetScreen, 0));
    bit6[2] |= 0x40;
    // The order matters: the header check covers bytes 2 to 5, and the frame check then covers
    // bytes 2 to 6, the new header check included. The frame is 9 bytes long, so size - 4 is 5.
    // With both checks right, the address is the one thing that can keep the screen silent.
    bit6[6] = frame::Crc8(bit6.data() + 2, 4);
    const std::uint16_t crc = frame::Crc16(bit6.data() + 2, bit6.size() - 4);
    // The frame check goes on the wire high byte first, unlike the program number in Part.
    bit6[7] = static_cast<std::uint8_t>(crc >> 8);
    bit6[8] = static_cast<std::uint8_t>(crc & 0xFF);
    frame::Bytes damaged = wire(requests::Parameter(frame::kSetProgramCount, 0, 3));
    // Flips a bit in the first payload byte. The header and its check stay sound, so the screen
    // knows whom the frame was for and which sequence number to refuse.
    damaged[7] ^= 0x01;
    // The same damage in a frame for screen 5: this screen must not answer for another one on the
    // line.
    frame::Bytes damagedOther = wire(requests::Parameter(frame::kSetProgramCount, 5, 3));
    damagedOther[7] ^= 0x01;
    const frame::Bytes oneByteArgument =
        wire(frame::Frame{0, false, 0, frame::kSendScreenNumber, {1}});

    struct Case {
        const char* what;
        frame::Bytes bytes;
        Answers answers; // to the bytes, and once the line has gone quiet
    };
    // The numbers sit on both sides of each limit: counts up to 222, widths from 1 to 1024.
    // Program 223 is taken although 222 and 224 are refused, so a plain upper limit would not do
    // for program numbers. Frames for another screen, replies and the changed address get no
    // answer at all, where a NAK would disturb the line.
    const Case cases[] = {
        {"value 0", parameter(frame::kSendScreenValue, 0), {Ack(9)}},
        {"value 65535", parameter(frame::kSendScreenValue, 65535), {Ack(9)}},
        {"count 222", parameter(frame::kSetProgramCount, 222), {Ack(9)}},
        {"count 223", parameter(frame::kSetProgramCount, 223), {Nak(9, frame::kNakBadArguments)}},
        {"width 1024", parameter(frame::kSetScreenWidth, 1024), {Ack(9)}},
        {"width 0", parameter(frame::kSetScreenWidth, 0), {Nak(9, frame::kNakBadArguments)}},
        {"width 1025", parameter(frame::kSetScreenWidth, 1025), {Nak(9, frame::kNakBadArguments)}},
        {"an argument where none goes", oneByteArgument, {Nak(9, frame::kNakBadArguments)}},
        {"an unknown command",
         wire(frame::Frame{0, false, 0, 0x20, {}}),
         {Nak(9, frame::kNakUnknownCommand)}},
        {"program 223", programNumber(223), {Ack(9)}},
        {"program 222", programNumber(222), {Nak(9, frame::kNakBadArguments)}},
        {"program 224", programNumber(224), {Nak(9, frame::kNakBadArguments)}},
        {"a damaged frame", damaged, {Nak(9, frame::kNakDamaged)}},
        {"a frame cut short",
         frame::Bytes(damaged.begin(), damaged.end() - 3),
         {Nak(9, frame::kNakDamaged)}},
        {"a frame for screen 5", wire(requests::Parameter(frame::kResetScreen, 5)), {}},
        {"a damaged frame for screen 5", damagedOther, {}},
        {"a reply", wire(requests::Ack(requests::Parameter(frame::kResetScreen, 0))), {}},
        {"address bit 6 set", bit6, {}},
    };
    for (const Case& c : cases) {
        Screen screen;
        Answers answers = screen.Feed(c.bytes);
        // A frame cut short promises more bytes than arrive, so its NAK can come once the line has
        // fallen quiet. For the other cases this also shows that no late answer follows.
        for (const Answer& a : screen.Quiet())
            answers.push_back(a);
        EXPECT_EQ(answers, c.answers) << c.what;
    }
}

TEST(ScreenEngine, ResetKeepsWhatTheScreenStores) {
    Screen screen;
    ASSERT_EQ(screen.Send(Part(3, 0, 1, program_image::Encode(Program("KEEP"))), 1),
              Answers{Ack(1)});
    ASSERT_EQ(screen.Send(requests::Parameter(frame::kSetProgramCount, 0, 4), 2), Answers{Ack(2)});
    ASSERT_EQ(screen.Send(requests::Parameter(frame::kSetScreenWidth, 0, 96), 3), Answers{Ack(3)});
    ASSERT_EQ(screen.Send(requests::Parameter(frame::kSendScreenValue, 0, 3), 4), Answers{Ack(4)});
    // Sent last and acknowledged like any other command; whatever it cleared would be missing from
    // the state read below.
    ASSERT_EQ(screen.Send(requests::Parameter(frame::kResetScreen, 0), 5), Answers{Ack(5)});
    const ScreenState& s = screen.engine.State();
    EXPECT_EQ(s.programs[3].TextLength(), 4);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.width, 96);
    EXPECT_EQ(s.value, 3);
}

TEST(ScreenEngine, LogCountsPartsFromOne) {
    Screen screen;
    const ProgramRecord record = Program(
        "The quick brown fox jumps over the lazy dog; the quick brown fox jumps over the lazy dog!",
        9);
    std::uint8_t sequence = 1;
    for (const frame::Frame& part : requests::Program(frame::kSendProgram, 0, 7, record)) {
        // Each part has a sequence number of its own, as two different frames in a row should.
        ASSERT_EQ(screen.Send(part, sequence), Answers{Ack(sequence)});
        ++sequence;
    }
    QStringList parts;
    // State changes are logged too, so entries of other events are left out.
    for (const QJsonObject& entry : screen.log)
        if (entry["event"] == "frame")
            parts << entry["args"].toObject()["part"].toString();
    // The parts are numbered from 0 on the wire and from 1 in the log.
    EXPECT_EQ(parts, QStringList({"1/2", "2/2"}));
}

TEST(ScreenEngine, PartsMayBeShortOrEmptyAndAreRefusedAsSoonAsTheyAreWrong) {
    const ProgramRecord record = Program("ABCDEFGHIJ");
    const frame::Bytes image = program_image::Encode(record);
    // Cut after five bytes, a place with no meaning in the image, so the screen cannot judge the
    // parts one by one.
    const frame::Bytes head(image.begin(), image.begin() + 5), rest(image.begin() + 5, image.end());
    Screen screen;
    // Five bytes, nothing, then the rest: the screen judges the whole.
    EXPECT_EQ(screen.Send(Part(3, 0, 3, head), 1), Answers{Ack(1)});
    // An empty part still carries its three leading bytes and takes its place in the series;
    // without it the third part would be out of order.
    EXPECT_EQ(screen.Send(Part(3, 1, 3, {}), 2), Answers{Ack(2)});
    EXPECT_EQ(screen.Send(Part(3, 2, 3, rest), 3), Answers{Ack(3)});
    const ProgramRecord expected = program_image::AsReceived(record);
    EXPECT_EQ(std::memcmp(&screen.engine.State().programs[3], &expected, sizeof expected), 0);
    // A program number the screen does not keep is refused at the first part.
    EXPECT_EQ(screen.Send(Part(222, 0, 2, head), 4), Answers{Nak(4, frame::kNakBadArguments)});
}

TEST(ScreenEngine, TheRepeatWindowCountsFromTheTakingOnEachScreenOfItsOwn) {
    Screen screen;
    const frame::Frame count = requests::Parameter(frame::kSetProgramCount, 0, 5);
    frame::Frame otherScreen = requests::Parameter(frame::kSetProgramCount, 0, 7);
    otherScreen.screen = 5;
    EXPECT_EQ(screen.Send(count, 10), Answers{Ack(10)});
    // A frame for another screen on the bus leaves this screen's last frame as it was.
    EXPECT_EQ(screen.Send(otherScreen, 11), Answers{});
    screen.Wait(6000);
    // The count was taken at 5 ms and comes again at 6,015, inside the ten seconds.
    EXPECT_EQ(screen.Send(count, 10), Answers{Ack(10)});
    EXPECT_EQ(screen.LastOutcome(), "repeat");
    // Ten seconds after the taking, though only four after the repeat.
    screen.Wait(4000);
    // Now it is 10,020 ms: 10,015 after the taking but 4,005 after the repeat. A repeat that
    // restarted the window would make this one a repeat as well.
    EXPECT_EQ(screen.Send(count, 10), Answers{Ack(10)});
    EXPECT_EQ(screen.LastOutcome(), "applied");
}

TEST(ScreenEngine, EveryUnfinishedFrameHeldIsGivenUpInOneQuietGap) {
    // Two false headers for screen 7 whose lengths reach past everything, then a sound frame.
    auto falseHeader = [](std::uint8_t length) {
        frame::Bytes head = {frame::kSync1, frame::kSync2, 7, 0, frame::kSetProgramCount, length};
        // The header check is right, so the decoder has to believe the length and wait for that
        // many bytes.
        head.push_back(frame::Crc8(head.data() + 2, 4));
        return head;
    };
    frame::Bytes bytes = falseHeader(200);
    const frame::Bytes second = falseHeader(150);
    bytes.insert(bytes.end(), second.begin(), second.end());
    frame::Frame count = requests::Parameter(frame::kSetProgramCount, 0, 5);
    count.sequence = 12;
    const frame::Bytes sound = frame::Encode(count);
    bytes.insert(bytes.end(), sound.begin(), sound.end());
    Screen screen;
    // The first false header claims 200 bytes of payload and few follow, so the sound frame is
    // held back inside it unanswered.
    EXPECT_EQ(screen.Feed(bytes), Answers{});
    // One call has to give up the first header, look again from behind it, give up the second and
    // then find the sound frame. Neither false header draws a NAK, being for screen 7.
    EXPECT_EQ(screen.Quiet(), Answers{Ack(12)});
    EXPECT_EQ(screen.engine.State().count, 5);
}

TEST(ScreenEngine, SetClockTakesOnlyADateAndTimeThatExist) {
    struct Case {
        const char* what;
        ScreenClock clock;
        bool taken;
    };
    // Days of the week run from 1 for Monday to 7 for Sunday, and years from 2000 to 2099. The
    // refused times keep a matching day where the date exists, as with 1 March 2026, a Sunday:
    // 24:00:00 then fails for its hour and not for its day.
    const Case cases[] = {
        {"2027-01-20 08:00:00, a Wednesday", {2027, 1, 20, 8, 0, 0, 3}, true},
        {"2028-02-29, a leap day", {2028, 2, 29, 23, 59, 59, 2}, true},
        {"2000-01-01, the first day", {2000, 1, 1, 0, 0, 0, 6}, true},
        {"2026-02-30", {2026, 2, 30, 8, 0, 0, 1}, false},
        {"2027-02-29, no leap year", {2027, 2, 29, 8, 0, 0, 1}, false},
        {"24:00:00", {2026, 3, 1, 24, 0, 0, 7}, false},
        {"a leap second", {2026, 12, 31, 23, 59, 60, 4}, false},
        {"month 13", {2026, 13, 1, 8, 0, 0, 1}, false},
        {"the wrong day of the week", {2027, 1, 20, 8, 0, 0, 4}, false},
        {"1999", {1999, 12, 31, 8, 0, 0, 5}, false},
        {"2100", {2100, 1, 1, 8, 0, 0, 5}, false},
    };
    for (const Case& c : cases) {
        Screen screen;
        const QDateTime before = screen.engine.ClockAt(0);
        const Answers expected{c.taken ? Ack(1) : Nak(1, frame::kNakBadArguments)};
        EXPECT_EQ(screen.Send(requests::Clock(0, c.clock), 1), expected) << c.what;
        // Send delivers the frame at 5 ms, so this reads the clock at the very moment of setting
        // and a taken one must match exactly.
        const QDateTime after = screen.engine.ClockAt(5);
        if (c.taken)
            EXPECT_EQ(after, DateTimeOf(c.clock)) << c.what;
        else // a refused clock leaves the host's time running
            EXPECT_LE(before.secsTo(after), 2) << c.what;
    }

    Screen cut;
    frame::Frame seven = requests::Clock(0, {2027, 1, 20, 8, 0, 0, 3});
    // Shortened before encoding, so the frame's length and checks agree with it and the size of
    // the argument alone is wrong.
    seven.payload.pop_back();
    EXPECT_EQ(cut.Send(seven, 2), Answers{Nak(2, frame::kNakBadArguments)});
}

TEST(ScreenEngine, TheClockSetRunsOnAndIsWhatADateProgramShows) {
    Screen screen;
    const QDateTime host = QDateTime::currentDateTime();
    // The screen's clock is a wall time labelled UTC, so the host's local date and time get the
    // same label before they are compared. Two seconds allow for the time between the two
    // readings.
    EXPECT_LE(
        std::abs(screen.engine.ClockAt(0).secsTo(QDateTime(host.date(), host.time(), Qt::UTC))), 2)
        << "the host's local time until set";

    ProgramRecord dated = Program("AB");
    dated.SetEntryMode(3); // shown at once, held 1 s
    dated.SetDateTimeFlag(1);
    ASSERT_EQ(screen.Send(Part(0, 0, 1, program_image::Encode(dated)), 1), Answers{Ack(1)});
    ASSERT_EQ(screen.Send(requests::Parameter(frame::kSetProgramCount, 0, 1), 2), Answers{Ack(2)});
    ASSERT_EQ(screen.Send(requests::Parameter(frame::kResetScreen, 0), 3), Answers{Ack(3)});
    ASSERT_EQ(screen.Send(requests::Clock(0, {2026, 12, 31, 23, 59, 59, 4}), 4), Answers{Ack(4)});
    const Millis setAt = 20; // four frames, 5 ms apart

    // The clock's change stands one entry before the last in the log.
    const QJsonObject& state = screen.log.at(screen.log.size() - 2);
    EXPECT_EQ(state["change"], "clock");
    EXPECT_EQ(state["clock"], "2026-12-31 23:59:59");

    screen.Wait(1500);
    // The screen's own clock is private, so the moment is worked out again: 20 ms for four frames
    // and the 1,500 waited.
    const Millis now = setAt + 1500;
    EXPECT_EQ(screen.engine.View(now).kind, BarView::Kind::Date);
    // 1.5 seconds after 23:59:59 it is half a second into the new year, read as a whole second.
    // The one second of text is over by then, which is why the date is showing.
    EXPECT_EQ(screen.engine.ClockAt(now).toString("yyyy-MM-dd HH:mm:ss"), "2027-01-01 00:00:00");
}
