/*
 * Checks the dialog from its template layout through start-up, ticking and shutdown, by reading
 * its widgets, fields, recorded prompts and saved settings. Some tests take an initialised window
 * from the fixture's Open(); others construct CBarScreenDlg themselves, to see it before
 * initialisation or to run it through DoModal(). DoModal() and the About command block in an event
 * loop, so a test queues its steps on a zero-delay timer first and reads the results after the
 * call returns. The value DoModal() returns tells the endings apart: 0 for the exit command, 2 for
 * closing the window, -1 when there is no control to host.
 */
#include "support/WindowFixture.h"

#include "app/ControlFace.h"
#include "platform/widgets/DeferredIcon.h"
#include "platform/widgets/DialogBuilder.h"
#include "res/DialogTemplate.h"
#include "res/Menu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstring>

namespace {

// The widget must be a combo box. The texts come back in display order with their padding spaces,
// so a comparison also fixes each entry's index.
QStringList Entries(QWidget* w) {
    auto* combo = qobject_cast<QComboBox*>(w);
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Runs the event loop for about `ms`, delivering the window's tick.
void Spin(int ms) {
    QEventLoop loop;
    // The timer has to be set before exec(), which does not return until quit() is called.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Qt's push button, check box and radio button are siblings under QAbstractButton, so none of them
// is taken for another here. The "?" for an unlisted class matches no row of the layout table and
// shows up in the failure.
const char* KindName(QWidget* w) {
    if (qobject_cast<QListWidget*>(w))
        return "list";
    if (qobject_cast<QPushButton*>(w))
        return "button";
    if (qobject_cast<QLineEdit*>(w))
        return "edit";
    if (qobject_cast<QComboBox*>(w))
        return "droplist";
    if (qobject_cast<QCheckBox*>(w))
        return "check";
    if (qobject_cast<QRadioButton*>(w))
        return "radio";
    if (qobject_cast<QLabel*>(w))
        return "static";
    if (qobject_cast<CControlFace*>(w))
        return "control";
    return "?";
}

} // namespace

using MainWindow = WindowFixture;

TEST_F(MainWindow, ControlsStandAtTheirTemplatePositions) {
    CBarScreenDlg w(&control, prompt); // as built from the template, before initialisation
    // Template coordinates are in dialog units, whose pixel size depends on the font. Converting
    // with the surface's own font keeps the expected pixels right whatever font the machine
    // supplies.
    const DialogUnits du = dialogs::UnitsFor(w.Surface()->font());
    EXPECT_EQ(w.Surface()->size(), QSize(du.X(329), du.Y(150)));
    // Positions and widths are in dialog units. Row 1008, for example, must have its top left at
    // (du.X(188), du.Y(33)) and be du.X(71) wide; heights are not compared.
    struct Row {
        int id;
        const char* kind;
        const char* text;
        int x, y, cx;
    } rows[] = {
        {1000, "list", "", 8, 14, 131},
        {1001, "button", "新建", 8, 93, 39},
        {1002, "button", "剪切", 8, 111, 39},
        {1003, "button", "拷贝", 54, 93, 39},
        {1004, "button", "粘贴", 54, 111, 39},
        {1005, "button", "上移", 100, 93, 39},
        {1006, "button", "下移", 100, 111, 39},
        {1007, "edit", "", 156, 15, 164},
        {1008, "droplist", "", 188, 33, 71},
        {1009, "droplist", "", 289, 33, 32},
        {1011, "droplist", "", 171, 51, 32},
        {1012, "check", "播放完后显示日期时间", 229, 54, 91},
        {1013, "radio", "黄色", 161, 85, 30},
        {1014, "radio", "绿色", 204, 85, 28},
        {1015, "radio", "红色", 243, 85, 29},
        {1016, "radio", "混色", 283, 85, 29},
        {1017, "button", "插播", 187, 109, 39},
        {1018, "button", "直播", 247, 109, 39},
        {1024, "static", "000", 82, 131, 16},
        {1026, "static", "000", 247, 131, 16},
        {1037, "control", "", 301, 126, 17},
    };
    for (const Row& r : rows) {
        // A control is found by its object name, which is its template id in decimal.
        QWidget* c = w.Surface()->findChild<QWidget*>(QString::number(r.id));
        ASSERT_NE(c, nullptr) << r.id;
        EXPECT_STREQ(KindName(c), r.kind) << r.id;
        EXPECT_EQ(c->geometry().topLeft(), QPoint(du.X(r.x), du.Y(r.y))) << r.id;
        EXPECT_EQ(c->width(), du.X(r.cx)) << r.id;
        // Stays empty for lists, edits, drop lists and the control face, and their rows expect "".
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            text = b->text();
        if (auto* l = qobject_cast<QLabel*>(c))
            text = l->text();
        EXPECT_EQ(text, QString::fromUtf8(r.text)) << r.id;
    }
    // The group boxes are looked up by title, including the space on each side, and their
    // positions are not checked.
    QStringList groups;
    for (QGroupBox* g : w.Surface()->findChildren<QGroupBox*>())
        groups << g->title();
    EXPECT_TRUE(groups.contains(" 字符颜色 ") && groups.contains(" 节目编辑 ") &&
                groups.contains(" 节目表编辑 "));
}

TEST_F(MainWindow, TabOrderFollowsTheTemplate) {
    CBarScreenDlg& w = Open();
    const int order[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
                         1008, 1009, 1011, 1012, 1017, 1018, 1037};
    // The focus chain also links widgets that Tab skips, so the walk goes on until one accepts Tab
    // focus. Stopping on the starting widget keeps it from circling for ever when there is no
    // other stop.
    auto nextTabStop = [](QWidget* from) {
        QWidget* n = from->nextInFocusChain();
        while (n != from && !(n->focusPolicy() & Qt::TabFocus))
            n = n->nextInFocusChain();
        return n;
    };
    // Compares neighbours only: 15 ids give 14 pairs, and the wrap from 1037 back to 1000 is not
    // checked. The pair 1012, 1017 holds only if no radio button between them takes Tab.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(w.Control(order[i])), w.Control(order[i + 1])) << order[i];
    for (int id : {1013, 1024, 1026})
        EXPECT_FALSE(w.Control(id)->focusPolicy() & Qt::TabFocus) << id;
}

TEST_F(MainWindow, MenuHasEveryItemTextAndCommandId) {
    CBarScreenDlg& w = Open();
    // The menu is flattened in display order: a popup's title, then its items as "id=text", with
    // "-" for a separator. One comparison thus covers order, wording, separators and the command
    // ids.
    QStringList seen;
    for (QAction* popup : w.MenuBar()->actions()) {
        seen << popup->text();
        for (QAction* item : popup->menu()->actions())
            seen << (item->isSeparator() ? QString("-") : item->objectName() + "=" + item->text());
    }
    EXPECT_EQ(seen, QStringList({"文件", "32771=新  建", "32772=打  开...", "32773=保  存",
                                 "32774=另存为...", "-", "32775=退  出", "设置", "32778=通  讯...",
                                 "32779=条  屏...", "操作", "32780=全  部  发  送",
                                 "32781=从当前位置发送", "32782=复  位  条  屏", "工具",
                                 "32784=文本转换...", "帮助", "32777=关  于..."}));
}

TEST_F(MainWindow, InitialisationFillsTheListsAndFlags) {
    CBarScreenDlg& w = Open();
    EXPECT_EQ(Entries(w.Control(1008)), QStringList({"左移", "下移", "上移", "直接显示", "闪烁"}));
    EXPECT_EQ(Entries(w.Control(1009)), QStringList({"  0  ", "  1  ", "  2  ", "  3  ", "  4  ",
                                                     "  5  ", "  6  ", "  7  ", "  8  ", "  9  "}));
    QStringList delays = Entries(w.Control(1011));
    // Indexes up to 25 are read below, so a wrong size must stop the test here. The entries are
    // the numbers 0 to 24, padded to four characters, and then the one word at index 25.
    ASSERT_EQ(delays.size(), 26);
    EXPECT_EQ(delays[0], "  0 ");
    EXPECT_EQ(delays[24], " 24 ");
    EXPECT_EQ(delays[25], "静止");
    EXPECT_EQ(w.m_nColour, 0);
    // The OR is zero only when all five flags are zero.
    EXPECT_EQ(w.m_bModified | w.m_bEditArmed | w.m_bClipValid | w.m_bPowerOn | w.m_bAutoOpen, 0)
        << "the start-up open clears m_bAutoOpen";
    EXPECT_EQ(w.m_bUntitled, 1);
    EXPECT_EQ(w.m_nSendIndex, -1);
    EXPECT_EQ(w.m_nCommPort, 1);
    EXPECT_STREQ(w.m_szWorkPath, configHome.path().toUtf8().constData());
    EXPECT_EQ(w.windowTitle(), QString("中文条屏 V1.22  [%1/noname.QSD]").arg(configHome.path()));
}

// Counts which step each tick runs.
class CountingDlg : public CBarScreenDlg {
public:
    using CBarScreenDlg::CBarScreenDlg;
    // The overrides do not call the base class, so a tick is counted without the step's usual work
    // being done.
    int idle = 0;
    int sending = 0;
    void IdleStep() override { ++idle; }
    void SendingStep() override { ++sending; }
};

TEST_F(MainWindow, TickRunsTheIdleStepWhileIdleAndTheSendingStepWhileSending) {
    CountingDlg w(&control, prompt);
    // This window is not run through DoModal(), so initialisation is called by hand.
    w.OnInitDialog();
    Spin(350);
    EXPECT_GE(w.idle, 1);
    EXPECT_EQ(w.sending, 0);
    // No events run between this reset and the index change, so no idle tick can slip in. Any idle
    // count seen afterwards would come from a tick taken with index 0, which means sending; -1
    // means idle.
    w.idle = 0;
    w.m_nSendIndex = 0;
    Spin(350);
    EXPECT_GE(w.sending, 1);
    EXPECT_EQ(w.idle, 0);
}

TEST_F(MainWindow, ExitWritesTheSettingsAndEndsWithZero) {
    CBarScreenDlg w(&control, prompt);
    QTimer::singleShot(0, &w, [&] {
        w.m_nCommPort = 5;
        std::strcpy(w.m_szWorkPath, "/srv/lists");
        w.OnCommand(32775);
    });
    EXPECT_EQ(w.DoModal(), 0);
    // The values are read back through a separate settings object, so they must have been stored
    // and not merely held by the window.
    CRegSettings reg;
    reg.Open("Wendrell");
    // A read that leaves the buffer untouched shows up as "unset" in the failure.
    char work[256] = "unset";
    char last[256] = "unset";
    reg.GetString("WorkPath", work);
    reg.GetString("LastFile", last);
    EXPECT_STREQ(work, "/srv/lists");
    // The last file keeps its full path in the configuration directory although the work path was
    // changed: the two are stored independently.
    EXPECT_EQ(QString::fromUtf8(last), configHome.path() + "/noname.QSD");
    EXPECT_EQ(reg.GetUInt("CommPort", 0), 5u);
    EXPECT_TRUE(prompt.shown.empty()) << "nothing modified, nothing asked";
}

TEST_F(MainWindow, CloseAsksAboutUnsavedChangesAndEndsAsCancelled) {
    CBarScreenDlg w(&control, prompt);
    // The answer is set up before the window runs, because the question is asked inside DoModal().
    // Declining to save the list still leaves the settings written.
    prompt.No();
    QTimer::singleShot(0, &w, [&] {
        w.m_bModified = 1;
        w.close();
    });
    EXPECT_EQ(w.DoModal(), 2);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::Question);
    EXPECT_EQ(prompt.shown[0].text, "保存已修改的数据文件吗?");
    EXPECT_EQ(prompt.shown[0].caption, "退出");
    EXPECT_TRUE(QFile::exists(SettingsPath()));
}

TEST_F(MainWindow, EscapeDoesNotEndTheWindow) {
    CBarScreenDlg w(&control, prompt);
    bool stillOpen = false;
    QTimer::singleShot(0, &w, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Control(1000), &esc);
        // The check waits for another turn of the event loop, so a close that Escape had only
        // queued would have happened by then. OnExit() then ends the window, and the 0 below, not
        // 2, shows that it was this call that did.
        QTimer::singleShot(0, &w, [&] {
            stillOpen = w.isVisible();
            w.OnExit();
        });
    });
    EXPECT_EQ(w.DoModal(), 0);
    EXPECT_TRUE(stillOpen);
}

TEST_F(MainWindow, EnterInTheListPressesNothingAndOnAButtonPressesIt) {
    CBarScreenDlg w(&control, prompt);
    // Starting at -1 tells a step that never ran from a real count of 0.
    int listed = -1;
    int afterButton = -1;
    QTimer::singleShot(0, &w, [&] {
        auto enter = [](QWidget* target) {
            target->setFocus();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &key);
        };
        enter(w.Control(1000));
        listed = w.m_lbPrograms.GetCount();
        enter(w.Control(1001)); // "新建"
        afterButton = w.m_lbPrograms.GetCount();
        w.OnExit();
    });
    EXPECT_EQ(w.DoModal(), 0);
    EXPECT_EQ(listed, 0) << "Enter in the list is not a click of the first button";
    EXPECT_EQ(afterButton, 1);
}

TEST_F(MainWindow, AboutBoxFromTheHelpMenuShowsTheVersionAndEndsWithEnterOrEscape) {
    CBarScreenDlg& w = Open();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QString caption;
        QStringList texts;
        // Must be queued before OnCommand(), which returns only when the box has closed. Reaching
        // the checks after it therefore proves that the key ended the box.
        QTimer::singleShot(0, &w, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            for (QLabel* l : box->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
        });
        w.OnCommand(32777);
        EXPECT_EQ(caption, "关于");
        EXPECT_EQ(texts, QStringList({"条屏管理系统 1.20"}));
    }
}

// The icon is drawn with the image formats every Qt has: no plugin makes it appear.
TEST_F(MainWindow, IconShowsAsTheWindowsIconAndInTheAboutBox) {
    // Looks at one pixel, the centre: (16, 16) in a 32 by 32 image. It must be fully opaque, and
    // the null test comes first because a null image has no pixels to read.
    const auto drawn = [](const QImage& image) {
        return !image.isNull() && qAlpha(image.pixel(image.width() / 2, image.height() / 2)) == 255;
    };
    CBarScreenDlg& w = Open();
    for (int size : {16, 32, 48})
        EXPECT_TRUE(drawn(w.windowIcon().pixmap(size).toImage())) << size;
    QImage inAbout;
    QTimer::singleShot(0, &w, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        for (QLabel* l : box->findChildren<QLabel*>())
            if (!l->pixmap().isNull())
                inAbout = l->pixmap().toImage();
        box->close();
    });
    w.OnCommand(32777);
    EXPECT_TRUE(drawn(inAbout));
}

// The start-up makes icons it does not draw: their images come when first asked for, once.
TEST(DeferredIcon, IsMadeOnceWhenFirstAskedFor) {
    int made = 0;
    const QIcon icon = DeferredIcon([&made] {
        ++made;
        QPixmap image(32, 32);
        image.fill(Qt::red);
        return QIcon(image);
    });
    // Copied before anything is made, to show that both copies share one making. Asking for the
    // sizes triggers it; the copy's pixmap then reuses the result, scaled from 32 to 16 pixels,
    // and the count stays at 1.
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(copy.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(made, 1);
}

TEST_F(MainWindow, MissingControlEndsTheWindowAtOnceWithMinusOne) {
    CBarScreenDlg w(nullptr, prompt);
    // No step is queued to end the window, so DoModal() has to return by itself.
    EXPECT_EQ(w.DoModal(), -1);
    EXPECT_FALSE(QFile::exists(SettingsPath())) << "OnInitDialog never ran";
}

TEST_F(MainWindow, FaceShowsWhetherThePortIsOpen) {
    CBarScreenDlg& w = Open();
    EXPECT_FALSE(w.Face()->IsLit());
    // No events are run between the calls and the checks: the face must follow the port's state
    // immediately.
    w.m_ocx.OpenPort(1);
    EXPECT_TRUE(w.Face()->IsLit());
    w.m_ocx.ClosePort();
    EXPECT_FALSE(w.Face()->IsLit());
}
