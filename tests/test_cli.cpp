// barscreen-cli as a program: each command against the simulated screen over a
// pseudo-terminal, its exit statuses and messages, show, preview and the progress.
#include "comm/protocol/ProgramImage.h"
#include "data/QsdFile.h"
#include "platform/Gbk.h"
#include "sim/picture/DotPicture.h"
#include "support/CliRun.h"
#include "support/ListFixture.h"
#include "support/ScreenLink.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Has no power-on program, so a send of this list starts with program 001.
List OneProgram() {
    List list;
    list.programs = {MakeProgram("ABC", {1})};
    return list;
}

// The colours are a pattern that starts over when the text is longer: in the first text the eight
// values cover the four Chinese characters, then the space and "A" take 1 again and "BC" takes 2.
// The numbers after them are mode, speed and delay, the delay in tenths of a second. The last two
// values of the list are the screen number and the width in dots.
List ThreeWithPowerOn() {
    return {{MakeProgram("今日特价 ABC", {1, 1, 2, 2, 0, 0, 3, 3}),
             MakeProgram("Hello, 条屏!", {2}, 2, 3, 250),
             MakeProgram("营业时间 8:00-22:00", {0, 1, 2, 3}, 4, 255, 50)},
            MakeProgram("欢迎光临", {0, 0, 2, 2}, 3),
            0,
            192};
}

// What the screen stores is not byte for byte what was sent, so the sent record is first put
// through AsReceived. The comparison then covers the whole record, attributes as well as text.
bool SameAsSent(const ProgramRecord& stored, const ProgramRecord& sent) {
    const ProgramRecord received = program_image::AsReceived(sent);
    return std::memcmp(&stored, &received, sizeof received) == 0;
}

// Runs the program against a simulated screen of its own. GoogleTest makes a new fixture for each
// test, so the counts in Applied start from nothing in each test but add up over the runs within
// one.
class Cli : public ::testing::Test {
protected:
    CliResult Run(const QStringList& arguments, const QByteArray& input = {}) {
        return cli.Run(arguments, input);
    }
    QString Com1() const { return QString::fromStdString(link.com1); }

    CliRunner cli{BARSCREEN_CLI};
    QTemporaryDir dir;
    ScreenLink link;
};

} // namespace

TEST_F(Cli, SendPutsTheWholeListOnTheScreen) {
    const List list = ThreeWithPowerOn();
    const CliResult r = Run({"send", Write(dir, "list.qsd", list), "--port", Com1()});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "no terminal, no progress: " << r.err.toStdString();
    // The screen is looked at only after Run has returned, when the program has ended and the
    // whole send is behind it.
    link.line->WithEngine([&](ScreenEngine& e) {
        const ScreenState& s = e.State();
        EXPECT_EQ(s.count, 3);
        EXPECT_EQ(s.width, 192);
        EXPECT_EQ(s.value, 3);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_TRUE(SameAsSent(s.programs[k], list.programs[k])) << k;
        EXPECT_TRUE(SameAsSent(s.powerOn, *list.powerOn));
        // Here at() throws if the command was never applied, which fails the test. Where a test
        // expects none, it uses count(), which gives 0.
        EXPECT_EQ(e.Applied().at(frame::kResetScreen), 1);
    });
}

// A port by its number maps as the window maps it: the environment first, then the
// settings' device, and without --port the settings' CommPort is the port.
TEST_F(Cli, PortsMapAsTheWindowMapsThem) {
    const QString list = Write(dir, "list.qsd", OneProgram());
    // The argument below is "com3" in small letters, so this also shows that the port's name is
    // matched without regard to case.
    cli.env.insert("BARSCREEN_COM3", Com1());
    EXPECT_EQ(Run({"send", list, "--port", "com3"}).status, 0);

    // With the variable gone, only the settings can lead to the device: CommPort picks port 2 and
    // Com2 says where that is.
    cli.env.remove("BARSCREEN_COM3");
    ASSERT_TRUE(QDir(cli.home.path()).mkpath("Korvo"));
    QFile settings(cli.home.filePath("Korvo/Wendrell.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("CommPort = \"2\"\nCom2 = \"" + Com1().toUtf8() + "\"\n");
    // QFile buffers what is written, so the file must be closed before another process reads it.
    settings.close();
    EXPECT_EQ(Run({"send", list}).status, 0);
    // The count runs over both sends, so 2 shows that each of them reached this screen.
    link.line->WithEngine(
        [](ScreenEngine& e) { EXPECT_EQ(e.Applied().at(frame::kResetScreen), 2); });
}

TEST_F(Cli, SendFromAPositionLeavesThePowerOnProgramOut) {
    const List list = ThreeWithPowerOn();
    const CliResult r =
        Run({"--from", "2", "send", Write(dir, "list.qsd", list), "--port", Com1()});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    link.line->WithEngine([&](ScreenEngine& e) {
        // Positions count from 1, so a send from 2 in a list of three leaves two programs to go,
        // and the first slot stays empty.
        EXPECT_EQ(e.Applied().at(frame::kSendProgram), 2);
        EXPECT_TRUE(e.State().programs[0].IsEmpty());
        EXPECT_TRUE(SameAsSent(e.State().programs[2], list.programs[2]));
        EXPECT_TRUE(e.State().powerOn.IsEmpty());
    });
}

TEST_F(Cli, TheFirstFailedProgramEndsTheRunUnlessToldToGoOn) {
    const QString list = Write(dir, "list.qsd", ThreeWithPowerOn());
    // Program 224, the power-on program, goes out first, so it is the one that meets the
    // rejection.
    link.line->WithEngine([](ScreenEngine& e) { e.RejectNextCall(frame::kSendProgram); });
    CliResult r = Run({"send", list, "--port", Com1()});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.toStdString(),
              "barscreen-cli: 发送节目224失败：线路干扰太多：重发 12 次后条屏仍未正确收到命令。\n");
    link.line->WithEngine([](ScreenEngine& e) {
        EXPECT_EQ(e.Applied().count(frame::kSendProgram), 0u) << "nothing after it was sent";
        EXPECT_EQ(e.Applied().count(frame::kSetProgramCount), 0u);
    });

    // A rejection is used up by the call it hits, so it is set again for the second run.
    link.line->WithEngine([](ScreenEngine& e) { e.RejectNextCall(frame::kSendProgram); });
    r = Run({"send", list, "--port", Com1(), "--keep-going"});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.startsWith("barscreen-cli: 发送节目224失败：线路干扰太多"))
        << r.err.toStdString();
    // Four programs were tried, the power-on one and three of the list. One failed, and the 3 in
    // the message are those that arrived.
    EXPECT_TRUE(r.err.contains("发送了 3 个节目, 1 个失败。")) << r.err.toStdString();
    link.line->WithEngine([](ScreenEngine& e) {
        EXPECT_EQ(e.Applied().at(frame::kSendProgram), 3);
        // With --keep-going the closing steps, program count and reset, are still sent, though the
        // exit status stays 4.
        EXPECT_EQ(e.Applied().at(frame::kSetProgramCount), 1);
        EXPECT_EQ(e.Applied().at(frame::kResetScreen), 1);
    });
}

TEST_F(Cli, LiveInsertAndResetReachTheScreen) {
    CliResult r = Run({"live", "请 A012 号到 3 号窗口", "--port", Com1(), "--colour", "red",
                       "--mode", "direct", "--delay", "still", "--date"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    BarView view = link.line->WithEngine([&](ScreenEngine& e) { return e.View(link.line->Now()); });
    EXPECT_EQ(view.source, "live");
    const std::string text = gbk::EncodeUtf8("请 A012 号到 3 号窗口");
    // The view may hold just a part of the text, so it is compared with as many bytes from the
    // start of the expected GBK.
    EXPECT_EQ(std::string(view.chars.begin(), view.chars.end()), text.substr(0, view.chars.size()));
    EXPECT_EQ(view.colours.front(), 2);

    // The "-" takes the text from standard input, and the line break at its end is not part of it:
    // the view below holds "插播" alone. Mode and colour are given by their Chinese names here, by
    // English ones above.
    r = Run({"insert", "-", "--port", Com1(), "--mode", "闪烁", "--colour", "绿色"}, "插播\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    view = link.line->WithEngine([&](ScreenEngine& e) { return e.View(link.line->Now()); });
    EXPECT_EQ(view.source, "insert");
    EXPECT_EQ(std::string(view.chars.begin(), view.chars.end()), gbk::EncodeUtf8("插播"));

    // The width is given in characters of 16 dots, so 12 becomes the 192 dots checked below.
    r = Run({"reset", "--port", Com1(), "--width", "12"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    link.line->WithEngine([](ScreenEngine& e) {
        EXPECT_EQ(e.State().width, 192);
        // The count covers all three runs, so a 1 here also shows that neither live nor insert
        // resets the screen.
        EXPECT_EQ(e.Applied().at(frame::kResetScreen), 1);
    });
}

TEST_F(Cli, ALiveForAWhileComesDownAndTheListGoesOn) {
    // The screen needs a list first, so that there is something to go back to when the live text
    // comes down.
    ASSERT_EQ(Run({"send", Write(dir, "list.qsd", OneProgram()), "--port", Com1()}).status, 0);
    const CliResult r = Run({"live", "暂停服务", "--port", Com1(), "--for", "1s"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "") << "nothing said off a terminal";
    link.line->WithEngine([&](ScreenEngine& e) {
        EXPECT_EQ(e.Applied().at(frame::kLivePlay), 1);
        // One more than the list's finish sent: the take-down.
        EXPECT_EQ(e.Applied().at(frame::kSendScreenNumber), 2);
        // This one reset belongs to the send: taking the live text down needs none.
        EXPECT_EQ(e.Applied().at(frame::kResetScreen), 1);
        // Run has only just returned, so the program itself stays for the second and takes the
        // text down before it exits.
        EXPECT_NE(e.View(link.line->Now()).source, "live");
    });
}

TEST_F(Cli, ExitStatusesAndMessages) {
    const QString list = Write(dir, "list.qsd", ThreeWithPowerOn());
    const QString notValid = dir.filePath("text.qsd");
    {
        // The block ends the file's life, which closes it and writes it out before the program
        // reads it.
        QFile f(notValid);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a list");
    }
    const QString port = Com1();
    // One byte over the limit of 509, and the shortest text of double-byte characters that exceeds
    // it: 254 of them make 508.
    const QString tooLong(255, QChar(0x4E2D)); // 510 bytes of GBK
    struct Case {
        QStringList arguments;
        // 1 stands for a wrong command line, 2 for a file or text that can't be used, 3 for a port
        // that doesn't open and 4 for a screen that fails to answer.
        int status;
        QString said;          // how standard error begins after the program's name
        QByteArray input = {}; // standard input
    };
    // Several cases name no port: a wrong command line has to be reported before a port is looked
    // for. A time for --for needs both a number and a unit, so "20" and "m" are refused alike.
    const Case cases[] = {
        {{}, 1, "缺少命令。"},
        {{"show", list, "--bogus"}, 1, "未知选项“bogus”。"}, // Qt's own words, in Chinese too
        {{"transmit", list}, 1, "没有命令 \"transmit\"。"},
        {{"send"}, 1, "命令 send 要 1 个参数, 给了 0 个。"},
        {{"show", list, "--port", port}, 1, "选项 --port 不用于命令 show。"},
        {{"send", list, "--from", "4", "--port", port}, 1, "没有第 4 个节目 (节目表有 3 个节目)。"},
        {{"live", "A", "--speed", "10"},
         1,
         "选项 --speed 的值 \"10\" 不对: 要 0 到 9 之间的整数。"},
        {{"live", "A", "--port", "COM0"}, 1, "选项 --port 的值 \"COM0\" 不对"},
        {{"live", "A", "--for", "20"}, 1, "选项 --for 的值 \"20\" 不对: 要一段时间"},
        {{"insert", "A", "--for", "0m"}, 1, "选项 --for 的值 \"0m\" 不对"},
        {{"live", "A", "--for", "169h"}, 1, "选项 --for 的值 \"169h\" 不对"},
        {{"live", "A", "--for", "m"}, 1, "选项 --for 的值 \"m\" 不对"},
        {{"reset", "--for", "2m"}, 1, "选项 --for 不用于命令 reset。"},
        {{"convert", "-"}, 1, "命令 convert 要用 -o 给出输出文件。"},
        {{"send", dir.filePath("none.qsd")}, 2, "读文件 ["},
        {{"show", notValid}, 2, notValid + ": 不是有效的条屏数据文件!"},
        {{"live", "笑😀", "--port", port},
         2,
         "文字里的字符 \"😀\" (U+1F600) 没有 GBK 编码, 不能发送。"},
        {{"live", "A\tB", "--port", port}, 2, "文字里有控制字符 U+0009, 不能发送。"},
        {{"live", "-", "--port", port}, 2, "文字不是有效的 UTF-8。", "\xff"},
        // A replacement character that was written is a character like any, not a bad byte.
        {{"live", "-", "--port", port},
         2,
         "文字里的字符 \"\xef\xbf\xbd\" (U+FFFD) 没有 GBK 编码, 不能发送。",
         "\xef\xbf\xbd"},
        {{"insert", tooLong, "--port", port}, 2, "文字有 510 字节 (GBK), 最多 509 字节。"},
        {{"live", "", "--port", port}, 2, "没有文字。"},
        {{"send", list, "--port", dir.filePath("ttyNone")}, 3, "不能打开串口! 找不到串口设备"},
        {{"reset", "--port", port, "--screen", "9"}, 4, "通讯出错：条屏没有应答（屏号 9"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.arguments, c.input);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
        // Only the beginning is compared, so a case may leave out the rest of a long message.
        EXPECT_TRUE(r.err.startsWith("barscreen-cli: " + c.said))
            << c.arguments.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // All the cases share one screen, so this single look after the loop covers every refused text
    // above.
    link.line->WithEngine([](ScreenEngine& e) {
        EXPECT_EQ(e.Applied().count(frame::kLivePlay) + e.Applied().count(frame::kInsertPlay), 0u)
            << "a refused text is never sent";
    });
    EXPECT_EQ(Run({"--help"}).status, 0);
    EXPECT_TRUE(Run({"--help"}).out.contains("退出状态"));
    EXPECT_EQ(Run({"--version"}).out, "barscreen-cli 1.22\n");
}

// A screen that has fallen silent fails the send with the port's words, not a hang.
TEST(CliScreen, SilentScreenFailsTheSend) {
    FaultPlan silent;
    // Silent from the very first command on. The plan is handed to ScreenLink as it is made, which
    // is why this test builds its own link instead of using the fixture's.
    silent.silentAfter = 0;
    ScreenLink link(silent);
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    const CliResult r = cli.Run({"send", Write(dir, "list.qsd", OneProgram()), "--port",
                                 QString::fromStdString(link.com1)});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.startsWith("barscreen-cli: 发送节目001失败：条屏没有应答"))
        << r.err.toStdString();
}

TEST_F(Cli, ShowReadsTheListAsAPersonDoes) {
    List list = ThreeWithPowerOn();
    // A character whose two bytes differ in colour, and attributes the editor leaves unset.
    list.programs.push_back(MakeProgram("中A", {2, 1, 1}, 129, 255, 35, 1));
    const QString path = Write(dir, "list.qsd", list);
    const CliResult r = Run({"show", path});
    EXPECT_EQ(r.status, 0);
    // The heading counts four programs without the power-on one. A character whose bytes differ in
    // colour shows both: the pattern {0, 1, 2, 3} gives "营" yellow/green and "业" red/mixed. A mode
    // without a name appears as its number in brackets, speed 255 as "-", a delay of 35 as 3.5
    // seconds and 250 as still.
    EXPECT_EQ(
        QString::fromUtf8(r.out).toStdString(),
        "屏号 0, 屏宽 192 点 (12 字), 4 个节目\n"
        "开机节目 224 直接显示 速度 5 延时 3 秒 | {黄色}欢{红色}迎{黄色}光{红色}临\n"
        "001 左移 速度 5 延时 3 秒 | {绿色}今{红色}日{黄色}特{混色}价{绿色} A{红色}BC\n"
        "002 上移 速度 3 延时 静止 | {红色}Hello, 条屏!\n"
        "003 闪烁 速度 - 延时 5 秒 | {黄色/绿色}营{红色/混色}业{黄色/绿色}时{红色/混色}间{黄色} "
        "{绿色}8{红色}:"
        "{混色}0{黄色}0{绿色}-{红色}2{混色}2{黄色}:{绿色}0{红色}0\n"
        "004 (129) 速度 - 延时 3.5 秒 日期时间 | {红色/绿色}中A\n");

    // The same bytes come in through standard input this time, so both outputs describe the same
    // list.
    const CliResult json = Run({"show", "--json", "-"}, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(doc["width"].toInt(), 192);
    EXPECT_EQ(doc["count"].toInt(), 4);
    EXPECT_EQ(doc["powerOn"].toObject()["number"].toInt(), 224);
    const QJsonObject second = doc["programs"].toArray()[1].toObject();
    EXPECT_EQ(second["text"].toString(), "Hello, 条屏!");
    EXPECT_EQ(second["modeName"].toString(), "上移");
    EXPECT_TRUE(second["still"].toBool());
    EXPECT_EQ(second["delay"].toInt(), 250);
    const QJsonArray runs = doc["programs"].toArray()[0].toObject()["colours"].toArray();
    // The runs are 今, 日, 特, 价, " A" and "BC". Their "first" and "bytes" count GBK bytes, so 日
    // starts at 2 and is 2 long. The size is asserted because the next check reads an element.
    ASSERT_EQ(runs.size(), 6);
    EXPECT_EQ(
        runs[1].toObject(),
        (QJsonObject{{"colour", 2}, {"name", "红色"}, {"first", 2}, {"bytes", 2}, {"text", "日"}}));
    // Where the text output shows (129), the JSON has no name to give.
    EXPECT_TRUE(doc["programs"].toArray()[3].toObject()["modeName"].isNull());
}

// The picture is the renderer's: each row the bar as RenderFirstPage gives it, beside its
// number, at the screen's width and in its colours.
TEST_F(Cli, PreviewDrawsEachProgramAsTheRendererDoes) {
    const List list = ThreeWithPowerOn();
    const QString path = Write(dir, "list.qsd", list);
    const QString png = dir.filePath("list.png");
    ASSERT_EQ(Run({"preview", path, "-o", png, "--dot", "3"}).status, 0);
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());

    DotFont font;
    std::string error;
    ASSERT_TRUE(font.Load(DotFont::kDefaultPath, error)) << error;
    std::vector<PictureRow> rows;
    const auto add = [&](const char* label, const ProgramRecord& program) {
        // One colour for each digit of the label, all yellow.
        const std::vector<std::uint8_t> colours(3, 0);
        rows.push_back(
            {RenderText(font, reinterpret_cast<const std::uint8_t*>(label), colours.data(), 3),
             RenderFirstPage(font, program, list.width)});
    };
    // The order matters: the picture has the power-on program on top and the list's programs below
    // it.
    add("224", *list.powerOn);
    add("001", list.programs[0]);
    add("002", list.programs[1]);
    add("003", list.programs[2]);
    // A PNG may load in another pixel format, and QImage calls images of different formats unequal
    // even when their pixels match.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), DrawRows(rows, 3));

    // Every dot where it belongs, lit in the screen's colour or dark.
    const RowsLayout layout(rows, 3);
    // Two dark pictures would match each other as well, so the lit dots are counted to make sure
    // that something was drawn.
    int lit = 0;
    for (int row = 0; row < 4; ++row)
        for (int y = 0; y < DotImage::kRows; ++y)
            for (int x = 0; x < list.width; ++x) {
                const Dot dot = rows[row].bar.At(x, y);
                const DotRgb rgb = RgbOf(dot);
                // The middle of the dot is sampled, so the check does not depend on how its edge
                // is drawn.
                ASSERT_EQ(picture.pixel(layout.DotCentre(row, x, y)), qRgb(rgb.r, rgb.g, rgb.b))
                    << row << " " << x << " " << y;
                lit += dot != Dot::Off;
            }
    EXPECT_GT(lit, 500);

    // Here "-" sends the PNG to standard output. Program 2 is rows[2], because rows[0] holds the
    // power-on program.
    const CliResult one = Run({"preview", path, "-o", "-", "--program", "2", "--dot", "3"});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_EQ(QImage::fromData(one.out, "PNG").convertToFormat(QImage::Format_RGB32),
              DrawRows({rows[2]}, 3));
    // One past the end of a list of three: a wrong argument, hence status 1.
    EXPECT_EQ(Run({"preview", path, "-o", png, "--program", "4"}).status, 1);
}

// On a terminal the send shows how far it is; --quiet silences it.
TEST_F(Cli, ProgressShowsOnATerminalOnly) {
    const QString list = Write(dir, "list.qsd", ThreeWithPowerOn());
    std::string error;
    std::optional<LineDevice> terminal = OpenPseudoTerminal(error);
    ASSERT_TRUE(terminal) << error;
    // Runs the program with the pseudo-terminal's path and returns what it wrote there.
    const auto shown = [&](const QStringList& arguments) {
        EXPECT_EQ(cli.Run(arguments, {}, QString::fromStdString(terminal->path)).status, 0);
        std::string out;
        char buffer[4096];
        ssize_t n;
        // The program has ended by now, so its output is already waiting. The loop stops as soon
        // as read gives nothing more or an error.
        while ((n = ::read(terminal->fd, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        return QString::fromUtf8(out);
    };
    const QString progress = shown({"send", list, "--port", Com1()});
    // Four, because the power-on program counts along with the three of the list.
    EXPECT_TRUE(progress.contains("4/4 个节目")) << progress.toStdString();
    EXPECT_TRUE(progress.contains("[####################]")) << progress.toStdString();
    // The sequence returns to the start of the line and erases it, so no half-drawn bar stays
    // behind.
    EXPECT_TRUE(progress.endsWith("\r\033[K")) << "the line goes at the end";
    // The first call has read the terminal empty, so whatever turned up here would come from this
    // quiet run.
    EXPECT_EQ(shown({"send", list, "--port", Com1(), "--quiet"}), "");
    CloseLineDevice(*terminal);
}

TEST_F(Cli, ClockSetsTheScreenToTheTimeGivenOrTheHostsOwn) {
    const auto screenClock = [&] {
        return link.line->WithEngine([&](ScreenEngine& e) { return e.ClockAt(link.line->Now()); });
    };
    CliResult r = Run({"clock", "--port", Com1(), "--at", "2027-01-20 08:00:00"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QDateTime clock = screenClock();
    EXPECT_EQ(clock.date(), QDate(2027, 1, 20));
    // The screen's clock runs on after it is set, so a few seconds are allowed for the run and the
    // look.
    EXPECT_LT(clock.time(), QTime(8, 0, 5));

    r = Run({"clock", "--port", Com1()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QDateTime host = QDateTime::currentDateTime();
    clock = screenClock();
    // The host's local date and time are relabelled as UTC so that the two clock faces are
    // compared, not two moments. Otherwise a host at UTC+8 would seem 28800 seconds off.
    EXPECT_LE(std::abs(clock.secsTo(QDateTime(host.date(), host.time(), Qt::UTC))), 3)
        << clock.toString().toStdString();
}

TEST_F(Cli, ClockRefusesATimeThatCannotBeAndSaysWhichScreenFailed) {
    struct Case {
        QStringList arguments;
        int status;
        QString said;
    };
    // The refused times are a day that doesn't exist, an hour past 23, a date without a time and
    // the last second of 1999. The remaining cases have no --at and fail later, at the screen or
    // at the port.
    const Case cases[] = {
        {{"--at", "2026-02-30 08:00:00"}, 1, "选项 --at 的值 \"2026-02-30 08:00:00\" 不对"},
        {{"--at", "2026-03-01 24:00:00"}, 1, "选项 --at 的值 \"2026-03-01 24:00:00\" 不对"},
        {{"--at", "2026-03-01"}, 1, "选项 --at 的值 \"2026-03-01\" 不对"},
        {{"--at", "1999-12-31 23:59:59"}, 1, "选项 --at 的值 \"1999-12-31 23:59:59\" 不对"},
        {{"--screen", "9"}, 4, "设置条屏时钟失败：条屏没有应答（屏号 9"},
        {{"--port", dir.filePath("ttyNone")}, 3, "不能打开串口! 找不到串口设备"},
    };
    for (const Case& c : cases) {
        QStringList arguments = QStringList{"clock"} + c.arguments;
        // A case that names its own port keeps it; the others get the simulated screen's.
        if (!c.arguments.contains("--port"))
            arguments << "--port" << Com1();
        const CliResult r = Run(arguments);
        EXPECT_EQ(r.status, c.status) << arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("barscreen-cli: " + c.said))
            << arguments.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    link.line->WithEngine(
        [](ScreenEngine& e) { EXPECT_EQ(e.Applied().count(frame::kSetClock), 0u); });

    // Every target is tried: the one that answers is set, the one that does not is named.
    const CliResult r =
        Run({"clock", "--to", Com1() + "@9," + Com1(), "--at", "2027-01-20 08:00:00"});
    // One failed target is enough for status 4, even though the other screen was set.
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.startsWith("barscreen-cli: " + Com1() + "@9: 设置条屏时钟失败"))
        << r.err.toStdString();
    link.line->WithEngine([](ScreenEngine& e) { EXPECT_EQ(e.Applied().at(frame::kSetClock), 1); });
}
