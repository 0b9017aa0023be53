/*
 * Drives a real dialog window through start-up, New, Open, Save, Save As and closing, then checks
 * the list, the flags, the path fields, the title and the bytes on disk. A test typically writes
 * list files and settings under the fixture's home folder, scripts the user's answers in `prompt`,
 * runs a command and reads back what was asked in `prompt.shown`. Answers have to be queued before
 * the command that consumes them, in the order the dialogs come up. `prompt.shown` keeps growing
 * until it is cleared, so the counts and indexes in the checks depend on where the last clear was.
 * Expected files are built with `FileImage` from the same `Program` records and compared whole.
 */
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/QtPrinters.h"
#include "support/WindowFixture.h"

#include "app/BarScreenApp.h"
#include "data/QsdFile.h"
#include "res/Menu.h"

#include <QDir>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace {

// Builds a record from the text alone: entry mode and delay are the same for every call, so two
// records with equal text can stand for each other in byte comparisons of whole files.
ProgramRecord Program(const char* text) {
    ProgramRecord r;
    r.Clear();
    char cells[ProgramRecord::kCells] = {}; // SetText takes all 510 bytes
    // The array starts zeroed and the copy stops one byte before its end, so a terminator always
    // remains; text beyond that length is cut.
    std::strncpy(cells, text, sizeof cells - 1);
    r.SetText(cells);
    r.SetEntryMode(3);
    r.SetDelay(40);
    return r;
}

// The length comes from TextLength and not from a terminator in the buffer. The string takes its
// own copy, so the result outlives the local buffer.
std::string TextOf(const ProgramRecord& r) {
    char buffer[ProgramRecord::kCells];
    return std::string(r.GetText(buffer), r.TextLength());
}

// The title of a list that has no file yet differs from TitleOpened only in the separator: two
// spaces here, " - " there. The title checks thereby also tell which of the two states the window
// shows.
QString TitleNew(const QString& path) {
    return "中文条屏 V1.22  [" + path + "]";
}
QString TitleOpened(const QString& path) {
    return "中文条屏 V1.22 - [" + path + "]";
}

} // namespace

class FileCommands : public WindowFixture {
protected:
    // A path under the fixture's home folder, with its folders made.
    QString Place(const QString& relative) {
        // Only the parent folders are made, never the file itself, so a test can use the returned
        // path as the name of a missing file.
        const QString path = configHome.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        return path;
    }

    // A file of `texts` (screen 7, width 160) at `relative`; its path.
    QString ListFile(const QString& relative, const std::vector<const char*>& texts) {
        std::vector<ProgramRecord> records;
        for (const char* t : texts)
            records.push_back(Program(t));
        const QString path = Place(relative);
        // The count in the header is taken from the records, and the power-on flag is 0, so the
        // file is consistent and has no power-on record. Tests that need a header that disagrees
        // with its records call FileImage themselves.
        PutFile(path, FileImage(7, 160, static_cast<int>(records.size()), 0, records));
        return path;
    }

    // Writes the two settings a window reads at start-up, so it has to run before the window is
    // opened. Each value must be at most 255 bytes: the copies are not bounded here, and the zero
    // after the text comes from the cleared field.
    void StoreSettings(const QByteArray& workPath, const QByteArray& lastFile) {
        CRegSettings reg;
        reg.Open("Wendrell");
        char field[256] = {};
        std::memcpy(field, workPath.constData(), static_cast<std::size_t>(workPath.size()));
        reg.SetString("WorkPath", field);
        // Without this, a last file shorter than the work path would keep the tail of the work
        // path behind it.
        std::memset(field, 0, sizeof field);
        std::memcpy(field, lastFile.constData(), static_cast<std::size_t>(lastFile.size()));
        reg.SetString("LastFile", field);
        reg.Close();
    }

    // A window that has opened `path` from the menu.
    CBarScreenDlg& OpenedOn(const QString& path) {
        // The path is queued before the command because the file dialog is answered while
        // OnCommand runs. Clearing `shown` at the end means the caller's prompt indexes start at 0
        // with its own first command.
        CBarScreenDlg& w = Open();
        prompt.Path(path);
        w.OnCommand(res::kCmdFileOpen);
        EXPECT_EQ(w.m_bUntitled, 0) << path.toStdString();
        prompt.shown.clear();
        return w;
    }

    // A window started with `file` named on the command line.
    CBarScreenDlg& OpenNaming(const QString& file) {
        // Assigning `dlg` destroys the window it held before, so references from an earlier call
        // are dead after this. The file name is set before OnInitDialog because that call runs the
        // start-up.
        dlg = std::make_unique<CBarScreenDlg>(&control, prompt);
        dlg->SetStartFile(file);
        dlg->OnInitDialog();
        return *dlg;
    }

    // Puts programs into the list as the editing commands would, marking the list modified.
    static void Edit(CBarScreenDlg& w, const std::vector<const char*>& texts) {
        // Slots past the given texts keep their old programs. A test that edits an opened list
        // therefore passes at least as many texts as the list had, or old programs could show up
        // behind the new ones.
        for (std::size_t i = 0; i < texts.size(); ++i)
            w.m_slots[i] = Program(texts[i]);
        w.RebuildList(0, 1);
        w.m_bModified = 1;
    }

    // The number of rows comes from the list box and the texts from the slots, relying on row i
    // showing slot i. A comparison thus fails if either the row count or the slot contents are
    // wrong.
    static std::vector<std::string> ListTexts(const CBarScreenDlg& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.m_lbPrograms.GetCount(); ++i)
            out.push_back(TextOf(w.m_slots[i]));
        return out;
    }

    QString Home() const { return configHome.path(); }
};

TEST_F(FileCommands, StartUpReopensTheLastFileSilently) {
    const ProgramRecord powerOn = Program("power on");
    const QString path = Place("lists/a.qsd");
    PutFile(path, FileImage(5, 240, 2, 1, {Program("one"), Program("two")}, &powerOn));
    // The stored work path differs from the file's folder on purpose: the check for "/lists" below
    // passes only if opening the file replaces the stored path.
    StoreSettings("/elsewhere", QFile::encodeName(path));

    CBarScreenDlg& w = Open();
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(ListTexts(w), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 0);
    EXPECT_EQ(w.m_edText.GetWindowText(), "one");
    EXPECT_EQ(w.m_nScreenNo, 5);
    EXPECT_EQ(w.m_nWidth, 240);
    EXPECT_EQ(w.m_bPowerOn, 1);
    EXPECT_EQ(TextOf(w.m_slots[CBarScreenDlg::kSlotPowerOn]), "power on");
    // OR-ing the three flags checks in one line that all of them are 0: the list has a file, has
    // no changes, and the start-up open is over.
    EXPECT_EQ(w.m_bUntitled | w.m_bModified | w.m_bAutoOpen, 0);
    EXPECT_EQ(QString::fromUtf8(w.m_szWorkPath), Home() + "/lists");
    EXPECT_EQ(w.windowTitle(), TitleOpened(path));
}

// Damaged or missing last files lead to an empty list with default width 128, and unlike a file
// named at start-up they raise no prompt. The fourth case keeps 20 bytes of a 23-byte header; the
// fifth announces three records but holds two.
TEST_F(FileCommands, StartUpFallsBackToANewListWithoutAWord) {
    const QString bad = Place("bad.qsd");
    struct Case {
        const char* what;
        QByteArray file; // empty: no file
        QByteArray lastFile;
    } cases[] = {
        {"no last file", {}, ""},
        {"missing file", {}, QFile::encodeName(Home() + "/gone.qsd")},
        {"another kind of file", QByteArray("Wendrell V1.1") + QByteArray(1024, '\0'),
         QFile::encodeName(bad)},
        {"header cut short", FileImage(1, 128, 0, 0, {}).left(20), QFile::encodeName(bad)},
        {"fewer records than counted", FileImage(1, 128, 3, 0, {Program("a"), Program("b")}),
         QFile::encodeName(bad)},
    };
    for (const Case& c : cases) {
        // All cases share one file name, so the file of the previous case has to go before a case
        // that expects none.
        QFile::remove(bad);
        if (!c.file.isEmpty())
            PutFile(bad, c.file);
        // The work folder differs from the folder of bad.qsd, so the title check shows that the
        // new list is named after the stored work path and not after the file that failed.
        StoreSettings(QFile::encodeName(Home() + "/work"), c.lastFile);
        prompt.shown.clear();
        CBarScreenDlg& w = Open();
        EXPECT_TRUE(prompt.shown.empty()) << c.what;
        EXPECT_EQ(w.m_lbPrograms.GetCount(), 0) << c.what;
        EXPECT_EQ(w.m_bUntitled, 1) << c.what;
        EXPECT_EQ(w.m_bAutoOpen, 0) << c.what;
        EXPECT_EQ(w.m_nWidth, 128) << c.what;
        EXPECT_EQ(w.windowTitle(), TitleNew(Home() + "/work/noname.QSD")) << c.what;
    }
}

// The two files lie in different folders, so the work path as well as the list tells which one was
// opened.
TEST_F(FileCommands, AFileNamedAtStartUpOpensInPlaceOfTheLastFile) {
    StoreSettings("/elsewhere", QFile::encodeName(ListFile("last.qsd", {"last"})));
    const QString named = ListFile("lists/named.qsd", {"named", "two"});

    CBarScreenDlg& w = OpenNaming(named);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(ListTexts(w), (std::vector<std::string>{"named", "two"}));
    EXPECT_EQ(w.m_bUntitled | w.m_bModified | w.m_bAutoOpen, 0);
    EXPECT_EQ(QString::fromUtf8(w.m_szWorkPath), Home() + "/lists");
    EXPECT_EQ(w.windowTitle(), TitleOpened(named));
    // Closing keeps the last-file rule: the next start without a name reopens this file.
    w.OnExit();
    CRegSettings reg;
    reg.Open("Wendrell");
    char lastFile[256] = {};
    reg.GetString("LastFile", lastFile);
    EXPECT_EQ(QFile::decodeName(lastFile), named);
}

TEST_F(FileCommands, AFileNamedAtStartUpThatCannotBeOpenedIsReportedAndGivesANewList) {
    const QString bad = Place("bad.qsd");
    // The 300 letters alone exceed the 255-byte limit, whatever the length of the home path.
    const QString tooLong = Home() + "/" + QString(300, 'a') + ".qsd";
    struct Case {
        const char* what;
        QString file;
        QByteArray bytes; // empty: no file
        QString message;
    } cases[] = {
        {"missing file", bad, {}, "读文件 [" + bad + "] 失败!"},
        {"wrong magic", bad, QByteArray("Wendrell V2.0") + QByteArray(40, '\0'),
         "不是有效的条屏数据文件!"},
        {"path too long", tooLong, {}, "路径 [" + tooLong + "] 太长, 最多 255 字节!"},
    };
    for (const Case& c : cases) {
        QFile::remove(bad);
        if (!c.bytes.isEmpty())
            PutFile(bad, c.bytes);
        // A valid last file is stored for every case. The empty list expected below therefore also
        // shows that a failed named file does not fall back to the last file.
        StoreSettings(QFile::encodeName(Home() + "/work"),
                      QFile::encodeName(ListFile("last.qsd", {"last"})));
        prompt.shown.clear();
        CBarScreenDlg& w = OpenNaming(c.file);
        ASSERT_EQ(prompt.shown.size(), 1u) << c.what;
        EXPECT_EQ(prompt.shown[0].kind, Prompt::Failure) << c.what;
        EXPECT_EQ(prompt.shown[0].text, c.message) << c.what;
        EXPECT_EQ(prompt.shown[0].caption, "打开") << c.what;
        EXPECT_EQ(w.m_lbPrograms.GetCount(), 0) << c.what;
        EXPECT_EQ(w.m_bUntitled, 1) << c.what;
        EXPECT_EQ(w.m_bAutoOpen, 0) << c.what;
        EXPECT_EQ(w.windowTitle(), TitleNew(Home() + "/work/noname.QSD")) << c.what;
    }
}

// Each case replaces an open, unmodified list by a failed open. The header takes 23 bytes and a
// record 1024, so `left(22)` lacks one header byte, the announced power-on record is missing from
// a file of just 23 bytes, and `chopped(1)` leaves 2070 of 2071 bytes.
TEST_F(FileCommands, OpenFailuresAreReportedAndStartANewList) {
    const QString bad = Place("bad.qsd");
    struct Case {
        const char* what;
        QByteArray file; // empty: no file
        QString message;
    } cases[] = {
        {"missing file", {}, "读文件 [" + bad + "] 失败!"},
        {"wrong magic", QByteArray("Wendrell V2.0") + QByteArray(40, '\0'),
         "不是有效的条屏数据文件!"},
        {"shorter than the magic", QByteArray("Wendrell"), "不是有效的条屏数据文件!"},
        {"header cut short", FileImage(1, 128, 0, 0, {}).left(22), "不是有效的条屏数据文件!"},
        {"announced power-on record missing", FileImage(1, 128, 0, 1, {}),
         "不是有效的条屏数据文件!"},
        {"last record cut short", FileImage(1, 128, 2, 0, {Program("a"), Program("b")}).chopped(1),
         "不是有效的条屏数据文件!"},
    };
    const QString good = ListFile("good.qsd", {"kept"});
    for (const Case& c : cases) {
        QFile::remove(bad);
        if (!c.file.isEmpty())
            PutFile(bad, c.file);
        // Every pass starts with "kept" in the list, so the count of 0 below proves that a failed
        // open discards the old list and does not merely leave an empty one empty.
        CBarScreenDlg& w = OpenedOn(good);
        prompt.Path(bad);
        w.OnCommand(res::kCmdFileOpen);
        // Entry 0 is the file dialog and entry 1 the failure. The assertion stops the test before
        // a missing entry would be indexed.
        ASSERT_EQ(prompt.shown.size(), 2u) << c.what;
        EXPECT_EQ(prompt.shown[1].kind, Prompt::Failure) << c.what;
        EXPECT_EQ(prompt.shown[1].text, c.message) << c.what;
        EXPECT_EQ(prompt.shown[1].caption, "打开") << c.what;
        EXPECT_EQ(w.m_lbPrograms.GetCount(), 0) << c.what;
        EXPECT_EQ(w.m_bUntitled, 1) << c.what;
        EXPECT_EQ(w.windowTitle(), TitleNew(Home() + "/noname.QSD")) << c.what;
    }
}

// The prompts come in the order save question, file dialog, failure, save question. Answering No
// does not clear the modified flag, so the New that follows the failed open asks again, with its
// own text and caption; both replies have to be queued.
TEST_F(FileCommands, FailedOpenOfAModifiedListAsksNewsOwnQuestionFirst) {
    CBarScreenDlg& w = OpenedOn(ListFile("good.qsd", {"kept"}));
    Edit(w, {"changed"});
    prompt.No(); // open's question
    prompt.Path(Home() + "/gone.qsd");
    prompt.No(); // new's question
    w.OnCommand(res::kCmdFileOpen);
    ASSERT_EQ(prompt.shown.size(), 4u);
    EXPECT_EQ(prompt.shown[0].text, "保存已修改的数据吗?");
    EXPECT_EQ(prompt.shown[0].caption, "打开");
    EXPECT_EQ(prompt.shown[2].kind, Prompt::Failure);
    EXPECT_EQ(prompt.shown[3].text, "建新文件前保存已修改的数据吗?");
    EXPECT_EQ(prompt.shown[3].caption, "新建文件");
    EXPECT_EQ(w.m_lbPrograms.GetCount(), 0);
}

TEST_F(FileCommands, OpenStartsInTheWorkingFolderAndLoadsTheFile) {
    const QString path = ListFile("shows/a.qsd", {"first", "second", "third"});
    CBarScreenDlg& w = Open();
    // This folder is set in the window itself and does not match the home folder, so the dialog's
    // starting folder can only have come from this field. After the open it must have moved on to
    // the folder of the file.
    std::strcpy(w.m_szWorkPath, "/srv/start");
    prompt.Path(path);
    w.OnCommand(res::kCmdFileOpen);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::OpenFile);
    EXPECT_EQ(prompt.shown[0].text, "VovAve file(*.QSD)|*.qsd|所有文件|*.*||");
    EXPECT_EQ(prompt.shown[0].folder, "/srv/start");
    EXPECT_EQ(ListTexts(w), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(w.m_nScreenNo, 7);
    EXPECT_EQ(w.m_nWidth, 160);
    EXPECT_EQ(QString::fromUtf8(w.m_szFilePath), path);
    EXPECT_EQ(QString::fromUtf8(w.m_szWorkPath), Home() + "/shows");
    EXPECT_EQ(w.windowTitle(), TitleOpened(path));
}

TEST_F(FileCommands, OpenCancelledChangesNothing) {
    const QString path = ListFile("a.qsd", {"one", "two"});
    CBarScreenDlg& w = OpenedOn(path);
    // Opening a file selects row 0, so the second row is chosen here: a reload of the same file
    // would be noticed by the changed selection, even though the texts would match.
    w.m_lbPrograms.SetCurSel(1);
    w.OnCommand(res::kCmdFileOpen); // no path scripted: the dialog is cancelled
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::OpenFile);
    EXPECT_EQ(ListTexts(w), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 1);
    EXPECT_EQ(QString::fromUtf8(w.m_szFilePath), path);
    EXPECT_EQ(w.m_bUntitled, 0);
    EXPECT_EQ(w.windowTitle(), TitleOpened(path));
}

// Open replaces the programs but leaves the clipboard slot and its valid flag alone, whereas New
// resets everything, including the power-on program, screen number and width.
TEST_F(FileCommands, ClipboardSlotSurvivesOpenButNotNew) {
    CBarScreenDlg& w = Open();
    w.m_slots[CBarScreenDlg::kSlotClipboard] = Program("clip");
    w.m_bClipValid = 1;
    prompt.Path(ListFile("a.qsd", {"one"}));
    w.OnCommand(res::kCmdFileOpen);
    EXPECT_EQ(w.m_bClipValid, 1);
    EXPECT_EQ(TextOf(w.m_slots[CBarScreenDlg::kSlotClipboard]), "clip");

    // The power-on program is set directly, without touching the modified flag, so New has
    // something to reset but no reason to ask. The one prompt counted below is the earlier file
    // dialog.
    w.m_slots[CBarScreenDlg::kSlotPowerOn] = Program("power on");
    w.m_bPowerOn = 1;
    w.OnCommand(res::kCmdFileNew);
    EXPECT_EQ(prompt.shown.size(), 1u) << "nothing modified, nothing asked";
    EXPECT_EQ(w.m_bClipValid, 0);
    EXPECT_TRUE(w.m_slots[CBarScreenDlg::kSlotClipboard].IsEmpty());
    EXPECT_EQ(w.m_lbPrograms.GetCount(), 0);
    EXPECT_EQ(w.m_bPowerOn, 0);
    EXPECT_EQ(w.m_nScreenNo, 0);
    EXPECT_EQ(w.m_nWidth, 128);
    EXPECT_EQ(w.m_bUntitled, 1);
    EXPECT_EQ(w.m_edText.GetWindowText(), "");
    EXPECT_EQ(w.windowTitle(), TitleNew(Home() + "/noname.QSD")) << "the folder of a.qsd";
}

TEST_F(FileCommands, SaveOnANewListGoesThroughSaveAsWithTheNonamePath) {
    struct Case {
        bool powerOn;
        // 23 header bytes and three records of 1024 give 3095; the power-on record adds another
        // 1024, giving 4119.
        qint64 size;
    } cases[] = {{false, 3095}, {true, 4119}};
    for (const Case& c : cases) {
        prompt.shown.clear();
        CBarScreenDlg& w = Open();
        Edit(w, {"one", "two", "three"});
        w.m_nScreenNo = 9;
        w.m_nWidth = 320;
        if (c.powerOn) {
            w.m_slots[CBarScreenDlg::kSlotPowerOn] = Program("power on");
            w.m_bPowerOn = 1;
        }
        const QString target = Place("shows/a.qsd");
        prompt.Path(target);
        w.OnCommand(res::kCmdFileSave);
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, Prompt::SaveFile);
        EXPECT_EQ(prompt.shown[0].text, "条屏数据文件(*.QSD)|*.qsd|所有文件|*.*||");
        EXPECT_EQ(prompt.shown[0].folder, Home());
        EXPECT_EQ(prompt.shown[0].name, Home() + "/noname.QSD");

        const ProgramRecord powerOn = Program("power on");
        EXPECT_EQ(FileContents(target),
                  FileImage(9, 320, 3, c.powerOn,
                            {Program("one"), Program("two"), Program("three")},
                            c.powerOn ? &powerOn : nullptr));
        // The literal size does not depend on FileImage, so a layout mistake shared by FileImage
        // and the saving code would still show if it changed the length.
        EXPECT_EQ(FileContents(target).size(), c.size);
        EXPECT_EQ(QString::fromUtf8(w.m_szWorkPath), Home() + "/shows");
        EXPECT_EQ(w.m_bUntitled | w.m_bModified, 0);
        EXPECT_EQ(w.windowTitle(), TitleOpened(target));
    }
}

// Open then Save gives back what the list holds: the flag whole, at most 222 records, the
// list up to its first empty program.
TEST_F(FileCommands, SaveWritesWhatOpenListed) {
    ProgramRecord empty;
    empty.Clear();
    const ProgramRecord powerOn = Program("power on");
    std::vector<ProgramRecord> many;
    // 230 is eight more than the list can take: p0 to p221 are expected back, and p222 to p229 are
    // dropped, with the count in the header lowered to 222.
    for (int i = 0; i < 230; ++i)
        many.push_back(Program(("p" + std::to_string(i)).c_str()));
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray saved;
    } cases[] = {
        {"power-on flag 7", FileImage(3, 96, 2, 7, {Program("a"), Program("b")}, &powerOn),
         FileImage(3, 96, 2, 7, {Program("a"), Program("b")}, &powerOn)},
        {"count 230", FileImage(3, 96, 230, 0, many),
         FileImage(3, 96, 222, 0, std::vector<ProgramRecord>(many.begin(), many.begin() + 222))},
        {"second record empty",
         FileImage(3, 96, 5, 0, {Program("a"), empty, Program("c"), Program("d"), Program("e")}),
         FileImage(3, 96, 1, 0, {Program("a")})},
    };
    for (const Case& c : cases) {
        const QString path = Place("list.qsd");
        PutFile(path, c.file);
        CBarScreenDlg& w = OpenedOn(path);
        // The opened list is unmodified and has a path, so Save writes straight to that file
        // without a dialog.
        w.OnCommand(res::kCmdFileSave);
        EXPECT_TRUE(prompt.shown.empty()) << c.what;
        EXPECT_EQ(FileContents(path), c.saved) << c.what;
    }
}

// Saving goes by the number of rows and so writes the empty program with a count of 2, while
// reading stops at the first empty record. Saving and reopening such a list therefore loses its
// last row.
TEST_F(FileCommands, ANewProgramStillWithoutTextIsSavedAndCounted) {
    CBarScreenDlg& w = OpenedOn(ListFile("a.qsd", {"one"}));
    w.NewProgram(); // line 002, its text still empty
    w.m_bModified = 1;
    w.OnCommand(res::kCmdFileSave);
    ProgramRecord empty;
    empty.Clear();
    EXPECT_EQ(FileContents(w.m_szFilePath), FileImage(7, 160, 2, 0, {Program("one"), empty}));
    prompt.Path(QString::fromUtf8(w.m_szFilePath)); // reopened: the list ends before it
    w.OnCommand(res::kCmdFileOpen);
    EXPECT_EQ(ListTexts(w), std::vector<std::string>{"one"});
}

TEST_F(FileCommands, FailedSaveKeepsTheOldFileAndChangesNothing) {
    const QString path = ListFile("a.qsd", {"old"});
    const QByteArray old = FileContents(path);
    CBarScreenDlg& w = OpenedOn(path);
    Edit(w, {"one", "two", "three"});
    bool saved = true;
    {
        // The old file has 1047 bytes and the new one would have 3095, so the limit of 2000 is hit
        // in the middle of writing. The block ends the limit before the checks run.
        FileSizeLimit fullDisk(2000);
        ASSERT_TRUE(fullDisk.Active());
        saved = w.FileSave();
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::Failure);
    EXPECT_EQ(prompt.shown[0].text, "保存文件 [" + path + "] 失败!");
    EXPECT_EQ(prompt.shown[0].caption, "保存");
    // An unchanged old file and no second file in the folder mean that a failed save neither
    // touches the target nor leaves a partial copy behind.
    EXPECT_EQ(FileContents(path), old);
    EXPECT_EQ(QDir(Home()).entryList(QDir::Files), QStringList{"a.qsd"}) << "no temporary left";
    EXPECT_EQ(w.m_bModified, 1);
    EXPECT_EQ(w.m_bUntitled, 0);
    EXPECT_EQ(ListTexts(w), (std::vector<std::string>{"one", "two", "three"}));
}

// A chosen name that exists and is no regular file is refused as a folder is: the node
// stays what it was (as root a device would otherwise be replaced by a regular file).
TEST_F(FileCommands, SaveAsOntoAPipeOrADeviceIsRefused) {
    struct Case {
        const char* name;
        mode_t type;
    } cases[] = {{"pipe", S_IFIFO}, {"device", S_IFCHR}, {"folder", S_IFDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = Home() + "/" + c.name;
        const QByteArray node = QFile::encodeName(target);
        // mknod makes a pipe without special rights, but a device usually needs root, so a failure
        // is accepted for the device alone and that case is skipped.
        const int made = c.type == S_IFDIR ? mkdir(node.constData(), 0755)
                                           : mknod(node.constData(), c.type | 0666, makedev(1, 3));
        if (made != 0) {
            EXPECT_EQ(c.type, S_IFCHR) << "only a device node needs root";
            continue;
        }
        prompt.shown.clear();
        CBarScreenDlg& w = Open();
        Edit(w, {"unsaved"});
        prompt.Path(target);
        EXPECT_FALSE(w.FileSaveAs());
        ASSERT_EQ(prompt.shown.size(), 2u);
        EXPECT_EQ(prompt.shown[1].kind, Prompt::Failure);
        EXPECT_EQ(prompt.shown[1].text, "保存文件 [" + target + "] 失败!");
        EXPECT_EQ(w.m_bModified, 1);
        // lstat does not follow links, so a link put in the node's place would show up as a
        // different type. The mask drops the permission bits, which depend on the umask.
        struct stat after {};
        ASSERT_EQ(lstat(node.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, c.type);
    }
}

// Started from a shell with a file size limit (SIGXFSZ at its default, which ends the
// process), the program still lives through a save past the limit: it fails, is reported
// and the list stays unsaved.
TEST_F(FileCommands, SaveBeyondAFileSizeLimitFailsAndTheProgramGoesOn) {
    const QString path = ListFile("a.qsd", {"old"});
    // Runs in the child process of EXPECT_EXIT, so the signal setting, the limit and the exit do
    // not reach the other tests. The default handling is set before InitInstance, whose start-up
    // has to change it. Failed expectations in the child are not seen by the parent, so the
    // outcome travels in the exit code: 0 as expected, 1 wrong result, 2 limit not set.
    const auto startAndSave = [&] {
        std::signal(SIGXFSZ, SIG_DFL);
        CBarScreenApp app([] { return std::unique_ptr<IScreenControl>(); });
        app.InitInstance(); // without a control the window ends at once, start-up done
        CBarScreenDlg& w = OpenedOn(path);
        Edit(w, {"one", "two", "three"});
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, and only after the list file has been opened, so the
        // save is the first step to meet it.
        limit.rlim_cur = 2000;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            std::_Exit(2);
        const bool saved = w.FileSave();
        const bool reported = prompt.shown.size() == 1 && prompt.shown[0].kind == Prompt::Failure;
        std::_Exit(!saved && reported && w.m_bModified == 1 ? 0 : 1);
    };
    EXPECT_EXIT(startAndSave(), ::testing::ExitedWithCode(0), "");
    // The file system is shared with the child, so the parent can check that the old file
    // survived. Death by SIGXFSZ would already have failed the line above, since it is not an exit
    // with code 0.
    EXPECT_EQ(FileContents(path), FileImage(7, 160, 1, 0, {Program("old")}));
}

// The chosen path and its folder are taken over even though the write fails, so a later Save would
// aim at the new name. The title changes only with a successful save, and the missing folder is
// not created.
TEST_F(FileCommands, SaveAsIntoAMissingFolderKeepsTheChosenNameAndTheChanges) {
    CBarScreenDlg& w = OpenedOn(ListFile("a.qsd", {"old"}));
    Edit(w, {"new"});
    const QString target = Home() + "/gone/b.qsd";
    prompt.Path(target);
    EXPECT_FALSE(w.FileSaveAs());
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].name, Home() + "/a.qsd") << "initial name: the current file";
    EXPECT_EQ(prompt.shown[1].text, "保存文件 [" + target + "] 失败!");
    EXPECT_EQ(QString::fromUtf8(w.m_szFilePath), target);
    EXPECT_EQ(QString::fromUtf8(w.m_szWorkPath), Home() + "/gone");
    EXPECT_EQ(w.m_bUntitled, 0);
    EXPECT_EQ(w.m_bModified, 1);
    EXPECT_EQ(w.windowTitle(), TitleOpened(Home() + "/a.qsd")) << "the title names a saved file";
}

// Yes to a save question whose save does not happen stops the command; No goes on.
TEST_F(FileCommands, NewAndOpenStopWhenTheSaveTheUserAskedForDoesNotHappen) {
    const QString other = ListFile("other.qsd", {"other"});
    // The values show up as numbers in the failure messages: with `what`, the part after the slash
    // is 0 for Cancelled up to 3 for Declined.
    enum Save { Cancelled, Fails, Written, Declined };
    struct Case {
        int command;
        Save save;
        bool goesOn;
    } cases[] = {
        {res::kCmdFileNew, Cancelled, false},  {res::kCmdFileNew, Fails, false},
        {res::kCmdFileNew, Written, true},     {res::kCmdFileNew, Declined, true},
        {res::kCmdFileOpen, Cancelled, false}, {res::kCmdFileOpen, Fails, false},
        {res::kCmdFileOpen, Written, true},    {res::kCmdFileOpen, Declined, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.command) + "/" + std::to_string(c.save);
        prompt.shown.clear();
        // An Open that stops early leaves the path queued for its dialog unused; without this, the
        // next pass would start with that stale answer.
        prompt.replies.clear();
        // A file from an earlier Written pass would otherwise satisfy the content check even if
        // this pass saved nothing.
        QFile::remove(Home() + "/saved.qsd");
        CBarScreenDlg& w = Open();
        Edit(w, {"unsaved"});
        // With a path and the untitled flag off, Yes saves directly to that path: it fails in the
        // missing folder and succeeds in the existing one. The other cases stay untitled, so Yes
        // would lead to Save As.
        if (c.save == Fails || c.save == Written) {
            const QString path = c.save == Fails ? Home() + "/gone/x.qsd" : Place("saved.qsd");
            std::strcpy(w.m_szFilePath, QFile::encodeName(path).constData());
            w.m_bUntitled = 0;
        }
        if (c.save == Declined)
            prompt.No();
        else
            prompt.Yes();
        // The empty path cancels Save As. It has to be queued before the path of other.qsd, or
        // Save As would take that one as its target.
        if (c.save == Cancelled)
            prompt.Path({}); // the Save As of the untitled list
        if (c.command == res::kCmdFileOpen)
            prompt.Path(other);
        w.OnCommand(c.command);

        EXPECT_EQ(prompt.shown[0].text, c.command == res::kCmdFileNew
                                            ? "建新文件前保存已修改的数据吗?"
                                            : "保存已修改的数据吗?")
            << what;
        if (c.goesOn) {
            EXPECT_EQ(ListTexts(w), c.command == res::kCmdFileNew
                                        ? std::vector<std::string>{}
                                        : std::vector<std::string>{"other"})
                << what;
        } else {
            EXPECT_EQ(ListTexts(w), std::vector<std::string>{"unsaved"}) << what;
            EXPECT_EQ(w.m_bModified, 1) << what;
            for (const Prompt& p : prompt.shown)
                EXPECT_NE(p.kind, Prompt::OpenFile) << what << ": Open opens nothing";
        }
        if (c.save == Written) {
            EXPECT_EQ(FileContents(Home() + "/saved.qsd"),
                      FileImage(0, 128, 1, 0, {Program("unsaved")}))
                << what;
        }
    }
}

TEST_F(FileCommands, CloseStaysOpenUntilTheSaveTheUserAskedForHappens) {
    CBarScreenDlg& w = Open();
    Edit(w, {"keep me"});
    // No path is queued for the Save As that follows, so it counts as cancelled and OnClose
    // returns false. The changes stay, which is why the second OnClose asks again and needs its
    // own Yes.
    prompt.Yes(); // Save As then cancelled
    EXPECT_FALSE(w.OnClose());
    EXPECT_EQ(prompt.shown.back().kind, Prompt::SaveFile);

    const QString target = Place("kept.qsd");
    prompt.Yes();
    prompt.Path(target);
    EXPECT_TRUE(w.OnClose());
    EXPECT_EQ(FileContents(target), FileImage(0, 128, 1, 0, {Program("keep me")}));

    // The next start reopens it.
    prompt.shown.clear();
    CBarScreenDlg& again = Open();
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(ListTexts(again), std::vector<std::string>{"keep me"});
    EXPECT_EQ(again.windowTitle(), TitleOpened(target));
}

TEST_F(FileCommands, PathsLongerThan255BytesAreRefusedNotCut) {
    // 1 + 300 + 4 = 305 bytes, over the limit of 255.
    const QString tooLong = "/" + QString(300, 'p') + ".qsd";
    const QString path = ListFile("a.qsd", {"one"});
    const QString message = "路径 [" + tooLong + "] 太长, 最多 255 字节!";

    CBarScreenDlg& w = OpenedOn(path);
    prompt.Path(tooLong);
    w.OnCommand(res::kCmdFileOpen);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].text, message);
    EXPECT_EQ(prompt.shown[1].caption, "打开");
    // A path that is too long is refused before the current list is given up, in contrast to a
    // missing or damaged file, which leaves a new list behind.
    EXPECT_EQ(ListTexts(w), std::vector<std::string>{"one"});
    EXPECT_EQ(QString::fromUtf8(w.m_szFilePath), path);

    prompt.shown.clear();
    Edit(w, {"two"});
    prompt.Path(tooLong);
    EXPECT_FALSE(w.FileSaveAs());
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].text, message);
    EXPECT_EQ(prompt.shown[1].caption, "保存");
    // The refused name is not taken over either, unlike a Save As that fails while writing: the
    // file path and work path still belong to a.qsd, and the changes remain unsaved.
    EXPECT_EQ(QString::fromUtf8(w.m_szFilePath), path);
    EXPECT_EQ(QString::fromUtf8(w.m_szWorkPath), Home());
    EXPECT_EQ(w.m_bModified, 1);
}

TEST_F(FileCommands, NewInAFolderTooDeepForTheNonameLeavesTheListWithoutAPath) {
    // The folder itself fits the 256-byte setting, but with the 11 bytes of "/noname.QSD" the path
    // comes to 261.
    const std::string deep = "/" + std::string(249, 'd'); // 250 bytes: "/noname.QSD" does not fit
    StoreSettings(QByteArray::fromStdString(deep), "");
    CBarScreenDlg& w = Open();
    EXPECT_TRUE(prompt.shown.empty()) << "the start-up open stays silent";
    EXPECT_STREQ(w.m_szFilePath, "");
    EXPECT_EQ(w.m_bUntitled, 1);

    // The same overlong name that start-up passed over silently is reported when the user asks for
    // New. The list is still emptied, and the title shows empty brackets because there is no path.
    w.OnCommand(res::kCmdFileNew);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              QString::fromStdString("路径 [" + deep + "/noname.QSD] 太长, 最多 255 字节!"));
    EXPECT_EQ(prompt.shown[0].caption, "新建文件");
    EXPECT_STREQ(w.m_szFilePath, "");
    EXPECT_EQ(w.windowTitle(), TitleNew(""));
    EXPECT_EQ(w.m_lbPrograms.GetCount(), 0);
}
