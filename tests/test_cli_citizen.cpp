// barscreen-cli as scripts use it: what it writes, where, and what it says when it cannot;
// files, pipes and names it is given; and barscreen and barscreen-sim answering their command
// lines without a display. Each row a case that went wrong once.
#include "cli/CommandTable.h"
#include "cli/Progress.h"
#include "cli/StatusRow.h"
#include "cli/TextColumns.h"
#include "res/Strings.h"
#include "support/CliRun.h"
#include "support/ListFixture.h"
#include "support/ScreenLink.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, the same as one that holds nothing, so callers
// compare the result with bytes they know are not empty.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the full path, ready to pass as an argument. The QFile closes as the function returns,
// so the bytes are on disk before a command reads them. A failed open is recorded but does not end
// the test.
QString Put(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

List OneProgram(const char* text = "ABC") {
    List list;
    list.programs = {MakeProgram(text, {1})};
    return list;
}

// The largest list: 222 programs and a power-on program.
List Largest() {
    // With 222 programs in the vector and the power-on program held apart from it, the list
    // carries 223 in all. The style byte runs 0, 1, 2, 3 and round again, and needs the cast
    // because braces refuse to narrow an int.
    List list;
    for (int k = 0; k < 222; ++k)
        list.programs.push_back(MakeProgram("节目", {static_cast<std::uint8_t>(k % 4)}));
    list.powerOn = MakeProgram("欢迎", {2});
    return list;
}

// One row: a command line and what must come of it. The fields are filled by position, so a row
// that sets outputFile must write {} for input first, as the /dev/full rows do.
struct Case {
    const char* what;
    QStringList arguments; // with "bash" first: a shell line, $0 the program, $1... the rest
    int status;
    // An empty string is contained in any text, so a row that leaves this empty checks the exit
    // status alone.
    QString said; // standard error holds it
    QByteArray input = {};
    QString outputFile = {}; // standard output goes there
};

// GoogleTest builds a new fixture for each test, so the folder, the runner and changes to its
// environment do not carry from one test to the next; the rows of one test do share them.
class CliCitizen : public ::testing::Test {
protected:
    CliResult Run(const Case& c) const {
        // value(0) gives an empty string for an empty list, where operator[] would be out of
        // range.
        if (c.arguments.value(0) == QLatin1String("bash")) {
            CliRunner shell(QStringLiteral("bash"));
            // The shell passes its environment on to the program, so a row run through bash sees
            // the same settings as one run directly.
            shell.env = cli.env;
            // After -c and the shell line, bash takes the next argument as $0. Element 0 is "bash"
            // and element 1 the line, so mid(2) starts at what the line calls $1.
            return shell.Run(QStringList{"-c", c.arguments[1], BARSCREEN_CLI} + c.arguments.mid(2),
                             c.input, {}, c.outputFile);
        }
        return cli.Run(c.arguments, c.input, {}, c.outputFile);
    }
    // Both checks are EXPECT, so one failing row does not hide the rows after it; each failure
    // prints the row's name and what the program wrote to standard error.
    void Check(const Case& c) const {
        const CliResult r = Run(c);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << c.what << ": " << r.err.toStdString();
    }

    CliRunner cli{BARSCREEN_CLI};
    QTemporaryDir dir;
};

} // namespace

TEST_F(CliCitizen, FilesAreWrittenOnlyWhereTheyMayBeAndEveryWriteIsChecked) {
    const QString list = Write(dir, "list.qsd", OneProgram());
    // Taken before the rows run, since the first of them names the list as its own output and must
    // leave it as it was.
    const QByteArray listBytes = Contents(list);
    const QString text = Put(dir, "news.txt", "甲乙\nABC\n");
    // Bytes that are no picture: still there after the refusals, and gone once --force is given.
    const QString png = Put(dir, "old.png", "keep me");
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each row is a refusal with status 2. A write to /dev/full fails for want of space, so a
    // program that did not check its writes, or the last flush, would end with 0 there. The GBK
    // name is made by printf inside the shell because its bytes are not valid UTF-8 and a QString
    // argument would not carry them as they are; the message must write each of them as \x and two
    // digits.
    const Case cases[] = {
        {"preview onto its own list", {"preview", list, "-o", list}, 2, "就是输入文件"},
        {"preview over a file", {"preview", list, "-o", png}, 2, "已存在"},
        {"preview into a folder", {"preview", list, "-o", folder, "--force"}, 2, "不是普通文件"},
        {"convert into a folder", {"convert", text, "-o", folder}, 2, "不是普通文件"},
        {"convert into a folder that is not there",
         {"convert", text, "-o", dir.filePath("none/out.qsd")},
         2,
         "] 失败! "}, // the system's reason follows, in the locale's words
        {"show to a full disk", {"show", list}, 2, "写标准输出失败", {}, "/dev/full"},
        {"help to a full disk", {"--help"}, 2, "写标准输出失败", {}, "/dev/full"},
        {"preview to a full disk",
         {"preview", list, "-o", "-"},
         2,
         "写标准输出失败",
         {},
         "/dev/full"},
        {"convert to a full disk",
         {"convert", text, "-o", "-"},
         2,
         "写标准输出失败",
         {},
         "/dev/full"},
        {"a GBK name",
         {"bash", R"("$0" convert "$1" -o "$2/$(printf '\xca\xe4\xb3\xf6').qsd")", text,
          dir.path()},
         2,
         "参数 \"" + dir.path() + "/\\xca\\xe4\\xb3\\xf6.qsd\" 不是有效的 UTF-8"},
    };
    for (const Case& c : cases)
        Check(c);
    EXPECT_EQ(Contents(list), listBytes);
    EXPECT_EQ(Contents(png), "keep me");
    // The three are list.qsd, news.txt and old.png; QDir::Files does not count the folder. A
    // fourth would be an output that a refused command left behind, such as the GBK name written
    // with its bytes replaced.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "no file under another name";

    // The same command that was refused above, so --force is the only difference.
    EXPECT_EQ(cli.Run({"preview", list, "-o", png, "--force"}).status, 0);
    EXPECT_TRUE(Contents(png).startsWith("\x89PNG"));
    const CliResult converted = cli.Run({"convert", text, "-o", "-"});
    EXPECT_EQ(converted.status, 0) << converted.err.toStdString();
    // Standard output must begin with the data file's own header; a notice printed there first
    // would spoil the file for the next program in a pipe.
    EXPECT_TRUE(converted.out.startsWith("Wendrell V1.0")) << "the data file on standard output";
}

TEST_F(CliCitizen, InputsAreReadAsScriptsGiveThemOrRefusedWithTheReason) {
    const QString list = Write(dir, "list.qsd", OneProgram());
    const QString bare = Write(dir, "bare.qsd", OneProgram());
    const QString fifo = dir.filePath("fifo");
    // Nobody opens this FIFO for writing. A plain blocking open for reading would wait on it
    // without end, so its rows also show that the program comes back.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The name is 304 bytes, over the 255 that common file systems allow, so the file is never
    // created; only the path is passed.
    const QString deep = dir.filePath(QString(300, 'd') + ".txt");
    const QByteArray largest = Contents(Write(dir, "largest.qsd", Largest()));
    // A single glyph line, while the program's text is ABC. The row expects status 0, so a font
    // that lacks characters of the text must still do.
    const QByteArray font = "0041:0000000018242442427E424242420000\n";
    // Never created. Commands given this path get as far as looking for the device and stop there.
    const QString noDevice = dir.filePath("ttyNone");
    const QString broker = "mqtt://127.0.0.1:1"; // nothing listens there
    // The status shows how far a command got: 2 when the input is refused, 3 when the input was
    // taken and the device or broker could not be reached. So the largest list and the CRLF text
    // pass by ending in 3, while the folder, the FIFO and the overlong text must be refused with 2
    // although their broker or device is missing too. The row fed by yes can end only if convert
    // stops reading by itself.
    const Case cases[] = {
        {"a missing list", {"show", dir.filePath("none.qsd")}, 2, "No such file or directory"},
        {"a folder", {"show", dir.path()}, 2, "Is a directory"},
        {"a device", {"show", "/dev/null"}, 2, "不是普通文件"},
        {"a FIFO with no writer", {"show", fifo}, 2, "不是有效的条屏数据文件"},
        {"publish of a folder",
         {"publish", dir.path(), "--broker", broker, "--to", "a/b"},
         2,
         "Is a directory"},
        {"publish of a FIFO",
         {"publish", fifo, "--broker", broker, "--to", "a/b"},
         2,
         "不是有效的条屏数据文件"},
        {"process substitution", {"bash", R"("$0" show <(cat "$1"))", list}, 0, ""},
        {"convert of a pipe",
         {"bash", R"(printf 'x\ny\n' | "$0" convert - -o "$1")", dir.filePath("piped.qsd")},
         0,
         ""},
        {"standard input without end",
         {"bash", R"(yes y | "$0" convert - -o "$1")", dir.filePath("yes.qsd")},
         0,
         ""},
        {"targets on standard input", {"send", list, "--to-file", "-"}, 4, "", noDevice.toUtf8()},
        {"the font on standard input", {"preview", list, "-o", "-", "--font", "-"}, 0, "", font},
        {"the largest list on standard input",
         {"publish", "-", "--broker", broker, "--to", "a/b"},
         3,
         "连接服务器",
         largest},
        {"a text far too long",
         {"live", "-", "--port", noDevice},
         2,
         "文字超过 65536 字节",
         QByteArray(100000, 'x')},
        {"a CRLF line end", {"live", "-", "--port", noDevice}, 3, "找不到串口设备", "x\r\n"},
        {"an input path too long",
         {"convert", deep, "-o", dir.filePath("out.qsd")},
         2,
         "路径 [" + deep + "] 太长"},
    };
    for (const Case& c : cases)
        Check(c);
    // The endless input was cut at 222 programs, the most a list takes. The rest are convert's
    // defaults: screen 0, and 8 characters of 16 dots making 128.
    EXPECT_EQ(cli.Run({"show", dir.filePath("yes.qsd")}).out.split('\n').first(),
              "屏号 0, 屏宽 128 点 (8 字), 222 个节目");
    EXPECT_TRUE(QFile::exists(bare));
}

TEST_F(CliCitizen, WrongValuesAreSaidAsWrongValues) {
    const QString list = Write(dir, "list.qsd", OneProgram());
    const QString noDevice = dir.filePath("ttyNone");
    // Status 1 is a wrong command line, 3 a port that would not open. Several rows pair a bad
    // value with a device that does not exist: they must end in 1, so values are checked before
    // the port is tried. 224 is a proper number, refused only because this list has no power-on
    // program. The three dead-server rows hold live, insert and reset to the same status and
    // words.
    const Case cases[] = {
        {"COM9", {"live", "A", "--port", "COM9"}, 1, "选项 --port 的值 \"COM9\" 不对"},
        {"port 9", {"reset", "--port", "9"}, 1, "选项 --port 的值 \"9\" 不对"},
        {"COM65535", {"send", list, "--port", "COM65535"}, 1, "不对"},
        {"a device path that names nothing",
         {"send", list, "--port", noDevice},
         3,
         "不能打开串口! 找不到串口设备 " + noDevice + "。"},
        {"--from x",
         {"send", list, "--from", "x", "--port", noDevice},
         1,
         "选项 --from 的值 \"x\" 不对: 要整数。"},
        {"--program x",
         {"preview", list, "-o", "-", "--program", "x"},
         1,
         "选项 --program 的值 \"x\" 不对: 要整数。"},
        {"--from 224 without a power-on program",
         {"send", list, "--from", "224", "--port", noDevice},
         1,
         "没有第 224 个节目"},
        {"publish without --to",
         {"publish", list, "--broker", "mqtt://127.0.0.1:1"},
         1,
         "缺少选项 --to"},
        {"live to a dead device server",
         {"live", "A", "--port", "tcp://127.0.0.1:1"},
         3,
         "不能打开串口!"},
        {"insert to a dead device server",
         {"insert", "A", "--port", "tcp://127.0.0.1:1"},
         3,
         "不能打开串口!"},
        {"reset of a dead device server",
         {"reset", "--port", "tcp://127.0.0.1:1"},
         3,
         "不能打开串口!"},
        {"the font and the list both on standard input",
         {"preview", "-", "-o", "-", "--font", "-"},
         1,
         "只有一个标准输入"},
    };
    for (const Case& c : cases)
        Check(c);
    // A sender reads the window's settings; it does not make them.
    EXPECT_FALSE(QFile::exists(cli.home.filePath("Korvo/Wendrell.conf")));
    // Set only after the rows, which ran without it. No --port is given below, so status 3 shows
    // that send took COM1 from the default settings and then found no device behind it.
    cli.env.insert("BARSCREEN_COM1", noDevice); // the settings' port, COM1, is read
    EXPECT_EQ(cli.Run({"send", list}).status, 3);
    // Checked again because this send, unlike the rows, had to consult the settings for its port.
    EXPECT_FALSE(QFile::exists(cli.home.filePath("Korvo/Wendrell.conf")));
}

// What the conversion leaves out or changes is told, and the file is written all the same, as
// the dialog writes it.
TEST_F(CliCitizen, ConvertTellsWhatItLeftOutOrChanged) {
    const QString replaced =
        Put(dir, "replaced.txt", "ok\ncaf\xc3\xa9 \xe2\x98\x83 中文\nfine\n\xf0\x9f\x98\x80 x\n");
    // enough gets the numbers 1 to 222, a line each, and many gets 223 to 300. Joined they are 300
    // programs, 78 over the limit; enough alone is exactly at it.
    QByteArray many, enough;
    for (int k = 1; k <= 300; ++k)
        (k <= 222 ? enough : many) += QByteArray::number(k) + "\n";
    const QString out = dir.filePath("out.qsd");
    // Each input runs twice: without --strict it ends in 0 with a note, with --strict in 2. The
    // first two rows write the same file, hence --force; the strict rows have names of their own
    // so that a file left behind can be seen.
    const Case cases[] = {
        {"characters without GBK",
         {"convert", replaced, "-o", out, "--force"},
         0,
         "注意: 第 2, 4 行有没有 GBK 编码的字符"},
        {"more than 222 programs",
         {"convert", "-", "-o", out, "--force"},
         0,
         "注意: 文本超过 222 个节目, 只转换了前 222 个。",
         enough + many},
        {"strict: characters without GBK",
         {"convert", replaced, "-o", dir.filePath("strict1.qsd"), "--strict"},
         2,
         "--strict"},
        {"strict: more than 222 programs",
         {"convert", "-", "-o", dir.filePath("strict2.qsd"), "--strict"},
         2,
         "--strict",
         enough + many},
    };
    for (const Case& c : cases)
        Check(c);
    // The boundary itself: 222 lines lose nothing, so there must be no note at all. This also
    // leaves in out the bytes that the strict run is compared with below.
    const CliResult exact = cli.Run({"convert", "-", "-o", out, "--force"}, enough);
    EXPECT_EQ(exact.status, 0);
    EXPECT_TRUE(exact.err.isEmpty()) << "222 programs are all there: " << exact.err.toStdString();
    // A strict refusal leaves no file, not even a shortened one.
    EXPECT_FALSE(QFile::exists(dir.filePath("strict1.qsd")));
    EXPECT_FALSE(QFile::exists(dir.filePath("strict2.qsd")));
    EXPECT_EQ(
        cli.Run({"convert", "-", "-o", dir.filePath("strict3.qsd"), "--strict"}, enough).status, 0);
    // With nothing to complain of, --strict must not change a byte.
    EXPECT_EQ(Contents(dir.filePath("strict3.qsd")), Contents(out));

    // --encoding: the same bytes taken as the user says, whatever they look like.
    const QString gbkText = Put(dir, "gbk.txt", "\xd6\xd0\xce\xc4\n"); // 中文 in GBK
    const QString utf8Text = Put(dir, "utf8.txt", "caf\xc3\xa9\n");    // café in UTF-8
    const struct {
        QString text;
        const char* encoding;
        const char* shown;
    } encodings[] = {
        {gbkText, "auto", "中文"},  {gbkText, "gbk", "中文"},    {gbkText, "utf-8", "????"},
        {utf8Text, "auto", "café"}, {utf8Text, "utf-8", "café"}, {utf8Text, "gbk", "caf茅"},
    };
    for (const auto& e : encodings) {
        const CliResult made = cli.Run({"convert", e.text, "-o", "-", "--encoding", e.encoding});
        // ASSERT, since without a converted list the show below would have nothing to read.
        ASSERT_EQ(made.status, 0) << e.encoding << ": " << made.err.toStdString();
        const QString shown = QString::fromUtf8(cli.Run({"show", "-"}, made.out).out);
        // Only the end is compared, because show prints other things before the text; trimmed()
        // takes off the last newline.
        EXPECT_TRUE(shown.trimmed().endsWith(QString::fromUtf8(e.shown)))
            << e.encoding << ": " << shown.toStdString();
    }
    // An encoding name that is not known is a wrong command line, status 1, not a failed
    // conversion.
    EXPECT_EQ(cli.Run({"convert", utf8Text, "-o", "-", "--encoding", "latin1"}).status, 1);
}

// A program's text may hold control bytes; shown, they are written out, never sent to the
// terminal.
TEST_F(CliCitizen, ShowWritesControlBytesOut) {
    // ESC [2J clears a terminal's screen and 07 rings its bell, so printed raw this text would act
    // on the terminal.
    const QString list = Write(dir, "list.qsd", OneProgram("A\x1b[2JB\x07"));
    const CliResult r = cli.Run({"show", list});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains('\x1b')) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains('\x07')) << r.out.toStdString();
    // Only the control bytes are escaped: the "[2J" after ESC is harmless by itself and stays
    // readable.
    EXPECT_TRUE(r.out.contains("A\\x1B[2JB\\x07")) << r.out.toStdString();
    EXPECT_TRUE(cli.Run({"show", "--json", list}).out.contains("\\u001b[2JB\\u0007"));
}

// The progress line fits any terminal: a wrapped line would not be redrawn in place.
TEST(CliProgress, TheLineFitsTheTerminal) {
    for (const int columns : {100, 52, 40, 30, 20, 8}) {
        const QString line = ProgressText(65000, 3, 7, 123456, columns);
        // Measured in terminal columns, not characters, since a Chinese character takes two.
        EXPECT_LE(columns::Width(line), columns) << columns << ": " << line.toStdString();
        // Of the widths tried only 8 is under 20, and there the count may be dropped; from 20 up
        // it must survive whatever else is cut.
        EXPECT_TRUE(line.contains("3/7") || columns < 20) << line.toStdString();
    }
    // All 7 of 7 done fills the bar to its last place.
    EXPECT_TRUE(ProgressText(0, 7, 7, 0, 100).startsWith("[####################] 7/7"));
}

TEST(OtherPrograms, AnswerTheirCommandLineWithoutADisplay) {
    // An empty out checks nothing about standard output; the --bogus rows use it, as they are
    // judged by their status.
    const struct {
        const char* program;
        QStringList arguments;
        int status;
        QString out; // standard output begins with it
    } cases[] = {
        {BARSCREEN_APP, {"--help"}, 0, "用法"},
        {BARSCREEN_APP, {"--version"}, 0, "barscreen 1.22"},
        {BARSCREEN_APP, {"--bogus"}, 1, ""},
        {BARSCREEN_SIM, {"--help"}, 0, "Usage"},
        {BARSCREEN_SIM, {"--version"}, 0, "barscreen-sim 1.22\n"},
        {BARSCREEN_SIM, {"--bogus"}, 1, ""},
    };
    for (const auto& c : cases) {
        const CliRunner runner(c.program); // no DISPLAY, no QT_QPA_PLATFORM
        const CliResult r = runner.Run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.program << " " << c.arguments.join(' ').toStdString()
                                      << ": " << r.err.toStdString();
        EXPECT_TRUE(c.out.isEmpty() || QString::fromUtf8(r.out).startsWith(c.out))
            << c.program << " " << c.arguments.join(' ').toStdString() << ": "
            << r.out.toStdString();
        // Qt names the display when it cannot connect to one, so the word here would mean the
        // program started its window system before answering.
        EXPECT_FALSE(r.err.contains("display")) << r.err.toStdString();
    }
}

namespace {

// What bash's completion of barscreen-cli offers for `words`, the last the one completed.
QStringList Offered(const QStringList& words) {
    QProcess bash;
    // The completion file is $0 and the words are "$@". Bash would set COMP_WORDS and COMP_CWORD
    // itself on a Tab; here the script does. For the words barscreen-cli and "", $# is 2, so
    // COMP_CWORD is 1, the index of the last word. The function leaves its answers in COMPREPLY,
    // printed one to a line.
    const QString script =
        QStringLiteral("source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                       "_barscreen_cli; printf '%s\\n' \"${COMPREPLY[@]}\"");
    bash.start("bash",
               QStringList{"-c", script, BARSCREEN_COMPLETIONS "/bash/barscreen-cli"} + words);
    bash.waitForFinished();
    QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split('\n');
    // With nothing offered printf still prints one empty line, and split leaves an empty piece
    // after the last newline; both go here, so no offers gives an empty list.
    offered.removeAll(QString());
    // Sorted so that the order of the offers does not matter; what they are compared with must be
    // sorted too.
    offered.sort();
    return offered;
}

} // namespace

// The completions are made from the command table: each command offers the options it takes
// and only those, the commands are offered where a command goes, a value where one goes.
TEST(CliCompletion, BashOffersWhatTheTableTakes) {
    QStringList commands;
    for (const command_table::Command& c : command_table::Commands()) {
        commands << c.name;
        // Built from the table alone, as long names only: one-letter names are skipped because the
        // word being completed is "--".
        QStringList expected;
        for (const command_table::Option& o : command_table::Options())
            if (command_table::Takes(c, o))
                for (const QString& name : o.names)
                    if (name.size() > 1)
                        expected << "--" + name;
        expected.sort();
        // "x" stands where the command's argument goes, so the options must be offered after an
        // argument as well.
        EXPECT_EQ(Offered({"barscreen-cli", c.name, "x", "--"}), expected) << c.name;
    }
    commands.sort();
    EXPECT_EQ(Offered({"barscreen-cli", ""}), commands);
    // COM1 is the value of --port, not the command, so the word after it is still completed as
    // one.
    EXPECT_EQ(Offered({"barscreen-cli", "--port", "COM1", "pre"}), QStringList{"preview"});
    EXPECT_EQ(Offered({"barscreen-cli", "live", "A", "--colour", "r"}), QStringList{"red"});
    // --from takes a number, for which there is nothing to offer; the commands or options must not
    // appear in its place.
    EXPECT_EQ(Offered({"barscreen-cli", "send", "--from", ""}), QStringList{});
    // The value is a path, completed from the file system: /etc is what /et leads to.
    EXPECT_EQ(Offered({"barscreen-cli", "status", "--credentials", "/et"}), QStringList{"/etc"});
}

// zsh's are made from the same table: they parse, and name every option.
TEST(CliCompletion, ZshNamesEveryOption) {
    for (const char* name : {"_barscreen-cli", "_barscreen-sim"}) {
        const QString path = QStringLiteral(BARSCREEN_COMPLETIONS "/zsh/") + name;
        // -n makes zsh parse the file without running it. execute() gives a negative number when
        // zsh cannot be started, so a machine without zsh fails here.
        EXPECT_EQ(QProcess::execute("zsh", {"-n", path}), 0) << name;
    }
    const QByteArray zsh = Contents(BARSCREEN_COMPLETIONS "/zsh/_barscreen-cli");
    for (const command_table::Option& o : command_table::Options())
        for (const QString& n : o.names) {
            // For the name port the entry is "--port[". The bracket opens the description and so
            // ends the name: a longer option that begins the same does not match.
            const QByteArray entry = ((n.size() > 1 ? "--" : "-") + n + "[").toUtf8();
            // In a zsh specification the option follows either the opening quote or the closing
            // parenthesis of the list of options it excludes.
            EXPECT_TRUE(zsh.contains("'" + entry) || zsh.contains(")" + entry)) << n.toStdString();
        }
}

// The status table's columns line up under its heading whatever the script of the names:
// a Chinese character takes two columns.
TEST(CliStatus, TheTableLinesUpWithChineseNames) {
    // time and clock differ only in the hour, T16 and T08, so each can be found in the row and not
    // be taken for the other.
    ScreenStatus status;
    status.online = true;
    status.digest = "0123456789abcdef";
    status.command = "list";
    status.result = ScreenStatus::kDone;
    status.time = "2026-12-19T16:00:00Z";
    status.clock = "2026-12-19T08:00:00Z";
    const QString heading = QString::fromUtf8(str::kFleetStatusHeader);
    // The column where a text starts is the width of all that stands before its first occurrence.
    // If it is missing, indexOf gives -1 and left(-1) the whole line, so the result is the line's
    // full width.
    const auto at = [](const QString& line, const QString& text) {
        return columns::Width(line.left(line.indexOf(text)));
    };
    // The names are 12, 11 and 13 columns wide but 12, 6 and 7 characters long, so padding by
    // character count would shift the Chinese rows.
    for (const char* name : {"shop1/window", "一号店/橱窗", "商店/大厅入口"}) {
        const QString row = StatusRow(QString::fromUtf8(name), status);
        EXPECT_EQ(at(row, "是"), at(heading, "在线")) << row.toStdString();
        // The digest is cut to 12 of its 16 digits; the space in the searched text shows that it
        // ends there.
        EXPECT_EQ(at(row, "0123456789ab "), at(heading, "节目表")) << row.toStdString();
        EXPECT_EQ(at(row, "list"), at(heading, "命令")) << row.toStdString();
        EXPECT_EQ(at(row, "2026-12-19T16"), at(heading, "时间")) << row.toStdString();
        EXPECT_EQ(at(row, "2026-12-19T08"), at(heading, "校时")) << row.toStdString();
        EXPECT_EQ(at(row, "完成"), at(heading, "结果")) << row.toStdString();
    }
    // A screen that refuses its clock says so in the clock's column.
    status.clockRefused = true;
    // status.clock still holds a time, so the refusal must take its place, and the result must
    // stay under its heading beside the different text.
    const QString refused = StatusRow("shop1/window", status);
    EXPECT_EQ(at(refused, QString::fromUtf8(str::kFleetClockRefused)), at(heading, "校时"));
    EXPECT_EQ(at(refused, "完成"), at(heading, "结果")) << refused.toStdString();
}
