// barscreen-cli send to many targets: targets and their lines, lists of targets in a file,
// mixed targets with dead ones and a screen that fails, a bus played by one simulated line
// answering several numbers, the table, the JSON and the exit status.
#include "cli/Targets.h"
#include "res/Strings.h"
#include "support/CliRun.h"
#include "support/ListFixture.h"
#include "support/Loopback.h"
#include "support/ScreenLink.h"
#include "support/Ser2Net.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

List TwoPrograms() {
    List list;
    list.programs = {MakeProgram("欢迎光临", {2}), MakeProgram("营业时间 8:00-22:00", {0, 1})};
    list.screen = 9; // where a target names no screen
    list.width = 192;
    return list;
}

QString WriteText(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
}

// The screen took the whole list: its programs, parameters and reset.
void ExpectWholeList(ScreenLine& line, std::size_t screen, int number) {
    line.WithEngine(screen, [&](ScreenEngine& e) {
        EXPECT_EQ(e.State().count, 2) << number;
        EXPECT_EQ(e.State().width, 192) << number;
        EXPECT_EQ(e.Applied().count(frame::kSendProgram) ? e.Applied().at(frame::kSendProgram) : 0,
                  2)
            << number;
        EXPECT_EQ(e.Applied().count(frame::kResetScreen), 1u) << number;
    });
}

} // namespace

// A port with an optional screen number; targets on one device or one host and port are
// one line, however they are named.
TEST(Targets, PortScreenAndLine) {
    const QTemporaryDir dir;
    const QString device = WriteText(dir, "ttyFake", {});
    const QString link = dir.filePath("by-id");
    ASSERT_EQ(::symlink(device.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    const std::string deviceLine = QFileInfo(device).canonicalFilePath().toStdString();
    const EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "BARSCREEN_COM2")
            return link.toStdString();
        return std::nullopt;
    };
    struct Case {
        QString text;
        std::optional<std::uint16_t> screen;
        std::uint16_t port;
        std::string line;
    };
    const Case cases[] = {
        {"com2@5", 5, 2, deviceLine},
        {device + "@3", 3, 1, deviceLine},
        {link, std::nullopt, 1, deviceLine},
        {"tcp://Hall-Sign:4001@0", 0, 1, "hall-sign:4001"},
        {"rfc2217://hall-sign:4001", std::nullopt, 1, "hall-sign:4001"},
        {"tcp://[::1]:4001@63", 63, 1, "[::1]:4001"},
        {"/dev/serial/a@b/tty", std::nullopt, 1, "/dev/serial/a@b/tty"},
    };
    for (const Case& c : cases) {
        QString why;
        const std::optional<Target> target = ParseTarget(c.text, SerialSettings{}, env, why);
        ASSERT_TRUE(target) << c.text.toStdString() << ": " << why.toStdString();
        EXPECT_EQ(target->screen, c.screen) << c.text.toStdString();
        EXPECT_EQ(target->port.port, c.port) << c.text.toStdString();
        EXPECT_EQ(target->line, c.line) << c.text.toStdString();
        EXPECT_EQ(target->name, c.text);
    }

    const std::pair<QString, const char*> wrong[] = {
        {"COM1@64", str::kTargetBadScreen},
        {"COM1@", str::kTargetBadScreen},
        {"/dev/com2@x", str::kTargetBadScreen},
        {"tcp://hall:4001@x", str::kTargetBadScreen},
        {"COM9@1", str::kTargetBadPort},
        {"", str::kTargetEmpty},
        {"@5", str::kTargetEmpty},
        {"COM0", str::kTargetBadPort},
        {"tcp://hall-sign", str::kTargetBadPort},
        {"tcp://hall:0@1", str::kTargetBadPort},
    };
    for (const auto& [text, reason] : wrong) {
        QString why;
        EXPECT_FALSE(ParseTarget(text, SerialSettings{}, env, why)) << text.toStdString();
        EXPECT_EQ(why, QString::fromUtf8(reason)) << text.toStdString();
    }
}

// A file of targets with comments and names, on three lines at once: a screen behind a device
// server, a bus of three screens of which one fails a program, and two ports that are dead.
// Each target gets its own result; the bus goes one screen after another.
TEST(CliTargets, MixedTargetsEachGetTheirOwnResult) {
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    ScreenLink hall({}, 9);
    Ser2Net server(hall.line->Path(), Ser2Net::Mode::Raw);
    ASSERT_TRUE(server.Running()) << server.Log();
    ScreenLink bus({}, {0, 5, 9});
    bus.line->WithEngine(1, [](ScreenEngine& e) { e.RejectNextCall(frame::kSendProgram); });
    const QByteArray busPath = QByteArray::fromStdString(bus.com1);
    const QByteArray refused = "tcp://127.0.0.1:" + QByteArray::number(FreeLoopbackPort());
    const QString targets =
        WriteText(dir, "screens.txt",
                  "# the shop\n"
                  "\n" +
                      QByteArray::fromStdString(server.Address()) + "   大厅 入口\n" + busPath +
                      "@0\t窗口 0\n"
                      "  # the counters, on one bus\n" +
                      busPath + "@5 窗口 5\n" + busPath + "\n" + dir.filePath("ttyNone").toUtf8() +
                      "@1 仓库\n" + refused + "@2 门口\n");

    const CliResult r =
        cli.Run({"send", Write(dir, "list.qsd", TwoPrograms()), "--to-file", targets, "--json"});
    EXPECT_EQ(r.status, 4) << r.err.toStdString();
    const QJsonArray results = QJsonDocument::fromJson(r.out).object()["targets"].toArray();
    ASSERT_EQ(results.size(), 6) << r.out.toStdString();
    struct Expected {
        QString name;
        int screen;
        QString result;
        QString text; // how the result's text begins
    };
    const Expected expected[] = {
        {"大厅 入口", 9, "sent", "已发送"},
        {"窗口 0", 0, "sent", "已发送"},
        {"窗口 5", 5, "program-failed", "发送节目001失败：线路干扰太多"},
        {QString::fromUtf8(busPath), 9, "sent", "已发送"},
        {"仓库", 1, "port-failed", "不能打开串口! 找不到串口设备"},
        {"门口", 2, "port-failed", "不能打开串口! 连接 127.0.0.1"},
    };
    for (int k = 0; k < 6; ++k) {
        const QJsonObject got = results[k].toObject();
        EXPECT_EQ(got["name"].toString(), expected[k].name) << k;
        EXPECT_EQ(got["screen"].toInt(), expected[k].screen) << k;
        EXPECT_EQ(got["result"].toString(), expected[k].result) << k;
        EXPECT_TRUE(got["text"].toString().startsWith(expected[k].text))
            << k << ": " << got["text"].toString().toStdString();
    }
    EXPECT_EQ(results[2].toObject()["failed"].toArray()[0].toObject()["program"].toInt(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object()["sent"].toInt(), 3);

    ExpectWholeList(*hall.line, 0, 9);
    ExpectWholeList(*bus.line, 0, 0);
    ExpectWholeList(*bus.line, 2, 9);
    bus.line->WithEngine(1, [](ScreenEngine& e) {
        EXPECT_EQ(e.Applied().count(frame::kSendProgram), 0u);
        EXPECT_EQ(e.Applied().count(frame::kResetScreen), 0u) << "the failed run stopped";
    });
    // On the bus one screen at a time: its frames never interleave with another's, and each
    // frame is logged once, by the screen it is for.
    std::vector<int> order;
    for (const QJsonObject& entry : bus.Log())
        if (entry["event"] == "frame" && (order.empty() || order.back() != entry["screen"].toInt()))
            order.push_back(entry["screen"].toInt());
    EXPECT_EQ(order, (std::vector<int>{0, 5, 9}));
    EXPECT_EQ(bus.CountLog("frame", "other-screen"), 0);
}

TEST(CliTargets, TableOfResultsAndExitStatus) {
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    ScreenLink first({}, 9), second({}, 4);
    const QString list = Write(dir, "list.qsd", TwoPrograms());
    const QString one = QString::fromStdString(first.com1);
    const QString two = QString::fromStdString(second.com1) + "@4";

    CliResult r = cli.Run({"send", list, "--to", one + "," + two});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "no terminal, no progress: " << r.err.toStdString();
    QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("名称")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(one + "  ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(one + "@9")) << "the list's screen, where none is given";
    EXPECT_TRUE(lines[1].endsWith("已发送")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("已发送")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "2 个目标: 2 个已发送, 0 个失败。");
    // The columns line up, whatever the length of the names.
    EXPECT_EQ(lines[1].indexOf("已发送"), lines[2].indexOf("已发送"));

    // A port that is not there fails that target alone.
    r = cli.Run({"send", list, "--to", one, "--to", dir.filePath("ttyNone")});
    EXPECT_EQ(r.status, 4);
    lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    EXPECT_TRUE(lines[1].endsWith("已发送"));
    EXPECT_TRUE(lines[2].contains("不能打开串口!")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "2 个目标: 1 个已发送, 1 个失败。");
    first.line->WithEngine(
        [](ScreenEngine& e) { EXPECT_EQ(e.Applied().at(frame::kResetScreen), 2); });
}

// Wrong targets and lists of targets are a wrong command line, said with the line they
// stand on; a list that cannot be read is a file that cannot be used. Nothing is sent.
TEST(CliTargets, WrongTargetsAreRefusedBeforeAnythingIsSent) {
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    ScreenLink link;
    const QString list = Write(dir, "list.qsd", TwoPrograms());
    const QByteArray com1 = QByteArray::fromStdString(link.com1);
    const QString badLine =
        WriteText(dir, "bad.txt", "# screens\n" + com1 + "@1 甲\n\n" + com1 + "@64 乙\n");
    const QString badHost = WriteText(dir, "host.txt", "tcp://hall-sign 大厅\n");
    const QString comments = WriteText(dir, "none.txt", "# nothing yet\n\n   # \n");
    struct Case {
        QStringList arguments;
        int status;
        QString said;
    };
    const Case cases[] = {
        {{"--to-file", badLine},
         1,
         badLine + " 第 4 行: 目标 \"" + com1 + "@64\" 不对: 屏号要 0 到 63 之间的整数。"},
        {{"--to-file", badHost},
         1,
         badHost + " 第 1 行: 目标 \"tcp://hall-sign\" 不对: " +
             QString::fromUtf8(str::kTargetBadPort) + "。"},
        {{"--to-file", comments}, 1, "没有目标。"},
        {{"--to", com1 + ",,COM2"}, 1, "目标 \"\" 不对: 目标是空的。"},
        {{"--to", com1, "--port", "COM1"}, 1, "--port 不能和 --to、--to-file 一起用。"},
        {{"--port", com1, "--json"}, 1, "send 只在有 --to 或 --to-file 时用 --json。"},
        {{"--to-file", dir.filePath("missing.txt")}, 2, "读文件 ["},
    };
    for (const Case& c : cases) {
        const CliResult r = cli.Run(QStringList{"send", list} + c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("barscreen-cli: " + c.said))
            << c.arguments.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    link.line->WithEngine([](ScreenEngine& e) { EXPECT_TRUE(e.Applied().empty()); });
}

// On a terminal each target has a line of its own while the send goes on; --quiet
// silences them.
TEST(CliTargets, ProgressALineATargetOnATerminal) {
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    ScreenLink link;
    const QString list = Write(dir, "list.qsd", TwoPrograms());
    std::string error;
    std::optional<LineDevice> terminal = OpenPseudoTerminal(error);
    ASSERT_TRUE(terminal) << error;
    const winsize size{24, 200, 0, 0}; // wide enough for the whole lines
    ASSERT_EQ(::ioctl(terminal->fd, TIOCSWINSZ, &size), 0);
    const auto shown = [&](const QStringList& arguments) {
        cli.Run(arguments, {}, QString::fromStdString(terminal->path));
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(terminal->fd, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        return QString::fromUtf8(out);
    };
    const QString dead = dir.filePath("ttyNone");
    const QString com1 = QString::fromStdString(link.com1);
    const QString progress = shown({"send", list, "--to", com1 + "@0," + dead});
    const QStringList drawn = progress.split('\n');
    ASSERT_GE(drawn.size(), 3) << progress.toStdString();
    EXPECT_TRUE(drawn[0].startsWith(com1 + "@0")) << "a line a target, in the order given";
    EXPECT_TRUE(drawn[1].startsWith(dead));
    EXPECT_TRUE(progress.contains("2/2 个节目")) << progress.toStdString();
    EXPECT_TRUE(progress.contains("不能打开串口!")) << progress.toStdString();
    EXPECT_TRUE(progress.endsWith("\033[2A\r\033[J")) << "the lines go at the end";
    EXPECT_EQ(shown({"send", list, "--to", com1, "--quiet"}), "");
    CloseLineDevice(*terminal);
}

// Passed over, a failed program still leaves the target short of the list: it is not "sent".
TEST(CliTargets, AProgramPassedOverIsNoSend) {
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    ScreenLink screen({}, 9);
    screen.line->WithEngine([](ScreenEngine& e) { e.RejectNextCall(frame::kSendProgram); });
    const CliResult r = cli.Run({"send", Write(dir, "list.qsd", TwoPrograms()), "--to",
                                 QString::fromStdString(screen.com1), "--json", "--keep-going"});
    EXPECT_EQ(r.status, 4) << r.err.toStdString();
    const QJsonObject result =
        QJsonDocument::fromJson(r.out).object()["targets"].toArray()[0].toObject();
    EXPECT_EQ(result["result"].toString(), "programs-failed") << r.out.toStdString();
    EXPECT_EQ(result["sent"].toInt(), 1);
    EXPECT_EQ(result["failed"].toArray()[0].toObject()["program"].toInt(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object()["sent"].toInt(), 0);
}
