// The Telnet pieces under RFC 2217: escaping, and reading data and messages apart.
#include "comm/lines/Telnet.h"

#include <gtest/gtest.h>

namespace {

// Taking ints lets plain numbers and the telnet constants stand in one list; appending byte by
// byte keeps the zero bytes.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

using telnet::kIac;
using telnet::kSb;
using telnet::kSe;

} // namespace

// Escape doubles the three 255s and passes 0x0D 0x00 as it is, so 6 bytes become 9. The kIac that
// opens and closes a subnegotiation stays single, which is how a reader tells it from data.
TEST(Telnet, DataIacIsDoubledOnTheWayOut) {
    EXPECT_EQ(telnet::Escape(Bytes({0x01, 0xFF, 0x0D, 0x00, 0xFF, 0xFF})),
              Bytes({0x01, 0xFF, 0xFF, 0x0D, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A subnegotiation's value is escaped too: a speed of 65535 holds two 255 bytes.
    EXPECT_EQ(telnet::Subnegotiation(telnet::kComPort, Bytes({1, 0, 0, 0xFF, 0xFF})),
              Bytes({kIac, kSb, 44, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, kIac, kSe}));
}

TEST(Telnet, DataAndMessagesComeApartHoweverTheReadsAreCut) {
    // Negotiations, a NOP, a subnegotiation with an escaped 255, data with escaped 255s.
    const QByteArray wire = Bytes({0xAA,          kIac, telnet::kWill, 3,    0x55, kIac, kIac, kIac,
                                   241,           kIac, kSb,           44,   101,  0,    0,    kIac,
                                   kIac,          kIac, kIac,          kIac, kSe,  0x0D, 0x00, kIac,
                                   telnet::kDont, 1,    0xFE});
    const QByteArray data = Bytes({0xAA, 0x55, 0xFF, 0x0D, 0x00, 0xFE});
    // Reads of 1 byte cut every escape in two, so the decoder must carry its state from one Feed
    // to the next.
    for (qsizetype piece : {qsizetype{1}, qsizetype{2}, qsizetype{5}, wire.size()}) {
        telnet::Decoder decoder;
        QByteArray got;
        // The wire is 27 bytes: at 5 a piece the last read holds 2, hence the min.
        for (qsizetype at = 0; at < wire.size(); at += piece)
            got += decoder.Feed(QByteArrayView(wire).sliced(at, std::min(piece, wire.size() - at)));
        EXPECT_EQ(got, data) << piece;
        const std::vector<telnet::Decoder::Message> messages = decoder.TakeMessages();
        // The NOP (241) is swallowed and makes no message.
        ASSERT_EQ(messages.size(), 3u) << piece;
        EXPECT_EQ(messages[0].verb, telnet::kWill);
        EXPECT_EQ(messages[0].option, 3);
        EXPECT_EQ(messages[1].verb, kSb);
        EXPECT_EQ(messages[1].option, 44);
        EXPECT_EQ(messages[1].payload, Bytes({101, 0, 0, 0xFF, 0xFF}));
        EXPECT_EQ(messages[2].verb, telnet::kDont);
        EXPECT_EQ(messages[2].option, 1);
        // TakeMessages empties the decoder's list as it hands it over.
        EXPECT_TRUE(decoder.TakeMessages().empty());
    }
}

// Payload past kMaxPayload is dropped, but the decoder still waits for the closing kIac kSe;
// otherwise the surplus x bytes would come out as data before the d.
TEST(Telnet, AnEndlessSubnegotiationIsCutAndDataFollowsIt) {
    telnet::Decoder decoder;
    QByteArray wire = Bytes({kIac, kSb, 44});
    wire += QByteArray(100000, 'x');
    wire += Bytes({kIac, kSe, 'd'});
    EXPECT_EQ(decoder.Feed(wire), "d");
    const std::vector<telnet::Decoder::Message> messages = decoder.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].payload.size(), telnet::Decoder::kMaxPayload);
}
