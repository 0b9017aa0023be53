/*
 * Drives the text conversion dialog as a user would, through its controls and inside its modal
 * loop, and checks what is left in the files and in the main window. RunCommand starts the command
 * and hands the open dialog to a lambda, which presses buttons by their ids. Questions and file
 * choices go to a scripted prompt: replies are queued before the click that needs them, and what
 * was asked is read back from prompt.shown. WindowState compares the main window before and after
 * a run. The tests go from opening values through file choice, refusals and overwriting to the
 * final question and the other ways out.
 */
#include "support/FileBytes.h"
#include "support/WindowFixture.h"

#include "app/TextConvertDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

// A window whose sending step does nothing, so that a run "under way" stays where a test put
// it while the dialog's modal loop delivers ticks.
class QuietWindow : public CBarScreenDlg {
public:
    using CBarScreenDlg::CBarScreenDlg;
    void SendingStep() override {}
};

// Ids used below: 1030 screen number, 1033 width, 1008 mode, 1009 speed, 1011 delay, 1012 date
// flag, 1016 one of the colour radios, 1031 the path shown, 1032 choose a file, 1034 convert, 1035
// give up.
QComboBox* Combo(CTextConvertDlg& d, int id) {
    return d.Control<QComboBox>(id);
}
QString Shown(CTextConvertDlg& d, int id) {
    return Combo(d, id)->currentText();
}
QWidget* ConvertButton(CTextConvertDlg& d) {
    return d.Control(1034);
}
void Click(CTextConvertDlg& d, int id) {
    d.Control<QPushButton>(id)->click();
}
// The id in the button group is the colour value that goes into the cells; it is -1 when no radio
// is checked.
int CheckedColour(CTextConvertDlg& d) {
    return d.findChild<QButtonGroup*>()->checkedId();
}

QStringList Entries(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// What "unchanged" means for the main window after a run without a result.
struct WindowState {
    // These are copies, so the window may change afterwards. The two paths are compared up to
    // their closing zero, the program slots byte for byte.
    QByteArray filePath, workPath, records;
    int flags[6];
    QString title;
    int listCount;

    explicit WindowState(const CBarScreenDlg& w)
        : filePath(w.m_szFilePath), workPath(w.m_szWorkPath),
          records(reinterpret_cast<const char*>(w.m_slots), sizeof w.m_slots),
          flags{w.m_bModified,  w.m_bUntitled, w.m_bPowerOn,
                w.m_bClipValid, w.m_bAutoOpen, w.m_nSendIndex},
          title(w.windowTitle()), listCount(w.m_lbPrograms.GetCount()) {}
    bool operator==(const WindowState& o) const {
        return filePath == o.filePath && workPath == o.workPath && records == o.records &&
               std::memcmp(flags, o.flags, sizeof flags) == 0 && title == o.title &&
               listCount == o.listCount;
    }
};

// Each test gets a window whose working folder is a fresh temporary one, so the files that a
// conversion makes land there and vanish with it.
class TextConvertDialog : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        win = std::make_unique<QuietWindow>(&control, prompt);
        win->OnInitDialog();
        // Set after OnInitDialog, so that this folder holds whatever the window put there while
        // starting.
        std::strcpy(win->m_szWorkPath, QFile::encodeName(files.path()).constData());
    }

    QString FilePath(const char* name) const { return files.filePath(QString::fromUtf8(name)); }

    // Runs the conversion command (by default its handler); `inside` runs once the dialog is
    // open. A dialog still open after it is ended by the test, so that nothing hangs, and
    // counted in stillOpen.
    void RunCommand(const std::function<void(CTextConvertDlg&)>& inside,
                    const std::function<void()>& command = {}) {
        dialogSeen = stillOpen = false;
        QObject guard; // no timer outlives the command
        // The command blocks in the dialog's modal loop, so the work is queued before it starts
        // and runs from that loop. If no dialog opens, dialogSeen stays false.
        QTimer::singleShot(0, &guard, [&] {
            auto* d = qobject_cast<CTextConvertDlg*>(QApplication::activeModalWidget());
            if (!d)
                return;
            dialogSeen = true;
            inside(*d);
            // The dialog may be gone by the time the second timer fires, if `inside` ended it; the
            // QPointer is then null.
            QPointer<CTextConvertDlg> alive(d);
            // Queued from the first timer, this runs only after `inside` has returned, so an
            // ending it asked for has already taken effect.
            QTimer::singleShot(0, &guard, [&, alive] {
                if (alive && alive->isVisible()) {
                    stillOpen = true;
                    // The result differs from Qt's Accepted (1) and Rejected (0), so it cannot
                    // pass for either.
                    alive->done(-5);
                }
            });
        });
        if (command)
            command();
        else
            win->OnTextConvert();
    }

    // Chooses `path` through "查找..." and presses "转换", answering its questions in turn.
    void BrowseAndConvert(CTextConvertDlg& d, const QString& path,
                          std::initializer_list<bool> answers = {}) {
        prompt.Path(path);
        Click(d, 1032);
        for (bool yes : answers)
            prompt.replies.push_back({yes, {}});
        Click(d, 1034);
    }

    // Declared before the window, so the folder is removed only after the window has been
    // destroyed.
    QTemporaryDir files;
    std::unique_ptr<QuietWindow> win;
    bool dialogSeen = false;
    bool stillOpen = false;
};

} // namespace

// Follows the main window's values into the dialog's members, its controls and finally the bytes
// of the file. The width of 320 dots becomes index 320 / 16 - 5 = 15, which the list shows as 20.
TEST_F(TextConvertDialog, OpensWithTheMainWindowsValuesAndConvertsWithThem) {
    win->m_nScreenNo = 7;
    win->m_nWidth = 20 * 16;
    win->m_cbMode.SetCurSel(1);   // "下移"
    win->m_cbSpeed.SetCurSel(-1); // no entry, as for "直接显示" and "闪烁"
    win->m_cbDelay.SetCurSel(25); // "静止"
    // The check box and the radios count as the controls show them, not as the members hold.
    win->m_bDateTime = 0;
    win->DateTimeBox()->setChecked(true);
    win->ColourGroup()->button(2)->setChecked(true);
    PutFile(FilePath("news.txt"), "甲乙\r\n\r\nABC\r\n");

    RunCommand([&](CTextConvertDlg& d) {
        EXPECT_EQ(d.m_nScreenIndex, 7);
        EXPECT_EQ(d.m_nWidthIndex, 15);
        EXPECT_EQ(d.m_nModeIndex, 1);
        EXPECT_EQ(d.m_nSpeedIndex, -1);
        EXPECT_EQ(d.m_nDelayIndex, 25);
        EXPECT_EQ(d.m_bDateFlag, 1);
        EXPECT_EQ(d.m_nColourIndex, 2);
        EXPECT_STREQ(d.m_szOutPath, win->m_szWorkPath);
        EXPECT_EQ(Entries(Combo(d, 1008)),
                  QStringList({"左移", "上移", "下移", "直接显示", "闪烁"}));
        EXPECT_EQ(Combo(d, 1030)->count(), 64);
        EXPECT_EQ(Combo(d, 1033)->count(), 26);
        EXPECT_EQ(Combo(d, 1011)->count(), 26);
        EXPECT_EQ(Shown(d, 1030).trimmed(), "7");
        EXPECT_EQ(Shown(d, 1033), " 20");
        // The index is carried over, not the name: the dialog lists the modes in its own order, so
        // index 1 reads differently here than in the main window.
        EXPECT_EQ(Shown(d, 1008), "上移");
        EXPECT_EQ(Combo(d, 1009)->currentIndex(), -1);
        EXPECT_EQ(Shown(d, 1011), "静止");
        EXPECT_TRUE(d.Control<QCheckBox>(1012)->isChecked());
        EXPECT_EQ(CheckedColour(d), 2);
        // Converting stays off until a text file has been chosen.
        EXPECT_FALSE(ConvertButton(d)->isEnabled());
        BrowseAndConvert(d, FilePath("news.txt"), {true}); // open it
    });

    ASSERT_TRUE(dialogSeen);
    EXPECT_FALSE(stillOpen);
    // No question about replacing comes between the two, since news.qsd did not exist yet.
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::OpenFile);
    EXPECT_EQ(prompt.shown[0].text, "文本文件(*.txt)|*.txt|所有文件|*.*||");
    EXPECT_EQ(prompt.shown[0].folder, files.path());
    const QString out = FilePath("news.qsd");
    EXPECT_EQ(prompt.shown[1].kind, Prompt::Question);
    EXPECT_EQ(prompt.shown[1].text, "转换完成,打开生成的条屏节目文件\n\n" + out + " ?");
    EXPECT_EQ(prompt.shown[1].caption, "自动转换");

    const QByteArray bytes = FileContents(out);
    ASSERT_EQ(bytes.size(), 23 + 2 * 1024);
    // The header after its 14 bytes of signature: screen 7, width 0x0140 = 320, two programs, each
    // low byte first, then zeros.
    EXPECT_EQ(bytes.mid(14, 9), QByteArray("\x07\x00\x40\x01\x02\x00\x00\x00\x00", 9));
    for (int k = 0; k < 2; ++k) {
        const char* record = bytes.constData() + 23 + k * 1024;
        EXPECT_EQ(QByteArray(record, 4), QByteArray("\x01\xff\xfa\x01", 4))
            << "mode 1 as chosen, no speed 255, still 250, date 1";
        EXPECT_EQ(record[4], 2) << "colour of the first cell";
    }
    // A record starts with 4 attribute bytes, followed by colour and character for each cell, so
    // the first character is at offset 5.
    EXPECT_EQ(bytes[23 + 1024 + 5], 'A');
}

// A successful choice loads the controls afresh from the values the dialog opened with, so
// settings changed before it are lost; a cancelled one leaves them alone. Settings meant for the
// conversion must be made after choosing.
TEST_F(TextConvertDialog, ChoosingAFileShowsTheOpeningValuesAgain) {
    win->m_nScreenNo = 3;
    win->m_cbMode.SetCurSel(0);
    PutFile(FilePath("a.txt"), "x");
    RunCommand([&](CTextConvertDlg& d) {
        // These four differ from the opening values, so the reset below can be seen.
        Combo(d, 1030)->setCurrentIndex(20);
        Combo(d, 1008)->setCurrentIndex(3);
        d.Control<QCheckBox>(1012)->setChecked(true);
        d.Control<QRadioButton>(1016)->setChecked(true);

        Click(d, 1032); // cancelled: nothing changes
        EXPECT_EQ(Shown(d, 1030).trimmed(), "20");
        EXPECT_FALSE(ConvertButton(d)->isEnabled());
        EXPECT_STREQ(d.m_szOutPath, win->m_szWorkPath);

        prompt.Path(FilePath("a.txt"));
        Click(d, 1032);
        EXPECT_EQ(Shown(d, 1030).trimmed(), "3");
        EXPECT_EQ(Shown(d, 1008), "左移");
        EXPECT_FALSE(d.Control<QCheckBox>(1012)->isChecked());
        EXPECT_EQ(CheckedColour(d), 0);
        EXPECT_EQ(d.Control<QLineEdit>(1031)->text(), FilePath("a.txt"));
        EXPECT_EQ(QFile::decodeName(d.m_szOutPath), FilePath("a.qsd"));
        EXPECT_TRUE(ConvertButton(d)->isEnabled());

        Click(d, 1032); // a second cancelled choice keeps the button on
        EXPECT_TRUE(ConvertButton(d)->isEnabled());
        Click(d, 1035);
    });
    EXPECT_FALSE(stillOpen);
    // Choosing a file only derives the output path; nothing is written before the convert button
    // is pressed.
    EXPECT_FALSE(QFile::exists(FilePath("a.qsd")));
}

TEST_F(TextConvertDialog, LaterChoiceStartsInTheFolderOfTheTextFile) {
    ASSERT_TRUE(QDir(files.path()).mkdir("texts"));
    PutFile(FilePath("texts/a.txt"), "x");
    RunCommand([&](CTextConvertDlg& d) {
        prompt.Path(FilePath("texts/a.txt"));
        Click(d, 1032);
        // No reply is queued, yet the prompt still records the folder in which this choice
        // started.
        Click(d, 1032); // cancelled
        Click(d, 1035);
    });
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].folder, files.path()) << "the first: the working folder";
    EXPECT_EQ(prompt.shown[1].folder, FilePath("texts"));
}

// The choice itself accepts a path that does not exist; the failure comes on converting. The
// dialog stays open with the button off, so another file has to be chosen first.
TEST_F(TextConvertDialog, TextFileThatCannotBeOpenedTurnsConvertOff) {
    RunCommand([&](CTextConvertDlg& d) {
        BrowseAndConvert(d, FilePath("missing.txt"));
        EXPECT_FALSE(ConvertButton(d)->isEnabled());
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].kind, Prompt::Failure);
    EXPECT_EQ(prompt.shown[1].text, "打开文件 [" + FilePath("missing.txt") + "] 失败!");
    EXPECT_EQ(prompt.shown[1].caption, "自动转换");
    EXPECT_FALSE(QFile::exists(FilePath("missing.qsd")));
}

// Both paths are refused on choosing, before a conversion could start, and the edit, the button
// and the output path stay as they were.
TEST_F(TextConvertDialog, OverLongPathsAreRefusedNotCut) {
    const QString dir = files.path() + "/";
    // Room is counted in encoded bytes, not characters, as 255 is the limit for the stored path.
    // The second case has 253 bytes, and 257 with the extension.
    const int room = 255 - static_cast<int>(QFile::encodeName(dir).size());
    struct Case {
        QString chosen;
    } cases[] = {
        {dir + QString(room - 4, 'n') + ".txt" + "x"}, // 256 bytes chosen
        {dir + QString(room - 2, 'n')},                // fits, but not with ".qsd"
    };
    for (const Case& c : cases) {
        // The cases share one prompt, so the list of what was shown starts afresh for the count
        // below.
        prompt.shown.clear();
        RunCommand([&](CTextConvertDlg& d) {
            prompt.Path(c.chosen);
            Click(d, 1032);
            EXPECT_TRUE(d.Control<QLineEdit>(1031)->text().isEmpty());
            EXPECT_FALSE(ConvertButton(d)->isEnabled());
            EXPECT_STREQ(d.m_szOutPath, win->m_szWorkPath);
        });
        ASSERT_EQ(prompt.shown.size(), 2u);
        EXPECT_EQ(prompt.shown[1].kind, Prompt::Failure);
        EXPECT_TRUE(prompt.shown[1].text.startsWith("路径 [" + c.chosen + "] 太长"));
    }
}

// No to replacing returns to the open dialog with the button still on, so a second press asks
// again. That makes four prompts: the file choice, the question twice, then the offer to open.
TEST_F(TextConvertDialog, ExistingDataFileIsReplacedOnlyWhenTheUserSaysYes) {
    PutFile(FilePath("news.txt"), "new text\n");
    PutFile(FilePath("news.qsd"), "old bytes");
    RunCommand([&](CTextConvertDlg& d) {
        BrowseAndConvert(d, FilePath("news.txt"), {false}); // keep the old file
        EXPECT_EQ(FileContents(FilePath("news.qsd")), "old bytes");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(ConvertButton(d)->isEnabled());

        // Both are queued ahead because one click asks both questions.
        prompt.Yes(); // replace
        prompt.No();  // do not open
        Click(d, 1034);
    });
    EXPECT_FALSE(stillOpen);
    ASSERT_EQ(prompt.shown.size(), 4u);
    for (int k : {1, 2}) {
        EXPECT_EQ(prompt.shown[k].kind, Prompt::Question);
        EXPECT_EQ(prompt.shown[k].text, "文件 [" + FilePath("news.qsd") + "] 已存在, 替换它吗?");
        EXPECT_EQ(prompt.shown[k].caption, "自动转换");
    }
    EXPECT_TRUE(prompt.shown[3].text.startsWith("转换完成"));
    // One line of text gives one record after the 23 bytes of header.
    EXPECT_EQ(FileContents(FilePath("news.qsd")).size(), 23 + 1024);
}

// The output name derived from list.qsd is list.qsd again. The refusal comes instead of the
// question about replacing, as a Yes there would destroy the text being read.
TEST_F(TextConvertDialog, ConvertingAFileOntoItselfIsRefused) {
    PutFile(FilePath("list.qsd"), "Wendrell V1.0");
    RunCommand([&](CTextConvertDlg& d) { BrowseAndConvert(d, FilePath("list.qsd")); });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].kind, Prompt::Failure);
    EXPECT_EQ(prompt.shown[1].text, "文件 [" + FilePath("list.qsd") + "] 不能转换到它自己!");
    EXPECT_EQ(FileContents(FilePath("list.qsd")), "Wendrell V1.0");
}

TEST_F(TextConvertDialog, DataFileThatCannotBeCreatedIsReported) {
    PutFile(FilePath("news.txt"), "text\n");
    // The folder counts as existing, so the question about replacing comes first, and creating the
    // file fails after the Yes.
    ASSERT_TRUE(QDir(files.path()).mkdir("news.qsd")); // a folder stands where the file goes
    RunCommand([&](CTextConvertDlg& d) {
        BrowseAndConvert(d, FilePath("news.txt"), {true}); // replace what is there
        EXPECT_TRUE(ConvertButton(d)->isEnabled()) << "a further press tries again";
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompt.shown.size(), 3u);
    EXPECT_EQ(prompt.shown[2].kind, Prompt::Failure);
    EXPECT_EQ(prompt.shown[2].text, "创建文件 [" + FilePath("news.qsd") + "] 失败!");
    EXPECT_EQ(prompt.shown[2].caption, "自动转换");
}

// Opening the result replaces the window's list, so the run under way is stopped, the flags are
// cleared and the working folder moves to that of the new file. The text lies in a subfolder to
// make that move visible.
TEST_F(TextConvertDialog, YesToTheFinalQuestionOpensTheNewFileInTheMainWindow) {
    QDir(files.path()).mkdir("texts");
    PutFile(FilePath("texts/news.txt"), "one\ntwo\n");
    win->m_bModified = 1;
    win->m_bPowerOn = 1;
    win->m_bClipValid = 1;
    win->m_bEditArmed = 1;
    win->m_bUntitled = 0;
    win->m_nSendIndex = 4; // a run under way
    // Queued first because the question about saving comes before the dialog opens.
    prompt.No();           // do not save
    RunCommand(
        [&](CTextConvertDlg& d) { BrowseAndConvert(d, FilePath("texts/news.txt"), {true}); });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(prompt.shown[0].text, "保存当前已修改的数据文件吗?");
    EXPECT_EQ(prompt.shown[0].caption, "文本转换");
    EXPECT_EQ(win->m_nSendIndex, -1);
    ASSERT_FALSE(control.log.empty());
    EXPECT_EQ(control.log.back(), "ClosePort()") << "the run's port is closed";
    // The OR is 0 only if all four flags are 0.
    EXPECT_EQ(win->m_bModified | win->m_bPowerOn | win->m_bClipValid | win->m_bAutoOpen, 0)
        << "the changes are discarded; the silent open has run";
    EXPECT_EQ(QFile::decodeName(win->m_szWorkPath), FilePath("texts"));
    // The main window now shows the converted list as its current, untitled file.
    EXPECT_EQ(QFile::decodeName(win->m_szFilePath), FilePath("texts/news.qsd"));
    EXPECT_EQ(win->m_bUntitled, 0) << "a successful open names the file";
    ASSERT_EQ(win->m_lbPrograms.GetCount(), 2);
    EXPECT_EQ(win->m_lbPrograms.GetText(0), "001:one");
    EXPECT_EQ(win->m_lbPrograms.GetText(1), "002:two");
    EXPECT_EQ(win->m_lbPrograms.GetCurSel(), 0);
}

TEST_F(TextConvertDialog, NoToTheFinalQuestionLeavesTheMainWindowAsItWas) {
    PutFile(FilePath("news.txt"), "one\n");
    // Set to 1 so that a reset of either flag would show in the comparison.
    win->m_bPowerOn = 1;
    win->m_bClipValid = 1;
    const WindowState before(*win);
    RunCommand([&](CTextConvertDlg& d) { BrowseAndConvert(d, FilePath("news.txt"), {false}); });
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(QFile::exists(FilePath("news.qsd")));
    // The new file exists, but neither the window's paths, list and title nor the port have been
    // touched.
    EXPECT_TRUE(WindowState(*win) == before);
    EXPECT_TRUE(control.log.empty());
}

// The window's list came from the file that the conversion then replaced and did not open:
// that list is saved nowhere any more, so it counts as modified.
TEST_F(TextConvertDialog, ReplacingTheWindowsOwnFileLeavesItsListUnsaved) {
    PutFile(FilePath("news.txt"), "new text\n");
    struct Case {
        const char* what;
        std::vector<bool> answers; // replace?, then open?
        int modified;
    } cases[] = {{"replaced, not opened", {true, false}, 1}, {"kept", {false}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, since the first one replaces it.
        PutFile(FilePath("news.qsd"), FileImage(0, 128, 0, 0, {}));
        win->m_bModified = 0;
        prompt.Path(FilePath("news.qsd"));
        // Opening through the menu command makes news.qsd the window's current file, the one that
        // the conversion then finds in its way.
        win->OnCommand(32772); // 打开
        ASSERT_EQ(win->m_bUntitled, 0);
        ASSERT_EQ(win->m_bModified, 0);
        RunCommand([&](CTextConvertDlg& d) {
            prompt.Path(FilePath("news.txt"));
            Click(d, 1032);
            // In the second case the single No keeps the file, and the dialog, still open, is
            // ended by RunCommand.
            for (bool yes : c.answers)
                prompt.replies.push_back({yes, {}});
            Click(d, 1034);
        });
        EXPECT_EQ(win->m_bModified, c.modified);
        EXPECT_EQ(QFile::decodeName(win->m_szFilePath), FilePath("news.qsd"));
    }
}

// Each way is tried without and with a chosen file. In the second round the convert button is on,
// so a key that pressed it would leave a news.qsd behind.
TEST_F(TextConvertDialog, EveryOtherWayOutIsNoAction) {
    PutFile(FilePath("news.txt"), "one\n");
    // One snapshot serves all rounds, since none of them may change the window; choosing a file
    // must not move its working folder either.
    const WindowState before(*win);
    struct Way {
        const char* name;
        std::function<void(CTextConvertDlg&)> leave;
    } ways[] = {
        {"Enter in a list",
         [](CTextConvertDlg& d) {
             // Return and the keypad's Enter are different keys in Qt, so both are tried, one in a
             // list and one in the edit.
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(d.Control(1030), &enter);
         }},
        {"Enter in the edit",
         [](CTextConvertDlg& d) {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
             QCoreApplication::sendEvent(d.Control(1031), &enter);
         }},
        {"Escape",
         [](CTextConvertDlg& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(d.Control(1008), &esc);
         }},
        {"放弃", [](CTextConvertDlg& d) { Click(d, 1035); }},
        {"close box", [](CTextConvertDlg& d) { d.close(); }},
    };
    for (const Way& way : ways) {
        for (bool chosen : {false, true}) {
            RunCommand([&](CTextConvertDlg& d) {
                if (chosen) {
                    prompt.Path(FilePath("news.txt"));
                    Click(d, 1032);
                }
                way.leave(d);
            });
            EXPECT_TRUE(dialogSeen) << way.name;
            EXPECT_FALSE(stillOpen) << way.name << " ends the dialog";
            EXPECT_TRUE(WindowState(*win) == before) << way.name;
            EXPECT_FALSE(QFile::exists(FilePath("news.qsd"))) << way.name;
        }
    }
}

// After a Yes the conversion goes on only if the save succeeded. The list has no name and no path
// is queued, so the choice of a name is cancelled, the command stops, and the changes stay marked.
TEST_F(TextConvertDialog, SaveQuestionYesWithoutASaveOpensNoDialog) {
    win->m_bModified = 1; // an untitled list: a save needs a name, and none is chosen
    prompt.Yes();
    RunCommand([&](CTextConvertDlg& d) { Click(d, 1035); });
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(prompt.shown[0].text, "保存当前已修改的数据文件吗?");
    EXPECT_EQ(win->m_bModified, 1) << "the changes are kept";

    prompt.shown.clear();
    prompt.No();
    RunCommand([&](CTextConvertDlg& d) { Click(d, 1035); });
    EXPECT_TRUE(dialogSeen) << "No goes on without saving";
    // No at this point discards nothing yet; the flag is cleared only when the converted file is
    // opened.
    EXPECT_EQ(win->m_bModified, 1);
}

// Goes through OnCommand instead of calling the handler, so the menu id is checked as well.
TEST_F(TextConvertDialog, MenuCommandRunsTheConversion) {
    QString title;
    RunCommand(
        [&](CTextConvertDlg& d) {
            title = d.windowTitle();
            Click(d, 1035);
        },
        [&] { win->OnCommand(32784); });
    EXPECT_TRUE(dialogSeen);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(title, "自动转换");
}

// With no default button, Enter acts on the button that has the focus: here it opens the file
// choice, which is cancelled, and the dialog stays. In a list or the edit the same key ends the
// dialog.
TEST_F(TextConvertDialog, EnterPressesTheFocusedButtonAndNoneIsTheDefault) {
    RunCommand([&](CTextConvertDlg& d) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        d.Control(1032)->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d.Control(1032), &enter);
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::OpenFile);
}
