/*
 * Exercises the settings store at three levels: the registry-like CRegSettings with its fixed-size
 * fields, the SettingsFile beneath it, and the text format that SettingsDocument parses and
 * writes. Tests that touch the disk use a temporary configuration folder, write a file as a user
 * might, go through open, get, set and close, and then compare the bytes left on disk. Open takes
 * a snapshot, setters change only memory, and Close merges the changes into the file as it is at
 * that moment. The format tests at the end need no file and work on single lines or a whole
 * document in memory.
 */
#include "platform/RegSettings.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsFormat.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// Takes an explicit size because the data may hold zero bytes. One more than the visible length
// also takes in the literal's own final zero: "/dev/ttyUSB0" has 12 characters, and size 13 gives
// the text with its terminator.
QByteArray Bytes(const char* text, qsizetype size) {
    return QByteArray(text, size);
}
// Builds the stored form of a fixed-size field: the text, then zeros up to size. A size below the
// text length would cut the text.
QByteArray Padded(QByteArray text, qsizetype size) {
    text.resize(size, '\0');
    return text;
}

// Points the configuration folder at a fresh temporary folder for each test.
class SettingsTest : public ::testing::Test {
protected:
    // Both variables are saved because some tests change HOME as well. The settings subfolder is
    // not created here, so a test starts without a settings file unless it writes one.
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        m_savedXdg = qgetenv("XDG_CONFIG_HOME");
        m_savedHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", m_savedXdg);
        qputenv("HOME", m_savedHome);
    }

    QString FilePath() const { return m_home.path() + "/Korvo/Wendrell.conf"; }
    // Replaces the whole file. The QFile closes at the end of the function, so the bytes are on
    // disk before the code under test opens the file.
    void WriteFile(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(m_home.path() + "/Korvo"));
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Gives empty bytes for a file that can't be opened, the same as for an empty file. Tests that
    // must tell the two apart also ask QFile::exists.
    QByteArray ReadFile() const {
        QFile file(FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    QByteArray m_savedXdg, m_savedHome;
};

// What the main window reads at start-up, from a settings file as given.
struct StartupRead {
    std::string workPath;
    // Only 16 bits wide, so the number read is cut to its low half: 70000 becomes 70000 - 65536 =
    // 4464, and -1 becomes 65535.
    std::uint16_t commPort;
};

StartupRead ReadAtStartup() {
    CRegSettings reg;
    reg.Open("Wendrell");
    // The default sits in the buffer beforehand, because GetString leaves the buffer alone when
    // there is no usable value. The results of Open and GetString can therefore be ignored here.
    char workPath[256] = "/home/default";
    reg.GetString("WorkPath", workPath);
    const auto commPort = std::uint16_t(reg.GetUInt("CommPort", 1));
    reg.Close();
    return {workPath, commPort};
}

TEST_F(SettingsTest, ReadsEachFileTheWayTheTableSays) {
    const QByteArray binary = Bytes("\x00\xFF\n\x7F\x80\"\\=\x01\r\n\x00", 13) +
                              QByteArray(300, '\xA5') + "WorkPath\x00=";
    // The expectations rest on two field sizes, 256 bytes for WorkPath and 20 for CommPort. Data
    // larger than its field is refused whole and the default stays, as with sizes 257 and 25. Data
    // that fills the field without a zero is accepted, but text keeps only 255 characters to leave
    // room for the terminator. A line without a size gets one zero added, so 20 digits written by
    // hand make 21 bytes and are refused, while the same digits with size 20 fit.
    struct Case {
        const char* what;
        QByteArray file;
        std::string workPath;
        std::uint16_t commPort;
    } cases[] = {
        {"empty file", "", "/home/default", 1},
        {"garbage text", "WorkPath /srv\nCommPort: 3\n== \"\"\n", "/home/default", 1},
        {"binary", binary, "/home/default", 1},
        {"truncated last line", "WorkPath = \"/srv/x\" size 256\nCommPort = \"3", "/srv/x", 1},
        {"value missing", "Com1 = \"/dev/ttyUSB0\"\n", "/home/default", 1},
        {"WorkPath of 300 bytes", "WorkPath = \"/srv/x\" size 300\n", "/home/default", 1},
        {"WorkPath of 257 bytes", "WorkPath = \"/srv/x\" size 257\n", "/home/default", 1},
        {"WorkPath of 256 bytes", "WorkPath = \"/srv/x\" size 256\n", "/srv/x", 1},
        {"256 bytes without zero: 255 kept",
         "WorkPath = \"" + QByteArray(256, 'a') + "\" size 256\n", std::string(255, 'a'), 1},
        {"text ends at the first zero", "WorkPath = \"/a\\x00/b\"\n", "/a", 1},
        {"hand-written, short data", "WorkPath = \"/srv\"\nCommPort = \"4\"\n", "/srv", 4},
        {"CommPort 3", "CommPort = \"3\" size 20\n", "/home/default", 3},
        {"CommPort x12", "CommPort = \"x12\" size 20\n", "/home/default", 0},
        {"CommPort blanks 12abc", "CommPort = \"  12abc\" size 20\n", "/home/default", 12},
        {"CommPort -1", "CommPort = \"-1\" size 20\n", "/home/default", 65535},
        {"CommPort 70000", "CommPort = \"70000\" size 20\n", "/home/default", 4464},
        {"CommPort of 25 bytes", "CommPort = \"3\" size 25\n", "/home/default", 1},
        {"20 digits by hand: with its zero too long", "CommPort = \"99999999999999999999\"\n",
         "/home/default", 1},
        {"CommPort of 20 digits, no zero", "CommPort = \"99999999999999999999\" size 20\n",
         "/home/default", 0xFFFF},
        {"CommPort far below int", "CommPort = \"-9999999999\" size 20\n", "/home/default", 0},
        {"digits end at the end of data", "CommPort = \"12\" size 2\n", "/home/default", 12},
        {"damaged line hides only its value",
         "CommPort = \"3\" size 20\nWorkPath = \"/srv\\q\" size 256\n", "/home/default", 3},
        {"last line of a name counts, any case",
         "commport = \"3\"\nCOMMPORT = \"5\"\nworkpath = \"/w\"\n", "/w", 5},
        {"a longer name is another value", "WorkPathX = \"/tmp\"\n", "/home/default", 1},
        {"a byte order mark only before the first line",
         "CommPort = \"3\"\n\xEF\xBB\xBFWorkPath = \"/srv\"\n", "/home/default", 3},
    };
    // A CommPort that is present but not a number gives 0, not the default: "x12" reads as 0 and "
    // 12abc" as 12. Numbers beyond int stop at its limits before the cut to 16 bits, so twenty
    // nines give 0xFFFF and -9999999999 gives 0. A line that can't be parsed loses only its own
    // value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.file);
        const StartupRead read = ReadAtStartup();
        EXPECT_EQ(read.workPath, c.workPath);
        EXPECT_EQ(read.commPort, c.commPort);
    }
}

TEST_F(SettingsTest, FirstOpenCreatesTheFileAndGivesTheDefaults) {
    // Guards the test's premise: with a file already there, the last checks would prove nothing
    // about creation.
    ASSERT_FALSE(QFile::exists(FilePath()));
    const StartupRead read = ReadAtStartup();
    EXPECT_EQ(read.workPath, "/home/default");
    EXPECT_EQ(read.commPort, 1);
    EXPECT_TRUE(QFile::exists(FilePath()));
    // The new file explains itself and holds no value.
    EXPECT_TRUE(ReadFile().startsWith("# "));
    EXPECT_TRUE(SettingsDocument::Parse(ReadFile()).Values().isEmpty());
}

TEST_F(SettingsTest, StoreThatCannotBeOpenedGivesDefaultsAndTakesNoWrites) {
    // A relative XDG_CONFIG_HOME doesn't count as a folder, so with HOME empty the first case has
    // no place to go. The other two have a path, but something of the wrong kind stands on it.
    struct Case {
        const char* what;
        QByteArray xdg, home;
    } cases[] = {
        {"no usable HOME nor XDG_CONFIG_HOME", "relative/dir", ""},
        {"configuration folder is a file", QFile::encodeName(m_home.path() + "/file"), ""},
        {"settings file is a folder", QFile::encodeName(m_home.path()), ""},
    };
    QFile plain(m_home.path() + "/file");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Puts a folder where the settings file belongs, which the third case needs.
    ASSERT_TRUE(QDir().mkpath(FilePath()));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("XDG_CONFIG_HOME", c.xdg);
        qputenv("HOME", c.home);
        CRegSettings reg;
        EXPECT_EQ(reg.Open("Wendrell"), SettingsResult::CannotOpen);
        EXPECT_EQ(reg.m_bOpen, 0);
        // The file object refuses the write by itself, so the rule doesn't depend on the checks in
        // CRegSettings.
        EXPECT_EQ(reg.m_hKey.Write("CommPort", {}), SettingsResult::NotOpen);
        const char work[256] = "/srv/new";
        EXPECT_EQ(reg.SetString("WorkPath", work), SettingsResult::NotOpen);
        EXPECT_EQ(reg.SetUInt("CommPort", 7), SettingsResult::NotOpen);
        // On a store that isn't open, GetUInt returns the default passed in, and GetString below
        // leaves the caller's text in place.
        EXPECT_EQ(reg.GetUInt("CommPort", 1), 1u);
        char field[256] = "/home/default";
        reg.GetString("WorkPath", field);
        EXPECT_STREQ(field, "/home/default");
    }
    // Had the relative path been used, it would have been created below the working directory.
    EXPECT_FALSE(QFile::exists("relative/dir"));
}

TEST_F(SettingsTest, KeyNameMustBeAPlainFileName) {
    // The key becomes the file's base name, so separators and dot names are refused with an empty
    // path; otherwise "../Wendrell" would lead out of the settings folder.
    for (const char* key : {"", ".", "..", "../Wendrell", "a\\b"})
        EXPECT_EQ(SettingsFile::PathFor(key), QString()) << key;
    EXPECT_EQ(SettingsFile::PathFor("Wendrell"), FilePath());
    // An empty XDG_CONFIG_HOME counts as unset, and the path then falls back to .config below
    // HOME.
    qputenv("XDG_CONFIG_HOME", "");
    qputenv("HOME", "/home/ann");
    EXPECT_EQ(SettingsFile::PathFor("Wendrell"), "/home/ann/.config/Korvo/Wendrell.conf");
}

TEST_F(SettingsTest, WritesHaveFixedSizesAndReadBack) {
    CRegSettings reg;
    ASSERT_EQ(reg.Open("Wendrell"), SettingsResult::Ok);
    EXPECT_EQ(reg.m_bOpen, 1);
    char work[256] = "/srv/\xE7\x94\xB2 data"; // a UTF-8 folder name
    // SetString copies up to the first zero and fills the rest with zeros, so this byte must not
    // show up in the value read below.
    work[200] = 'x';                           // bytes after the text are not stored
    EXPECT_EQ(reg.SetString("WorkPath", work), SettingsResult::Ok);
    EXPECT_EQ(reg.SetUInt("CommPort", 4294967295u), SettingsResult::Ok);

    // Reads before Close, so a pending write is already visible through the same open key. The 256
    // and 20 bytes are the full field sizes, whatever the length of the text.
    EXPECT_EQ(reg.m_hKey.Read("WorkPath"),
              (SettingsValue{SettingsType::Sz, Padded("/srv/\xE7\x94\xB2 data", 256)}));
    EXPECT_EQ(reg.m_hKey.Read("CommPort"),
              (SettingsValue{SettingsType::Sz, Padded("4294967295", 20)}));

    char back[256] = "old";
    EXPECT_EQ(reg.GetString("WorkPath", back), SettingsResult::Ok);
    EXPECT_STREQ(back, "/srv/\xE7\x94\xB2 data");
    // 4294967295 is beyond int: it reads as INT_MAX, whose low 16 bits are 0xFFFF.
    EXPECT_EQ(reg.GetUInt("CommPort", 1), 2147483647u);

    // A field without any zero stores all 256 bytes.
    char full[256];
    std::fill(std::begin(full), std::end(full), 'f');
    reg.SetString("LastFile", full);
    EXPECT_EQ(reg.m_hKey.Value("LastFile"), QByteArray(256, 'f'));

    EXPECT_EQ(reg.Close(), SettingsResult::Ok);
    // The leading line break in the pattern proves that the entry starts a line of its own.
    EXPECT_TRUE(ReadFile().contains("\nWorkPath = \"/srv/\xE7\x94\xB2 data\" size 256\n"));
    EXPECT_TRUE(ReadFile().contains("\nCommPort = \"4294967295\" size 20\n"));
    EXPECT_TRUE(ReadFile().contains("\nLastFile = \"" + QByteArray(256, 'f') + "\" size 256\n"));
}

TEST_F(SettingsTest, WritesOnAClosedKeyDoNothing) {
    // A key that was never opened reports NotOpen even from Close, and leaves no file behind.
    CRegSettings never;
    const char work[256] = "/srv";
    EXPECT_EQ(never.SetString("WorkPath", work), SettingsResult::NotOpen);
    EXPECT_EQ(never.Close(), SettingsResult::NotOpen);
    EXPECT_FALSE(QFile::exists(FilePath()));

    CRegSettings reg;
    reg.Open("Wendrell");
    reg.SetUInt("CommPort", 3);
    EXPECT_EQ(reg.Close(), SettingsResult::Ok);
    EXPECT_EQ(reg.m_bOpen, 0);
    const QByteArray before = ReadFile();
    // After Close the object behaves as if it had never been opened: setters are refused and
    // getters give the caller's default, although the file does hold a CommPort.
    EXPECT_EQ(reg.SetUInt("CommPort", 5), SettingsResult::NotOpen);
    EXPECT_EQ(reg.SetString("WorkPath", work), SettingsResult::NotOpen);
    EXPECT_EQ(reg.GetUInt("CommPort", 9), 9u);
    EXPECT_EQ(ReadFile(), before);
}

TEST_F(SettingsTest, WriteKeepsEveryOtherLine) {
    // Mixes what a user's file may contain: a CRLF line end, an empty line, a value without a
    // size, and a Com2 line that can't be parsed for lack of a closing quote. The tail adds a
    // control byte and a byte that is not UTF-8. Lines are kept as raw bytes, so all of this must
    // come back unchanged.
    const QByteArray head = "# my ports\r\n"
                            "Com1 = \"/dev/ttyUSB0\"\n"
                            "\n"
                            "BaudRate = \"19200\"\n"
                            "Com2 = \"/dev/ttyACM0   ; not a value: no closing quote\n"
                            "CommPort = \"2\" size 20\n";
    const QByteArray tail = "Odd line \x01\xFF\n";
    WriteFile(head + tail);

    CRegSettings reg;
    reg.Open("Wendrell");
    reg.SetUInt("CommPort", 6);
    const char work[256] = "/srv/w";
    reg.SetString("WorkPath", work);
    EXPECT_EQ(reg.m_hKey.Text("Com1"), "/dev/ttyUSB0");
    EXPECT_EQ(reg.m_hKey.Text("BaudRate"), "19200");
    // The broken line has no value for readers, yet it stays in the file.
    EXPECT_EQ(reg.m_hKey.Text("Com2"), std::nullopt);
    EXPECT_EQ(reg.GetUInt("CommPort", 1), 6u);
    reg.Close();

    // CommPort is replaced where it stood, WorkPath added at the end, the rest untouched.
    QByteArray expected = head;
    expected.replace("CommPort = \"2\" size 20", "CommPort = \"6\" size 20");
    EXPECT_EQ(ReadFile(), expected + tail + "WorkPath = \"/srv/w\" size 256\n");
}

TEST_F(SettingsTest, FileThatBecameUnreadableIsNeverReplaced) {
    SettingsFile file;
    ASSERT_EQ(file.Open("Wendrell"), SettingsResult::Ok);
    // Reports Ok because the value is only held in memory; the trouble with the file can't show
    // before Close.
    EXPECT_EQ(file.Write("CommPort", {SettingsType::Sz, "3"}), SettingsResult::Ok);
    ASSERT_TRUE(QFile::remove(FilePath()));
    ASSERT_TRUE(QDir().mkdir(FilePath())); // stands for any file that cannot be read
    // Close reads the file again to merge into it. If a failed read counted as an empty file, the
    // write would wipe out the user's lines, so Close gives up with ReadError.
    EXPECT_EQ(file.Close(), SettingsResult::ReadError);
    EXPECT_TRUE(QFileInfo(FilePath()).isDir());
}

TEST_F(SettingsTest, FileRemovedAfterOpenIsStartedAgain) {
    SettingsFile file;
    ASSERT_EQ(file.Open("Wendrell"), SettingsResult::Ok);
    // A missing file differs from an unreadable one: there is nothing to lose, so Close starts a
    // new file with the opening comment and adds the pending value.
    ASSERT_TRUE(QFile::remove(FilePath()));
    EXPECT_EQ(file.Write("CommPort", {SettingsType::Sz, Padded("3", 20)}), SettingsResult::Ok);
    EXPECT_EQ(file.Close(), SettingsResult::Ok);
    EXPECT_TRUE(ReadFile().startsWith("# "));
    // The same object can be opened again after Close, and then reads what was just written.
    ASSERT_EQ(file.Open("Wendrell"), SettingsResult::Ok);
    EXPECT_EQ(file.Value("CommPort"), Padded("3", 20));
}

// Start-up reads the file once; closing writes it once, into the file as it then stands.
TEST_F(SettingsTest, ReadOnceAtOpenAndWrittenOnceAtClose) {
    WriteFile("CommPort = \"4\"\n");
    CRegSettings reg;
    ASSERT_EQ(reg.Open("Wendrell"), SettingsResult::Ok);
    // The user edits the file while the program runs.
    WriteFile("# mine\nCom1 = \"/dev/ttyUSB0\"\nCommPort = \"7\"\n");
    // Still the 4 from the snapshot taken at Open, not the 7 now on disk. The new Com1 line isn't
    // seen either.
    EXPECT_EQ(reg.GetUInt("CommPort", 1), 4u);
    EXPECT_EQ(reg.m_hKey.Text("Com1"), std::nullopt);

    const char work[256] = "/srv/w";
    reg.SetString("WorkPath", work);
    reg.SetUInt("CommPort", 5);
    EXPECT_EQ(ReadFile(), "# mine\nCom1 = \"/dev/ttyUSB0\"\nCommPort = \"7\"\n")
        << "nothing is written before Close";
    EXPECT_EQ(reg.Close(), SettingsResult::Ok);
    // Only the two names that were set change. CommPort replaces the user's 7 on its own line
    // although it was set second, WorkPath has no line and goes to the end, and the user's new
    // Com1 line survives.
    EXPECT_EQ(ReadFile(), "# mine\nCom1 = \"/dev/ttyUSB0\"\nCommPort = \"5\" size 20\n"
                          "WorkPath = \"/srv/w\" size 256\n");
}

TEST_F(SettingsTest, FileLargerThanOneMebibyteIsNoSettingsFile) {
    // Ends in a comment sign, so the padding added below is one long comment line and CommPort
    // stays the only value.
    const QByteArray head = "CommPort = \"3\"\n#";
    struct Case {
        qsizetype size;
        std::uint16_t commPort;
        bool rewritten;
    } cases[] = {{kSettingsMaxFile, 3, true}, {kSettingsMaxFile + 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The subtraction leaves room for the head and the final line break, so the file has
        // exactly c.size bytes.
        const QByteArray text = head + QByteArray(c.size - head.size() - 1, 'x') + "\n";
        WriteFile(text);
        CRegSettings reg;
        EXPECT_EQ(reg.Open("Wendrell") == SettingsResult::Ok, c.rewritten);
        EXPECT_EQ(reg.GetUInt("CommPort", 1), c.commPort);
        reg.SetUInt("CommPort", 6);
        reg.Close();
        EXPECT_EQ(ReadFile() == text, !c.rewritten);
    }
}

// A full disk (here a file size limit) fails the write; the old file stays byte for byte,
// and a first start creates no empty file.
TEST_F(SettingsTest, FailedWriteNeverReplacesTheFile) {
    // These are 56 bytes, already above the limit of 40 set below, so a complete rewrite can't
    // succeed.
    const QByteArray mine = "# my ports\nCom1 = \"/dev/ttyUSB0\"\nCommPort = \"2\" size 20\n";
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing file" : "first start");
        QFile::remove(FilePath());
        if (existing)
            WriteFile(mine);
        // Declared outside the block so that the results outlive the size limit, which ends with
        // the block; the checks then run without it.
        SettingsResult opened, closed;
        {
            FileSizeLimit fullDisk(40);
            ASSERT_TRUE(fullDisk.Active());
            CRegSettings reg;
            opened = reg.Open("Wendrell");
            const char work[256] = "/srv/w";
            reg.SetString("WorkPath", work);
            reg.SetUInt("CommPort", 6);
            closed = reg.Close();
        }
        // With a file present, Open only has to read, and the failure shows at Close. On a first
        // start Open must write the opening comment, so it fails there and Close finds nothing
        // open.
        EXPECT_EQ(opened, existing ? SettingsResult::Ok : SettingsResult::CannotOpen);
        EXPECT_EQ(closed, existing ? SettingsResult::WriteError : SettingsResult::NotOpen);
        EXPECT_EQ(QFile::exists(FilePath()), existing);
        EXPECT_EQ(ReadFile(), existing ? mine : QByteArray());
        // Hidden files are listed too, since a leftover temporary could have a name that begins
        // with a dot.
        EXPECT_EQ(QDir(m_home.path() + "/Korvo").entryList(QDir::Files | QDir::Hidden),
                  existing ? QStringList{"Wendrell.conf"} : QStringList{})
            << "no temporary left";
    }
}

// A settings file kept elsewhere through a link (as dotfile managers do) is written through
// the link, by the same writer: the link stays, and a failed write leaves its target whole.
TEST_F(SettingsTest, LinkedFileIsWrittenThroughTheLink) {
    const QString target = m_home.path() + "/dotfiles/Wendrell.conf";
    ASSERT_TRUE(QDir().mkpath(m_home.path() + "/dotfiles"));
    ASSERT_TRUE(QDir().mkpath(m_home.path() + "/Korvo"));
    const QByteArray mine = "# kept in git\nCom1 = \"/dev/ttyUSB0\"\n";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mine);
    }
    ASSERT_TRUE(QFile::link(target, FilePath()));
    // Calls Close itself rather than leaving it to the end of the scope, because its result is
    // what the test needs. A failed Open would show here as NotOpen.
    const auto closeWithPort = [](unsigned port) {
        CRegSettings reg;
        reg.Open("Wendrell");
        reg.SetUInt("CommPort", port);
        return reg.Close();
    };
    {
        // The target already has 36 bytes, and the new port line would make it 59, so a limit of
        // 20 stops the write.
        FileSizeLimit fullDisk(20);
        ASSERT_TRUE(fullDisk.Active());
        EXPECT_EQ(closeWithPort(3), SettingsResult::WriteError);
    }
    EXPECT_EQ(ReadFile(), mine);
    EXPECT_EQ(closeWithPort(4), SettingsResult::Ok);
    EXPECT_EQ(QFileInfo(FilePath()).symLinkTarget(), target);
    // Reads the target by its own path. Reading through the settings path alone would also succeed
    // if the link had been replaced by a plain file.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), mine + "CommPort = \"4\" size 20\n");
}

// The text form on its own.

TEST(SettingsFormat, ExactBytesRoundTrip) {
    // Covers data whose exact length is easily lost: text without a final zero, no bytes at all,
    // and nothing but zeros. Others hold bytes that need escapes, such as quotes, line breaks,
    // cut-off UTF-8, a surrogate and a code beyond the Unicode range. Names may be empty or
    // contain quotes and a line break.
    const SettingsEntry entries[] = {
        {"WorkPath", {SettingsType::Sz, Padded("/home/ann", 256)}},
        {"Com1", {SettingsType::Sz, Bytes("/dev/ttyUSB0", 13)}},
        {"NoZero", {SettingsType::Sz, "abc"}},
        {"Empty", {SettingsType::Sz, ""}},
        {"Zeros", {SettingsType::Sz, QByteArray(5, '\0')}},
        {"Controls", {SettingsType::Binary, Bytes("\x00\x01\t\n\r\"\\\x7F\xFF\x80 #;=", 15)}},
        {"Utf8AndNot", {SettingsType::ExpandSz, "\xE7\x94\xB2\xC3(\xED\xA0\x80\xF4\x90\x80\x80"}},
        {"Gbk", {SettingsType::MultiSz, Bytes("\xBC\xD7\x00\xD2\xD2\x00\x00", 7)}},
        {"Dword", {SettingsType::Dword, Bytes("\x01\x00\x00\x00", 4)}},
        {"", {SettingsType::Sz, "unnamed"}},
        {"name with = and \"quotes\"\n", {SettingsType::Sz, "x"}},
    };
    for (const SettingsEntry& entry : entries) {
        const QByteArray line = SettingsDocument::FormatLine(entry);
        SCOPED_TRACE(line.toStdString());
        // A raw line break inside an entry would split it into two lines when the whole file is
        // parsed.
        EXPECT_FALSE(line.contains('\n'));
        EXPECT_FALSE(line.contains('\r'));
        EXPECT_EQ(SettingsDocument::ParseLine(line), entry);
    }
}

TEST(SettingsFormat, LinesAsAUserWritesThem) {
    // Without a size, one zero is added to the text, so "19200" becomes 6 bytes. With a size, the
    // data is filled with zeros up to it: "/a" with size 4 gives two extra zeros. A size below the
    // text length is refused rather than cutting the text, and so is one above 1048576, including
    // a number too long for any integer type. A name with a blank must be quoted, and \x needs
    // exactly two hex digits. Anything left over after the size spoils the line.
    struct Case {
        QByteArray line;
        std::optional<SettingsEntry> entry;
    } cases[] = {
        {"Com1 = \"/dev/ttyUSB0\"",
         SettingsEntry{"Com1", {SettingsType::Sz, Bytes("/dev/ttyUSB0", 13)}}},
        {"\tBaudRate\t=\t\"19200\"  \r",
         SettingsEntry{"BaudRate", {SettingsType::Sz, Bytes("19200", 6)}}},
        {"WorkPath=\"/a\"size 4",
         SettingsEntry{"WorkPath", {SettingsType::Sz, Bytes("/a\0\0", 4)}}},
        {"X = binary \"\\x41\\x0a\\\\\\\"\" size 4",
         SettingsEntry{"X", {SettingsType::Binary, "A\n\\\""}}},
        {"\"\" = \"d\"", SettingsEntry{"", {SettingsType::Sz, Bytes("d", 2)}}},
        {"# Com1 = \"/dev/ttyS0\"", std::nullopt},
        {"; note", std::nullopt},
        {"   ", std::nullopt},
        {"Com1 = \"/dev/ttyUSB0", std::nullopt},
        {"Com1 \"/dev/ttyUSB0\"", std::nullopt},
        {"Com1 = /dev/ttyUSB0", std::nullopt},
        {"= \"x\"", std::nullopt},
        {"Com 1 = \"x\"", std::nullopt},
        {"Com1 = \"\\q\"", std::nullopt},
        {"Com1 = \"\\x4\"", std::nullopt},
        {"Com1 = \"\\x4g\"", std::nullopt},
        {"Com1 = text \"x\"", std::nullopt},
        {"Com1 = \"abc\" size 2", std::nullopt},
        {"Com1 = \"x\" size 1048576",
         SettingsEntry{"Com1", {SettingsType::Sz, Padded("x", kSettingsMaxData)}}},
        {"Com1 = \"x\" size 1048577", std::nullopt},
        {"Com1 = \"x\" size 99999999999999999999999", std::nullopt},
        {"Com1 = \"x\" size", std::nullopt},
        {"Com1 = \"x\" length 3", std::nullopt},
        {"Com1 = \"x\" size 3 more", std::nullopt},
        {"Com1 = \"x\" \"y\"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsDocument::ParseLine(c.line), c.entry) << c.line.toStdString();
}

TEST(SettingsFormat, LinesAreWrittenReadably) {
    // Well-formed UTF-8 stays as it is; stray, overlong and surrogate bytes are escaped.
    EXPECT_EQ(SettingsDocument::FormatLine(
                  {"P", {SettingsType::Sz, "\xE7\x94\xB2\xC3(\xC0\x80\xED\xA0\x80\xE7\x94"}}),
              "P = \"\xE7\x94\xB2\\xC3(\\xC0\\x80\\xED\\xA0\\x80\\xE7\\x94\" size 12");
    EXPECT_EQ(SettingsDocument::FormatLine({"P", {SettingsType::Sz, "\xE0\x80\x80"}}),
              "P = \"\\xE0\\x80\\x80\" size 3");
    // Final zeros are left out of the text and restored from the size: 9 characters and 247 zeros
    // make 256.
    EXPECT_EQ(
        SettingsDocument::FormatLine({"WorkPath", {SettingsType::Sz, Padded("/home/ann", 256)}}),
        "WorkPath = \"/home/ann\" size 256");
    // A character at the very end of the text is written as it is too.
    EXPECT_EQ(
        SettingsDocument::FormatLine({"WorkPath", {SettingsType::Sz, Padded("/home/张三", 256)}}),
        "WorkPath = \"/home/张三\" size 256");
    // Exactly one final zero is what a line without a size means, so 12 characters and a zero need
    // no size.
    EXPECT_EQ(SettingsDocument::FormatLine({"Com1", {SettingsType::Sz, Bytes("/dev/ttyUSB0", 13)}}),
              "Com1 = \"/dev/ttyUSB0\"");
    // The same shortening applies to binary data, where \x00 is the one zero left out. The name is
    // quoted because of its blank.
    EXPECT_EQ(
        SettingsDocument::FormatLine({"my key", {SettingsType::Binary, Bytes("\x01\x00", 2)}}),
        "\"my key\" = binary \"\\x01\"");
}

TEST(SettingsFormat, DocumentKeepsLinesAndFindsTheLastOfAName) {
    // The literal is split after the byte order mark because C is a hex digit, and the escape \xBF
    // would otherwise run on into "Com1".
    const QByteArray text = "\xEF\xBB\xBF"
                            "Com1 = \"a\"\r\ngarbage\ncom1 = \"b\"\nCom2 = \"c\"";
    SettingsDocument document = SettingsDocument::Parse(text);
    // The bytes come back as they were, including the mark, the CRLF and the garbage line; only
    // the missing last line break is added.
    EXPECT_EQ(document.Serialize(), text + "\n");
    EXPECT_EQ(document.Find("COM1"), (SettingsValue{SettingsType::Sz, Bytes("b", 2)}));
    // Com1 and com1 are one name, so three value lines give two values, and the last spelling is
    // the one reported.
    ASSERT_EQ(document.Values().size(), 2);
    EXPECT_EQ(document.Values()[0].name, "com1");
    // Names are compared whole: neither a beginning of a name nor a longer one finds it.
    EXPECT_EQ(document.Find("Com"), std::nullopt);
    EXPECT_EQ(document.Find("Com10"), std::nullopt);

    // Replaces the last line of that name, the one Find reads, with the spelling given here.
    // Changing the first line instead would have no effect, as the later one would still win.
    document.Set("Com1", {SettingsType::Sz, Bytes("z", 2)});
    EXPECT_EQ(document.Serialize(), "\xEF\xBB\xBF"
                                    "Com1 = \"a\"\r\ngarbage\nCom1 = \"z\"\nCom2 = \"c\"\n");
    document.Set("Com3", {SettingsType::Sz, Bytes("d", 2)});
    EXPECT_TRUE(document.Serialize().endsWith("Com2 = \"c\"\nCom3 = \"d\"\n"));
}

} // namespace
