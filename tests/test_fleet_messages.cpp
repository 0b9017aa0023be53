// What the fleet's programs read from their options and from the broker's topics.
#include "fleet/BrokerSettings.h"
#include "fleet/ScreenMessage.h"
#include "fleet/ScreenName.h"
#include "fleet/ScreenStatus.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each row pairs an address with the parts it must yield. Without a port the scheme decides: mqtt
// gives 1883, mqtts gives 8883 and sets tls. An IPv6 host loses its brackets, so "[fd00::5]:8884"
// gives "fd00::5" and 8884. The refused rows cover a foreign scheme, no scheme, an empty host, an
// account, a path and port 0.
TEST(BrokerAddress, TakesMqttAndMqttsWithTheirPorts) {
    const struct {
        const char* text;
        bool valid;
        const char* host;
        int port;
        bool tls;
    } cases[] = {
        {"mqtt://broker.example", true, "broker.example", 1883, false},
        {"mqtts://broker.example", true, "broker.example", 8883, true},
        {"mqtt://127.0.0.1:18830", true, "127.0.0.1", 18830, false},
        {"mqtts://[fd00::5]:8884", true, "fd00::5", 8884, true},
        {"http://broker.example", false, "", 0, false},
        {"mqtt://", false, "", 0, false},
        {"mqtt://user:pw@broker", false, "", 0, false}, // a password never goes on a command line
        {"mqtt://broker/topic", false, "", 0, false},
        {"mqtt://broker:0", false, "", 0, false},
        {"broker.example", false, "", 0, false},
    };
    for (const auto& c : cases) {
        const std::optional<BrokerAddress> address = ParseBrokerAddress(c.text);
        // ASSERT ends the test at the first row whose validity differs; otherwise an address could
        // be compared with the empty fields of a refused row.
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (!address)
            continue;
        EXPECT_EQ(address->host.toStdString(), c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
        EXPECT_EQ(address->tls, c.tls) << c.text;
    }
}

// A name is two non-empty parts around one slash, and a pattern may put + in place of a part. A
// name refuses both wildcards and a newline, since each name becomes two levels of a topic; a
// pattern refuses # as well.
TEST(ScreenName, NamesAndPatternsKeepToTwoPartsWithoutSeparators) {
    EXPECT_TRUE(ParseScreenName("shop1/window"));
    EXPECT_TRUE(ParseScreenName("北京店/门口"));
    for (const char* wrong : {"shop1", "shop1/", "/window", "a/b/c", "a/+", "#/b", "a/b\nc"})
        EXPECT_FALSE(ParseScreenName(QString::fromUtf8(wrong))) << wrong;
    const ScreenName window{"shop1", "window"};
    const ScreenName door{"shop2", "door"};
    const std::optional<ScreenPattern> site = ScreenPattern::Parse("shop1/+");
    const std::optional<ScreenPattern> all = ScreenPattern::Parse("+/+");
    ASSERT_TRUE(site && all);
    EXPECT_TRUE(site->Matches(window));
    EXPECT_FALSE(site->Matches(door));
    EXPECT_TRUE(all->Matches(door));
    EXPECT_FALSE(site->IsOneScreen());
    EXPECT_FALSE(ScreenPattern::Parse("shop1/#"));
    EXPECT_FALSE(ScreenPattern::Parse("shop1"));
    QString leaf;
    // ScreenOfTopic gives two results: the screen as its return value, and the last part of the
    // topic through leaf. A topic that starts with something other than barscreen yields no
    // screen.
    EXPECT_EQ(ScreenOfTopic("barscreen/shop1/window/status", leaf), window);
    EXPECT_EQ(leaf, "status");
    EXPECT_FALSE(ScreenOfTopic("other/shop1/window/status", leaf));
}

TEST(ScreenMessage, APlayMessageIsTheProgramBarscreenCliWouldMake) {
    QString error;
    const std::optional<ScreenMessage> message = ReadPlayMessage(
        R"({"text":"请 A012 号到 3 号窗口","colour":"红色","mode":"direct","speed":7,"delay":"still","date":true})",
        error);
    ASSERT_TRUE(message) << error.toStdString();
    EXPECT_EQ(message->gbk, gbk::Encode(QString::fromUtf8("请 A012 号到 3 号窗口")));
    // The words of the JSON end as indices in the settings: 红色 becomes 2 and direct becomes 3,
    // while a speed given as a number is kept as it is.
    EXPECT_EQ(message->settings.colourIndex, 2);
    EXPECT_EQ(message->settings.modeIndex, 3);
    EXPECT_EQ(message->settings.speedIndex, 7);
    // The word "still" stands for index 25. The number 25 is not accepted in its place, as the
    // delay row of the next test shows.
    EXPECT_EQ(message->settings.delayIndex, 25);
    EXPECT_EQ(message->settings.dateFlag, 1);

    // What barscreen-cli writes reads back the same.
    const std::optional<ScreenMessage> again = ReadPlayMessage(
        WritePlayMessage(QString::fromUtf8("请 A012 号到 3 号窗口"), message->settings), error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_EQ(again->gbk, message->gbk);
    EXPECT_EQ(again->settings.delayIndex, 25);
    EXPECT_EQ(again->settings.modeIndex, 3);
    // WritePlayMessage was given no end, and a message without one reads back with an invalid
    // QDateTime.
    EXPECT_FALSE(again->until.isValid());

    // An end goes as UTC and reads back as the same moment, whatever zone it was made in.
    const QDateTime end = QDateTime::fromString("2027-01-20T16:20:00+08:00", Qt::ISODate);
    // 16:20 at +08:00 is 08:20 UTC, which is the text expected in the JSON. QDateTime compares
    // moments, so the UTC value read back equals the one made with an offset.
    const QByteArray timed = WritePlayMessage("x", message->settings, end);
    EXPECT_TRUE(timed.contains(R"("until":"2027-01-20T08:20:00Z")")) << timed.toStdString();
    const std::optional<ScreenMessage> ending = ReadPlayMessage(timed, error);
    ASSERT_TRUE(ending) << error.toStdString();
    EXPECT_EQ(ending->until, end);
}

// Each row has one thing wrong, and the error must contain the text in named, so that the sender
// can tell which field to mend. A speed of 1.5 is refused rather than rounded. An end needs a
// zone, so the row without Z fails, and a date that exists, so 30 February fails.
TEST(ScreenMessage, AWrongMessageIsRefusedByItsField) {
    const struct {
        const char* json;
        const char* named;
    } cases[] = {
        {"not json", "JSON"},
        {"[1]", "JSON"},
        {R"({"colour":"red"})", "text"},
        {R"({"text":5})", "要一段文字"},
        {R"({"text":""})", "没有文字"},
        {R"({"text":"😀"})", "GBK"},
        {R"({"text":"a\u0007b"})", "控制字符"},
        {R"({"text":"x","colour":"blue"})", "colour"},
        {R"({"text":"x","mode":"sideways"})", "mode"},
        {R"({"text":"x","speed":10})", "speed"},
        {R"({"text":"x","speed":1.5})", "speed"},
        {R"({"text":"x","delay":25})", "delay"},
        {R"({"text":"x","date":"yes"})", "date"},
        {R"({"text":"x","until":"2027-01-20T08:20:00"})", "until"},
        {R"({"text":"x","until":"2027-02-30T08:20:00Z"})", "until"},
        {R"({"text":"x","until":1200})", "until"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadPlayMessage(c.json, error)) << c.json;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.named)))
            << c.json << ": " << error.toStdString();
    }
    QString error;
    // The limit on the text: 509 bytes pass and 510 are refused. The letter a takes one byte in
    // GBK, so characters and bytes count the same here.
    EXPECT_TRUE(ReadPlayMessage(QByteArray(R"({"text":")") + QByteArray(509, 'a') + "\"}", error));
    EXPECT_FALSE(ReadPlayMessage(QByteArray(R"({"text":")") + QByteArray(510, 'a') + "\"}", error));
    // An empty payload is a valid reset and gives the defaults. widthIndex counts from a width of
    // 5 characters, hence the + 5 before it is compared with a width in characters.
    const std::optional<ScreenMessage> reset = ReadResetMessage("", error);
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->settings.widthIndex + 5, ScreenMessage::kDefaultWidthChars);
    EXPECT_FALSE(ReadResetMessage(R"({"width":31})", error));
}

TEST(ScreenStatus, ReadsBackWhatAnAgentWrites) {
    ScreenStatus status;
    status.online = true;
    status.digest = "ab";
    status.command = "list";
    status.result = ScreenStatus::kFailed;
    status.message = QString::fromUtf8("发送节目005失败, 继续下面的发送吗?");
    status.failed = {5};
    status.time = "2026-12-19T10:00:00Z";
    status.clock = "2026-12-19T08:00:01Z";
    status.clockRefused = true;
    // The status passes through its JSON text, so a field that the writer and the reader spell
    // differently would be lost here. failed holds programme numbers: the 5 is the 节目005 of the
    // message.
    const std::optional<ScreenStatus> read = ReadScreenStatus(status.ToJson());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->online);
    EXPECT_EQ(read->message, status.message);
    EXPECT_EQ(read->failed, std::vector<int>{5});
    EXPECT_EQ(read->clock, status.clock);
    EXPECT_TRUE(read->clockRefused);
    const std::optional<ScreenStatus> offline = ReadScreenStatus(OfflineStatus());
    ASSERT_TRUE(offline);
    EXPECT_FALSE(offline->online);
}

TEST(BrokerSettings, APasswordFileOthersMayReadIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("account");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first line is the user name, the second the password. One ends in CRLF and the other in
    // LF, and both endings must go: a carriage return left on the name would make it another
    // account.
    file.write("shop1-window\r\nwindow-secret\n");
    file.close();
    const struct {
        QFileDevice::Permissions mode;
        bool taken;
    } cases[] = {
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner, true},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, false},
        {QFileDevice::ReadOwner | QFileDevice::ReadOther, false},
        {QFileDevice::ReadOwner | QFileDevice::WriteGroup, false},
    };
    // The content stays the same and only the mode changes, so the mode alone decides. The owner
    // may read in all four rows; a single bit for group or others is enough for a refusal, group
    // write included.
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::setPermissions(path, c.mode));
        QString error;
        const std::optional<BrokerSettings> settings =
            MakeBrokerSettings("mqtt://127.0.0.1", path, {}, error);
        ASSERT_EQ(settings.has_value(), c.taken) << int(c.mode);
        if (settings) {
            EXPECT_EQ(settings->username, "shop1-window");
            EXPECT_EQ(settings->password, "window-secret");
        } else {
            EXPECT_TRUE(error.contains("chmod 600")) << error.toStdString();
        }
    }
    QString error;
    EXPECT_FALSE(MakeBrokerSettings("mqtt://127.0.0.1", dir.filePath("none"), {}, error));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A name without a second line leaves no password, which is refused rather than taken as an
    // empty one.
    file.write("only-a-name");
    file.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(MakeBrokerSettings("mqtt://127.0.0.1", path, {}, error));
}

} // namespace
