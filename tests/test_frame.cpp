#include "comm/Frame.h"
#include "comm/PortMap.h"
#include "comm/ProgramImage.h"
#include "comm/Requests.h"
#include "data/ProgramRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

namespace {

frame::Bytes FromHex(const std::string& hex) {
    std::istringstream in(hex);
    frame::Bytes out;
    unsigned value;
    while (in >> std::hex >> value)
        out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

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
    const char text[ProgramRecord::kCells] = "A\xD6\xD0";
    r.SetText(text);
    r.SetCellColour(0, 2);
    r.SetCellColour(1, 1);
    r.SetCellColour(2, 0);
    r.SetCellColour(3, 2); // after the text: not sent
    return r;
}

const char* const kExampleFrame =
    "AA 55 01 2A 0D 0E 11 00 00 00 00 05 1E 00 03 00 00 41 D6 D0 06 FC 39";
const char* const kExampleAck = "AA 55 81 2A 06 01 9A 0D E7 AE";

} // namespace

TEST(Frame, ChecksumsAreTheNamedStandardOnes) {
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(frame::Crc16(check, sizeof check), 0x29B1); // CRC-16/CCITT-FALSE
    EXPECT_EQ(frame::Crc8(check, sizeof check), 0xF4);    // CRC-8/SMBUS
}

TEST(Frame, WorkedExampleOfTheDocumentIsWhatIsSent) {
    std::vector<frame::Frame> frames =
        requests::Program(frame::kSendProgram, 1, 0, ExampleRecord());
    ASSERT_EQ(frames.size(), 1u);
    frames[0].sequence = 0x2A;
    EXPECT_EQ(frame::Encode(frames[0]), FromHex(kExampleFrame));
    EXPECT_EQ(frame::Encode(requests::Ack(frames[0])), FromHex(kExampleAck));

    const std::vector<frame::Frame> decoded = DecodeAll(FromHex(kExampleFrame));
    ASSERT_EQ(decoded.size(), 1u);
    const auto part = requests::ReadProgramPart(decoded[0]);
    ASSERT_TRUE(part);
    const auto record = program_image::Decode(part->bytes);
    ASSERT_TRUE(record);
    const ProgramRecord expected = program_image::AsReceived(ExampleRecord());
    EXPECT_EQ(std::memcmp(&*record, &expected, sizeof expected), 0);
}

TEST(Frame, DecoderSkipsGarbageAndFindsFramesAfterDamage) {
    const frame::Bytes example = FromHex(kExampleFrame);
    frame::Bytes damaged = example;
    damaged[12] ^= 0x40; // payload byte: sound header, failed CRC
    frame::Bytes cutLength = example;
    cutLength[5] = 0xF0; // length byte: the header check fails

    frame::Bytes stream = {0x00, 0xAA, 0x13, 0xAA, 0xAA};
    for (const frame::Bytes* part :
         std::vector<const frame::Bytes*>{&damaged, &example, &cutLength, &example})
        stream.insert(stream.end(), part->begin(), part->end());
    stream.push_back(0xAA);

    int damagedCount = 0;
    EXPECT_EQ(DecodeAll(stream, &damagedCount).size(), 2u);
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
    stream.push_back(frame::Crc8(stream.data() + 2, 4));
    const frame::Bytes example = FromHex(kExampleFrame);
    stream.insert(stream.end(), example.begin(), example.end());
    stream.insert(stream.end(), example.begin(), example.begin() + 10);

    frame::Decoder decoder;
    decoder.Feed(stream);
    EXPECT_FALSE(decoder.Next());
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

TEST(ProgramImage, CarriesOnlyTheTextAndPacksColours) {
    struct Case {
        std::size_t textBytes;
        std::uint8_t oddColour; // 0: all colours 0-3
        std::size_t imageBytes;
        std::size_t frames;
        int oddCell = -1; // where the odd colour goes; -1: the text's last cell
    };
    const Case cases[] = {
        {0, 0, 7, 1},
        {3, 0, 7 + 3 + 1, 1},
        {40, 0, 7 + 40 + 10, 1},   // 20 Chinese characters
        {40, 200, 7 + 40 + 40, 1}, // a colour above 3: one byte a colour
        {2, 4, 7 + 2 + 2, 1, 0},   // only the first colour is above 3
        {509, 0, 7 + 509 + 128, 6},
        {510, 9, 7 + 510 + 510, 9}, // the largest there is
    };
    for (const Case& c : cases) {
        ProgramRecord r;
        r.Clear();
        for (std::size_t i = 0; i < ProgramRecord::kCells; ++i)
            r.SetCellColour(static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 4));
        for (std::size_t i = 0; i < c.textBytes; ++i)
            r.m_cells[i].ch = static_cast<std::uint8_t>(0xB0 + i % 16);
        const auto oddCell =
            static_cast<std::uint16_t>(c.oddCell >= 0 ? std::size_t(c.oddCell) : c.textBytes - 1);
        if (c.oddColour && c.textBytes > 0)
            r.SetCellColour(oddCell, c.oddColour);
        const frame::Bytes image = program_image::Encode(r);
        EXPECT_EQ(image.size(), c.imageBytes) << c.textBytes;
        const auto back = program_image::Decode(image);
        ASSERT_TRUE(back) << c.textBytes;
        const ProgramRecord expected = program_image::AsReceived(r);
        EXPECT_EQ(std::memcmp(&*back, &expected, sizeof expected), 0) << c.textBytes;
        if (c.oddColour && c.textBytes > 0) {
            EXPECT_EQ(back->GetCellColour(oddCell), c.oddColour);
        }
        EXPECT_EQ(requests::Program(frame::kSendProgram, 0, 5, r).size(), c.frames);
    }
}

TEST(ProgramImage, MalformedImagesAreRefused) {
    EXPECT_FALSE(program_image::Decode(FromHex("00 00 00 00 03 00 00 41 42")));    // short
    EXPECT_FALSE(program_image::Decode(FromHex("00 00 00 00 01 00 02 41 00")));    // form 2
    EXPECT_FALSE(program_image::Decode(FromHex("00 00 00 00 FF 01 00")));          // > 510
    EXPECT_FALSE(program_image::Decode(FromHex("00 00 00 00 02 00 00 41 00 00"))); // a zero
    EXPECT_TRUE(program_image::Decode(FromHex("00 00 00 00 02 00 00 41 42 00")));
    EXPECT_FALSE(program_image::Decode(FromHex("00 00 00 00 02 00 00 41 42 00 00"))); // long
}

TEST(ProgramImage, PackedColoursIgnoreTheBitsBeyondTheText) {
    // Colours 2, 1, 0 and, beyond the text, bits that are sent as 0.
    const auto record = program_image::Decode(FromHex("00 00 00 00 03 00 00 41 42 43 C6"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetCellColour(0), 2);
    EXPECT_EQ(record->GetCellColour(1), 1);
    EXPECT_EQ(record->GetCellColour(2), 0);
    EXPECT_EQ(record->GetCellColour(3), 0);
    EXPECT_EQ(program_image::Encode(*record).back(), 0x06);
}

TEST(PortMap, EnvironmentThenSettingsThenTheDefaultDevice) {
    SerialSettings settings;
    settings.devices[1] = "/dev/ttyUSB0";
    const std::map<std::string, std::string> env = {{"BARSCREEN_COM2", "/dev/pts/7"},
                                                    {"BARSCREEN_COM12", "/dev/ttyACM1"}};
    const EnvLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_EQ(ResolvePortDevice(1, settings, lookup), "/dev/ttyS0");
    EXPECT_EQ(ResolvePortDevice(2, settings, lookup), "/dev/pts/7");
    EXPECT_EQ(ResolvePortDevice(2, settings, nullptr), "/dev/ttyUSB0");
    EXPECT_EQ(ResolvePortDevice(8, settings, lookup), "/dev/ttyS7");
    EXPECT_EQ(ResolvePortDevice(12, settings, lookup), "/dev/ttyACM1");
    EXPECT_EQ(ResolvePortDevice(0, settings, lookup), "");
}
