/*
 * Checks the serial protocol from both ends. A ProgramRecord becomes an image, requests::Program
 * cuts the image into frames, and frame::Encode adds the header and the two checks; frame::Decoder
 * finds frames in a byte stream again, and ReadProgramPart and program_image::Decode lead back to
 * a record. Records are compared with AsReceived of the original, because what lies beyond the
 * text is not sent. The tests on damage feed the decoder noise, altered copies and frames cut
 * short, where Next must be drained before Expire gives up a waiting frame. The last tests map
 * port names to devices.
 */
#include "comm/protocol/Frame.h"
#include "comm/protocol/PortChoice.h"
#include "comm/protocol/PortMap.h"
#include "comm/protocol/ProgramImage.h"
#include "comm/protocol/Requests.h"
#include "data/ProgramRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

namespace {

// Reads hex bytes separated by blanks and stops at the first token that is not hex, so a typing
// error shortens the result instead of raising an error.
frame::Bytes FromHex(const std::string& hex) {
    std::istringstream in(hex);
    frame::Bytes out;
    unsigned value;
    while (in >> std::hex >> value)
        out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

// Feeds everything at once and drains the events. An event without a frame reports a damaged one;
// it is added to *damaged, which the caller must set to 0 first. An unfinished frame at the end
// gives no event.
std::vector<frame::Frame> DecodeAll(const frame::Bytes& bytes, int* damaged = nullptr) {
    frame::Decoder decoder;
    decoder.Feed(bytes);
    std::vector<frame::Frame> frames;
    while (auto event = decoder.Next()) {
        if (event->frame)
            frames.push_back(*event->frame);
        else if (damaged)
            ++*damaged;
    }
    return frames;
}

// The worked example of docs/protocol.md: "A中" in red, green and yellow.
ProgramRecord ExampleRecord() {
    ProgramRecord r;
    r.Clear();
    r.SetSpeed(5);
    r.SetDelay(30);
    // The array has the full kCells bytes, and those after the three given are zero, which ends
    // the text. 中 takes two bytes in GBK and so two cells, each with a colour of its own.
    const char text[ProgramRecord::kCells] = "A\xD6\xD0";
    r.SetText(text);
    r.SetCellColour(0, 2);
    r.SetCellColour(1, 1);
    r.SetCellColour(2, 0);
    r.SetCellColour(3, 2); // after the text: not sent
    return r;
}

// After AA 55 come address 01, sequence 2A, command 0D, length 0E and the header check 11. The
// payload of 14 bytes is three bytes of part header and the image: mode 0, speed 5, delay 1E (30),
// date flag 0, length 3 with its low byte first, form 0, the text, and the colours in one byte.
// Two bits a cell from the low end make 2 | 1 << 2 | 0 << 4 = 06. The CRC-16 closes the frame,
// high byte first.
const char* const kExampleFrame =
    "AA 55 01 2A 0D 0E 11 00 00 00 00 05 1E 00 03 00 00 41 D6 D0 06 FC 39";
// The answer sets the top bit of the address (01 becomes 81), keeps the sequence 2A, and carries
// the command it answers, 0D, as its single payload byte.
const char* const kExampleAck = "AA 55 81 2A 06 01 9A 0D E7 AE";

// The second worked example: "欢迎" in red alone, its colours in one run.
ProgramRecord OneColourExample() {
    ProgramRecord r;
    r.Clear();
    r.SetEntryMode(3);
    r.SetDelay(50);
    r.SetDateTimeFlag(1);
    const char text[ProgramRecord::kCells] = "\xBB\xB6\xD3\xAD";
    r.SetText(text);
    r.FillColour(2);
    r.SetCellColour(4, 1); // after the text: not sent
    return r;
}

// Form 2 holds runs: the length less one in the upper six bits, the colour in the lower two. Four
// cells of colour 2 make 3 << 2 | 2 = 0E.
const char* const kOneColourFrame =
    "AA 55 01 2B 0D 0F 7D 01 00 00 03 00 32 01 04 00 02 BB B6 D3 AD 0E 80 50";

} // namespace

TEST(Frame, ChecksumsAreTheNamedStandardOnes) {
    // The digits as characters and without a closing zero, the input for which check values of
    // CRCs are commonly published.
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(frame::Crc16(check, sizeof check), 0x29B1); // CRC-16/CCITT-FALSE
    EXPECT_EQ(frame::Crc8(check, sizeof check), 0xF4);    // CRC-8/SMBUS
}

TEST(Frame, WorkedExampleOfTheDocumentIsWhatIsSent) {
    std::vector<frame::Frame> frames =
        requests::Program(frame::kSendProgram, 1, 0, ExampleRecord());
    ASSERT_EQ(frames.size(), 1u);
    // The sequence has to be set before Encode, since both checks cover it, and before Ack, which
    // repeats it.
    frames[0].sequence = 0x2A;
    EXPECT_EQ(frame::Encode(frames[0]), FromHex(kExampleFrame));
    EXPECT_EQ(frame::Encode(requests::Ack(frames[0])), FromHex(kExampleAck));

    const std::vector<frame::Frame> decoded = DecodeAll(FromHex(kExampleFrame));
    ASSERT_EQ(decoded.size(), 1u);
    const auto part = requests::ReadProgramPart(decoded[0]);
    ASSERT_TRUE(part);
    const auto record = program_image::Decode(part->bytes);
    ASSERT_TRUE(record);
    // The example colours a cell after the text, and that colour is not sent. AsReceived gives the
    // record without it, so that the comparison can cover every byte.
    const ProgramRecord expected = program_image::AsReceived(ExampleRecord());
    EXPECT_EQ(std::memcmp(&*record, &expected, sizeof expected), 0);
}

TEST(Frame, OneColourExampleOfTheDocumentIsWhatIsSent) {
    std::vector<frame::Frame> frames =
        requests::Program(frame::kSendProgram, 1, 1, OneColourExample());
    ASSERT_EQ(frames.size(), 1u);
    frames[0].sequence = 0x2B;
    EXPECT_EQ(frame::Encode(frames[0]), FromHex(kOneColourFrame));
    EXPECT_EQ(frame::Encode(requests::Ack(frames[0])), FromHex("AA 55 81 2B 06 01 F1 0D 9A 2F"));

    const auto part = requests::ReadProgramPart(DecodeAll(FromHex(kOneColourFrame)).at(0));
    ASSERT_TRUE(part);
    const auto record = program_image::Decode(part->bytes);
    ASSERT_TRUE(record);
    const ProgramRecord expected = program_image::AsReceived(OneColourExample());
    EXPECT_EQ(std::memcmp(&*record, &expected, sizeof expected), 0);
}

TEST(Frame, DecoderSkipsGarbageAndFindsFramesAfterDamage) {
    const frame::Bytes example = FromHex(kExampleFrame);
    frame::Bytes damaged = example;
    // Byte 12 is the delay: 1E becomes 5E.
    damaged[12] ^= 0x40; // payload byte: sound header, failed CRC
    frame::Bytes cutLength = example;
    cutLength[5] = 0xF0; // length byte: the header check fails

    // The noise ends in two AA, and the next frame starts with a third. A decoder that dropped the
    // third on finding no 55 after the second would miss the frame.
    frame::Bytes stream = {0x00, 0xAA, 0x13, 0xAA, 0xAA};
    for (const frame::Bytes* part :
         std::vector<const frame::Bytes*>{&damaged, &example, &cutLength, &example})
        stream.insert(stream.end(), part->begin(), part->end());
    // A lone AA could be the start of a frame, so it waits and is not reported as damage.
    stream.push_back(0xAA);

    int damagedCount = 0;
    EXPECT_EQ(DecodeAll(stream, &damagedCount).size(), 2u);
    // Only the copy with a sound header counts as damaged. The one with the wrong length fails its
    // header check and is passed over like noise, so its false length of F0 does not swallow the
    // frame behind it.
    EXPECT_EQ(damagedCount, 1);

    // Byte by byte gives the same.
    frame::Decoder decoder;
    int frames = 0;
    for (std::uint8_t byte : stream) {
        decoder.Feed(&byte, 1);
        while (auto event = decoder.Next())
            frames += event->frame ? 1 : 0;
    }
    EXPECT_EQ(frames, 2);
}

TEST(Frame, NoDamagedCopyIsEverTakenForAFrame) {
    const frame::Bytes example = FromHex(kExampleFrame);
    // The example has 23 bytes, so this tries 184 copies, each with one wrong bit, start bytes and
    // checks included.
    for (std::size_t i = 0; i < example.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            frame::Bytes copy = example;
            copy[i] ^= static_cast<std::uint8_t>(1 << bit);
            EXPECT_TRUE(DecodeAll(copy).empty()) << "byte " << i << " bit " << bit;
        }
    // Nor a copy with a byte missing.
    for (std::size_t i = 0; i < example.size(); ++i) {
        frame::Bytes copy = example;
        copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_TRUE(DecodeAll(copy).empty()) << "without byte " << i;
    }
    // Nor one whose address has bit 6 set, checks made to match.
    frame::Bytes bit6 = example;
    bit6[2] |= 0x40;
    // The header check covers the four bytes from address to length, and the CRC-16 runs from the
    // address up to its own two bytes. It includes the header check, so that must be renewed
    // first. With both in order, only the address is left as a reason for refusal.
    bit6[6] = frame::Crc8(bit6.data() + 2, 4);
    const std::uint16_t crc = frame::Crc16(bit6.data() + 2, bit6.size() - 4);
    bit6[bit6.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
    bit6.back() = static_cast<std::uint8_t>(crc);
    EXPECT_TRUE(DecodeAll(bit6).empty()) << "address bit 6";
}

TEST(Frame, ExpireReportsTheHeaderOfAFrameCutShort) {
    const frame::Bytes example = FromHex(kExampleFrame);
    // Cut in the payload, and right after the header.
    for (std::size_t kept : {example.size() - 4, frame::kHeaderSize}) {
        frame::Decoder decoder;
        decoder.Feed(example.data(), kept);
        // Too few bytes have come, so Next gives nothing while Pending says that a frame has
        // begun. Expire then returns the header that was read, which is enough to tell which
        // request was cut, and clears the wait.
        EXPECT_FALSE(decoder.Next());
        EXPECT_TRUE(decoder.Pending());
        const auto cut = decoder.Expire();
        ASSERT_TRUE(cut) << kept;
        EXPECT_EQ(cut->screen, 1);
        EXPECT_EQ(cut->sequence, 0x2A);
        EXPECT_EQ(cut->command, frame::kSendProgram);
        EXPECT_FALSE(decoder.Pending());
    }
    // A whole frame leaves nothing behind.
    frame::Decoder decoder;
    decoder.Feed(example);
    const auto whole = decoder.Next();
    ASSERT_TRUE(whole && whole->frame);
    EXPECT_FALSE(decoder.Pending());
}

TEST(Frame, BytesBehindAFrameGivenUpAreReadAgain) {
    // A false header: it passes its check, and its length makes the decoder wait for 200
    // bytes that never come; a sound frame comes behind it, then a frame cut short.
    frame::Bytes stream = {0xAA, 0x55, 0x01, 0x2B, 0x0D, 0xC8};
    // The check over the four bytes after AA 55 makes this header pass. Its length C8 asks for 7 +
    // 200 + 2 = 209 bytes, and the stream has 40.
    stream.push_back(frame::Crc8(stream.data() + 2, 4));
    const frame::Bytes example = FromHex(kExampleFrame);
    stream.insert(stream.end(), example.begin(), example.end());
    // Ten bytes are the header of seven and three bytes of payload, enough for Expire to report
    // the sequence.
    stream.insert(stream.end(), example.begin(), example.begin() + 10);

    frame::Decoder decoder;
    decoder.Feed(stream);
    EXPECT_FALSE(decoder.Next());
    // Giving up the false header must not throw away the bytes behind it: the whole frame among
    // them comes from the next call of Next.
    const auto falseHeader = decoder.Expire();
    ASSERT_TRUE(falseHeader);
    EXPECT_EQ(falseHeader->sequence, 0x2B);
    const auto behind = decoder.Next();
    ASSERT_TRUE(behind && behind->frame);
    EXPECT_EQ(frame::Encode(*behind->frame), example);
    EXPECT_FALSE(decoder.Next());
    ASSERT_TRUE(decoder.Pending());
    const auto cut = decoder.Expire();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->sequence, 0x2A);
    EXPECT_FALSE(decoder.Next());
    EXPECT_FALSE(decoder.Pending());
}

TEST(ProgramImage, CarriesOnlyTheTextInTheSmallerColourForm) {
    using Colour = std::uint8_t (*)(std::size_t cell);
    // The four patterns differ in how often the colour changes: at each cell, not at all, at every
    // second cell, and once at cell 20. That decides whether runs or packed bytes are shorter.
    const Colour cycling = [](std::size_t i) { return std::uint8_t(i % 4); };
    const Colour red = [](std::size_t) { return std::uint8_t{2}; };
    const Colour byCharacter = [](std::size_t i) { return std::uint8_t(i / 2 % 4); };
    const Colour halves = [](std::size_t i) { return std::uint8_t(i < 20 ? 2 : 1); };
    struct Case {
        const char* what;
        std::size_t textBytes;
        Colour colour;
        std::size_t imageBytes;
        std::uint8_t form;
        std::size_t frames;
        std::uint8_t oddColour = 0; // above 3: put on `oddCell`
        int oddCell = -1;           // -1: the text's last cell
    };
    // An image is 7 bytes, the text and the colours. Packed takes a byte for four cells, rounded
    // up: 509 cells need 128. A run covers up to 64 cells: 510 of one colour need 8 bytes. Both
    // have two bits for a colour, so a colour above 3 forces the plain form with a byte for each
    // cell. With no text both shorter forms take nothing, and runs are chosen.
    const Case cases[] = {
        {"no text", 0, cycling, 7, program_image::kRuns, 1},
        {"three colours", 3, cycling, 7 + 3 + 1, program_image::kPacked, 1},
        {"20 characters, a colour a byte", 40, cycling, 7 + 40 + 10, program_image::kPacked, 1},
        {"20 characters, a colour each", 40, byCharacter, 7 + 40 + 10, program_image::kPacked, 1},
        {"20 characters of one colour", 40, red, 7 + 40 + 1, program_image::kRuns, 1},
        {"two runs", 40, halves, 7 + 40 + 2, program_image::kRuns, 1},
        {"one colour, 64 cells a run", 510, red, 7 + 510 + 8, program_image::kRuns, 5},
        {"a colour above 3", 40, red, 7 + 40 + 40, program_image::kPlain, 1, 200},
        {"only the first colour above 3", 2, red, 7 + 2 + 2, program_image::kPlain, 1, 4, 0},
        {"509 bytes packed", 509, cycling, 7 + 509 + 128, program_image::kPacked, 6},
        {"the largest there is", 510, cycling, 7 + 510 + 510, program_image::kPlain, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRecord r;
        r.Clear();
        // All cells get a colour, also those beyond the text, so the sizes below prove that only
        // the text's cells are sent.
        for (std::size_t i = 0; i < ProgramRecord::kCells; ++i)
            r.SetCellColour(static_cast<std::uint16_t>(i), c.colour(i));
        // The values stay within B0 to BF, because a zero would end the text early.
        for (std::size_t i = 0; i < c.textBytes; ++i)
            r.m_cells[i].ch = static_cast<std::uint8_t>(0xB0 + i % 16);
        // Without text, textBytes - 1 wraps around, but that row has no oddColour, so the index is
        // not used.
        const auto oddCell =
            static_cast<std::uint16_t>(c.oddCell >= 0 ? std::size_t(c.oddCell) : c.textBytes - 1);
        if (c.oddColour)
            r.SetCellColour(oddCell, c.oddColour);
        const frame::Bytes image = program_image::Encode(r);
        EXPECT_EQ(image.size(), c.imageBytes);
        // Byte 6 of the image names the form of the colours, behind the four settings and the two
        // bytes of length.
        EXPECT_EQ(image[6], c.form);
        const auto back = program_image::Decode(image);
        ASSERT_TRUE(back);
        const ProgramRecord expected = program_image::AsReceived(r);
        EXPECT_EQ(std::memcmp(&*back, &expected, sizeof expected), 0);
        if (c.oddColour) {
            EXPECT_EQ(back->GetCellColour(oddCell), c.oddColour);
        }
        EXPECT_EQ(requests::Program(frame::kSendProgram, 0, 5, r).size(), c.frames);
    }
}

// Each image breaks one rule. The length is low byte first, so FF 01 is 511, one above the limit.
// For three cells the run 06 covers two and 0E covers four, and both are refused: the colours must
// cover the text exactly, with no byte left over.
TEST(ProgramImage, MalformedImagesAreRefused) {
    const struct {
        const char* what;
        const char* image;
    } refused[] = {
        {"short", "00 00 00 00 03 00 00 41 42"},
        {"form 3", "00 00 00 00 01 00 03 41 00"},
        {"longer than 510", "00 00 00 00 FF 01 00"},
        {"a zero in the text", "00 00 00 00 02 00 00 41 00 00"},
        {"packed, a byte too many", "00 00 00 00 02 00 00 41 42 00 00"},
        {"runs short of the text", "00 00 00 00 03 00 02 41 42 43 06"},
        {"a run past the text", "00 00 00 00 03 00 02 41 42 43 0E"},
        {"a byte after the runs", "00 00 00 00 03 00 02 41 42 43 0A 00"},
        {"no runs for a text", "00 00 00 00 01 00 02 41"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(program_image::Decode(FromHex(c.image))) << c.what;
    // The sound neighbours of the refused images: one packed byte for two cells, one run of three
    // cells, and a run of two followed by a run of one.
    EXPECT_TRUE(program_image::Decode(FromHex("00 00 00 00 02 00 00 41 42 00")));
    EXPECT_TRUE(program_image::Decode(FromHex("00 00 00 00 03 00 02 41 42 43 0A")));
    EXPECT_TRUE(program_image::Decode(FromHex("00 00 00 00 03 00 02 41 42 43 06 00")));
}

TEST(ProgramImage, RunsGiveEachCellItsColour) {
    // Two cells red, one green: 01 << 2 | 2, then 00 << 2 | 1.
    const auto record = program_image::Decode(FromHex("00 00 00 00 03 00 02 41 42 43 06 01"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetCellColour(0), 2);
    EXPECT_EQ(record->GetCellColour(1), 2);
    EXPECT_EQ(record->GetCellColour(2), 1);
    // Cells beyond the text read as colour 0. Encoding again gives 2 | 2 << 2 | 1 << 4 = 1A as the
    // single packed byte.
    EXPECT_EQ(record->GetCellColour(3), 0);
    // Sent again, the three cells take one packed byte against two runs.
    EXPECT_EQ(program_image::Encode(*record), FromHex("00 00 00 00 03 00 00 41 42 43 1A"));
}

TEST(ProgramImage, PackedColoursIgnoreTheBitsBeyondTheText) {
    // Colours 2, 1, 0 and, beyond the text, bits that are sent as 0.
    const auto record = program_image::Decode(FromHex("00 00 00 00 03 00 00 41 42 43 C6"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetCellColour(0), 2);
    EXPECT_EQ(record->GetCellColour(1), 1);
    EXPECT_EQ(record->GetCellColour(2), 0);
    // C6 is 11 00 01 10 in pairs of bits. The top pair would be colour 3 for a fourth cell, but
    // the text has three, so it is dropped here and goes out as 0, leaving 06.
    EXPECT_EQ(record->GetCellColour(3), 0);
    EXPECT_EQ(program_image::Encode(*record).back(), 0x06);
}

TEST(PortMap, EnvironmentThenSettingsThenTheDefaultDevice) {
    SerialSettings settings;
    // The devices count from 0 and the ports from 1, so index 1 is COM2.
    settings.devices[1] = "/dev/ttyUSB0";
    const std::map<std::string, std::string> env = {{"BARSCREEN_COM2", "/dev/pts/7"},
                                                    {"BARSCREEN_COM12", "/dev/ttyACM1"}};
    const EnvLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_EQ(ResolvePortDevice(1, settings, lookup), "/dev/ttyS0");
    EXPECT_EQ(ResolvePortDevice(2, settings, lookup), "/dev/pts/7");
    // With no lookup the environment is skipped and the setting is used. In the line above the
    // environment went before that same setting.
    EXPECT_EQ(ResolvePortDevice(2, settings, nullptr), "/dev/ttyUSB0");
    EXPECT_EQ(ResolvePortDevice(8, settings, lookup), "/dev/ttyS7");
    EXPECT_EQ(ResolvePortDevice(12, settings, lookup), "/dev/ttyACM1");
    // There is no port 0, and the answer is an empty device name. COM12 above shows that the
    // environment may also name a port beyond the eight that a command line accepts.
    EXPECT_EQ(ResolvePortDevice(0, settings, lookup), "");
}

// A number, with or without COM in either case, must lie from 1 to 8. Text that is not such a
// number is taken as a device and given port 1, so "com" without digits is a device of that name.
TEST(PortMap, ACommandLineNamesAPortOrADevice) {
    const struct {
        const char* name;
        std::optional<std::uint16_t> port;
        const char* device;
    } cases[] = {
        {"COM3", 3, ""},
        {"com8", 8, ""},
        {"2", 2, ""},
        {"/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
        {"com", 1, "com"},
        {"COM0", std::nullopt, ""},
        {"70000", std::nullopt, ""},
        {"COM9", std::nullopt, ""},
        {"9", std::nullopt, ""},
        {"com65535", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::optional<PortChoice> choice = ParsePortChoice(c.name);
        ASSERT_EQ(choice.has_value(), c.port.has_value()) << c.name;
        if (!choice)
            continue;
        EXPECT_EQ(choice->port, *c.port) << c.name;
        EXPECT_EQ(choice->device, c.device) << c.name;
    }
    // A device stands for COM1 over whatever maps COM1; the other ports map as before.
    const EnvLookup env = [](const std::string& name) -> std::optional<std::string> {
        return name == "BARSCREEN_COM1" || name == "BARSCREEN_COM2" ? std::optional("/dev/pts/9")
                                                                    : std::nullopt;
    };
    // EnvironmentFor wraps the given lookup: it answers for COM1 with the chosen device and passes
    // other names on. A choice without a device, as COM1 below, leaves the lookup's own answer for
    // COM1 in force.
    const EnvLookup chosen = EnvironmentFor(*ParsePortChoice("/dev/ttyACM0"), env);
    EXPECT_EQ(ResolvePortDevice(1, {}, chosen), "/dev/ttyACM0");
    EXPECT_EQ(ResolvePortDevice(2, {}, chosen), "/dev/pts/9");
    EXPECT_EQ(ResolvePortDevice(1, {}, EnvironmentFor(*ParsePortChoice("COM1"), env)),
              "/dev/pts/9");
}
