// barscreen-cli convert writes what the conversion dialog writes for the same choices, on the
// conversion's own fixtures, at the path the dialog derives.
#include "app/TextConvertDlg.h"
#include "res/ControlIds.h"
#include "res/Strings.h"
#include "support/CliRun.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace idc = res::idc;

namespace {

struct Choices {
    int screen;
    int widthChars;
    int mode; // position in the dialog's list
    int speed;
    int delay; // position in the delay list: 25 is still
    bool date;
    int colour;
    QStringList options; // the same, for barscreen-cli
};

// The dialog run as a user runs it: the file chosen, the choices made in its controls, then
// "转换", and No to opening the result. The path it wrote.
QString ConvertInTheDialog(const QString& textFile, const Choices& c) {
    ScriptedPrompt prompt;
    CTextConvertDlg d(prompt, nullptr);
    d.OnInitDialog();
    prompt.Path(textFile);
    d.OnBrowse();
    d.Control<QComboBox>(idc::kScreenNumber)->setCurrentIndex(c.screen);
    d.Control<QComboBox>(idc::kConvertWidth)->setCurrentIndex(c.widthChars - 5);
    d.Control<QComboBox>(idc::kEntryMode)->setCurrentIndex(c.mode);
    d.Control<QComboBox>(idc::kSpeed)->setCurrentIndex(c.speed);
    d.Control<QComboBox>(idc::kDelay)->setCurrentIndex(c.delay);
    d.Control<QCheckBox>(idc::kDateTime)->setChecked(c.date);
    d.findChild<QButtonGroup*>()->button(c.colour)->setChecked(true);
    d.OnConvert();
    EXPECT_EQ(d.m_bConverted, 1);
    return QFile::decodeName(d.m_szOutPath);
}

} // namespace

TEST(CliConvert, WritesWhatTheDialogWritesForTheSameChoices) {
    const Choices choices[] = {
        {0, 8, 0, 0, 0, false, 0, {}}, // the command line's defaults
        {3,
         12,
         1,
         7,
         25,
         true,
         2,
         {"--screen", "3", "--width", "12", "--mode", "up", "--speed", "7", "--delay", "still",
          "--date", "--colour", "red"}},
        {63,
         30,
         4,
         9,
         24,
         false,
         3,
         {"--screen", "63", "--width", "30", "--mode", "闪烁", "--speed", "9", "--delay", "24",
          "--colour", "混色"}},
        {1,
         5,
         2,
         3,
         10,
         false,
         1,
         {"--screen", "1", "--width", "5", "--mode", "下移", "--speed", "3", "--delay", "10",
          "--colour", "green"}},
    };
    QStringList texts;
    for (const char* folder : {BARSCREEN_TEXT_FIXTURES, BARSCREEN_TEXT_REGRESSIONS})
        for (const QFileInfo& file : QDir(folder).entryInfoList({"*.txt"}, QDir::Files))
            texts << file.filePath();
    ASSERT_GE(texts.size(), 7);
    CliRunner cli(BARSCREEN_CLI);
    for (const QString& fixture : texts)
        for (const Choices& c : choices) {
            SCOPED_TRACE(fixture.toStdString() + " " + c.options.join(' ').toStdString());
            const QString name = QFileInfo(fixture).fileName();
            QTemporaryDir dialogDir, cliDir;
            const QByteArray text = FileContents(fixture);
            PutFile(dialogDir.filePath(name), text);
            PutFile(cliDir.filePath(name), text);

            const QString written = ConvertInTheDialog(dialogDir.filePath(name), c);
            const CliResult r = cli.Run(QStringList{"convert", cliDir.filePath(name)} + c.options);
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            const QString derived = cliDir.filePath(QFileInfo(written).fileName());
            EXPECT_EQ(QFileInfo(written).dir(), QDir(dialogDir.path()));
            const QByteArray expected = FileContents(written);
            ASSERT_GT(expected.size(), 22);
            EXPECT_EQ(FileContents(derived), expected);

            // From standard input, to a file named with -o: the same bytes.
            const QString named = cliDir.filePath("named.qsd");
            ASSERT_EQ(cli.Run(QStringList{"convert", "-", "-o", named} + c.options, text).status,
                      0);
            EXPECT_EQ(FileContents(named), expected);
        }
}

// The dialog's rules for the files: no file replaced unless told, none converted onto itself.
TEST(CliConvert, ReplacesNoFileUnlessToldAndNeverItsOwnInput) {
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    const QString text = dir.filePath("news.txt");
    const QString out = dir.filePath("news.qsd");
    PutFile(text, "甲乙\r\nABC\r\n");
    PutFile(out, "keep me");

    CliResult r = cli.Run({"convert", text});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "barscreen-cli: 文件 [" + out + "] 已存在, 没有替换它 (要替换, 加 --force)。\n");
    EXPECT_EQ(FileContents(out), "keep me");

    EXPECT_EQ(cli.Run({"convert", text, "--force"}).status, 0);
    EXPECT_EQ(FileContents(out).left(14), QByteArray("Wendrell V1.0", 14));

    const QByteArray before = FileContents(out);
    r = cli.Run({"convert", out, "-o", out, "--force"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "barscreen-cli: 文件 [" + out + "] 不能转换到它自己!\n");
    EXPECT_EQ(FileContents(out), before);

    const QString deep = dir.filePath(QString(250, 'd') + ".txt");
    r = cli.Run({"convert", deep});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("太长, 最多 255 字节!")) << r.err.toStdString();
}
