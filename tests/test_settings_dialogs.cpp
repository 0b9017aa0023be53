/*
 * Opens the port and screen dialogs through the main window's commands, ends them by each route a
 * user has, and checks what they showed and what the window then holds. A command does not come
 * back until its dialog has ended, so these tests first queue their work with WhenOpen, then call
 * OnCommand, then compare what the queued work left in local variables. The last two tests build
 * dialogs directly, without a window, to check layout and typed control lookup.
 */
#include "support/FileBytes.h"
#include "support/WindowFixture.h"

#include "app/CommSetDlg.h"
#include "app/ScreenSetDlg.h"
#include "app/TextConvertDlg.h"
#include "platform/widgets/DialogBuilder.h"
#include "res/ControlIds.h"
#include "res/Menu.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

enum class End { Ok, Cancel, Enter, Escape, CloseBox };

// Controls carry their numeric id as object name. The result is null unless one child has both
// that name and that type, so callers must pass the id of a list.
QComboBox* List(QWidget* dlg, int id) {
    return dlg->findChild<QComboBox*>(QString::number(id));
}

QPushButton* Button(QWidget* dlg, int id) {
    return dlg->findChild<QPushButton*>(QString::number(id));
}

// sendEvent delivers the press before it returns, so the event can live on the stack. A press that
// the widget ignores is passed to its parent, which is how Return or Escape sent to a list can
// reach the dialog.
void Key(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
}

// Ends the open dialog the way a user would.
void Finish(QDialog* dlg, End end) {
    switch (end) {
    case End::Ok:
        Button(dlg, 1)->click();
        break;
    case End::Cancel:
        Button(dlg, 2)->click();
        break;
    case End::Enter:
        Key(dlg->focusWidget(), Qt::Key_Return);
        break;
    case End::Escape:
        Key(dlg->focusWidget(), Qt::Key_Escape);
        break;
    case End::CloseBox:
        dlg->close();
        break;
    }
}

// Runs `act` on the modal dialog once the command has opened it. A dialog that `act` leaves
// open fails the test instead of hanging it.
void WhenOpen(std::function<void(QDialog*)> act) {
    // The zero timer fires in the event loop that the modal dialog runs, so WhenOpen must be
    // called before the command. The function is captured by value because the parameter is gone
    // by then; the test's locals that it refers to are still alive, as the test is waiting inside
    // OnCommand.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr) << "no modal dialog is open";
        // Armed before act runs, so that it covers an act which returns without ending the dialog.
        // With dlg as context, Qt drops the call if the dialog is destroyed first.
        QTimer::singleShot(2000, dlg, [dlg] {
            ADD_FAILURE() << "the dialog did not end";
            dlg->done(0);
        });
        act(dlg);
    });
}

QStringList Texts(QComboBox* list, int role = Qt::DisplayRole) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemData(i, role).toString();
    return out;
}

} // namespace

using SettingsDialogs = WindowFixture;

// Ports count from 1 and list entries from 0: port 3 opens on index 2, and picking index 7 stores
// 8 on OK. Ports 0 and 9 match no entry, so the list opens at index -1; OK without a choice then
// stores -1 + 1 = 0, while Cancel leaves 9 as it was. Cancel, Escape and the close box must each
// drop a choice already made.
TEST_F(SettingsDialogs, PortDialogShowsThePortAndStoresTheChoiceOnOkOnly) {
    struct Case {
        std::uint16_t port;
        int choose; // index the user picks; -1: none
        End end;
        const char* opensOn; // text of the selected entry; "" for none
        std::uint16_t stored;
    } cases[] = {
        {3, -1, End::Cancel, "Com3", 3},  {3, 7, End::Ok, "Com3", 8},
        {3, 7, End::Cancel, "Com3", 3},   {3, 7, End::Escape, "Com3", 3},
        {3, 7, End::CloseBox, "Com3", 3}, {3, 0, End::Enter, "Com3", 1},
        {1, -1, End::Ok, "Com1", 1},      {8, -1, End::Ok, "Com8", 8},
        {9, -1, End::Ok, "", 0},          {0, -1, End::Ok, "", 0},
        {0, 4, End::Ok, "", 5},           {9, -1, End::Cancel, "", 9},
    };
    CBarScreenDlg& w = Open();
    const QString title = w.windowTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " choose " << c.choose << " end "
                                        << static_cast<int>(c.end));
        // One window serves all rows, so each row sets its fields anew; otherwise the port stored
        // by the row before would carry over.
        w.m_nCommPort = c.port;
        w.m_bModified = 0;
        control.log.clear();
        const QByteArray settings = FileContents(SettingsPath());
        // Differs from the empty text of a list without a selection, so a dialog that did not open
        // cannot pass for one that opened on no entry.
        QString opened = "not opened";
        WhenOpen([&](QDialog* dlg) {
            QComboBox* ports = List(dlg, 1038);
            opened = ports->currentText();
            EXPECT_EQ(dlg->focusWidget(), ports) << "the focus starts on the list";
            if (c.choose >= 0)
                ports->setCurrentIndex(c.choose);
            Finish(dlg, c.end);
        });
        w.OnCommand(res::kCmdCommSettings);
        EXPECT_EQ(opened, QString::fromUtf8(c.opensOn));
        EXPECT_EQ(w.m_nCommPort, c.stored);
        EXPECT_EQ(w.m_bModified, 0) << "the port is no part of the data";
        EXPECT_TRUE(control.log.empty()) << "the port is neither opened nor tested";
        EXPECT_EQ(FileContents(SettingsPath()), settings) << "nothing is stored until exit";
        EXPECT_EQ(w.windowTitle(), title);
    }
}

// Index 5 is port 6. The choice stays in the window until OnExit writes it to the settings, and
// the second Open must read it back from there.
TEST_F(SettingsDialogs, ChosenPortIsKeptAcrossARestart) {
    CBarScreenDlg& w = Open();
    WhenOpen([](QDialog* dlg) {
        List(dlg, 1038)->setCurrentIndex(5);
        Finish(dlg, End::Ok);
    });
    w.OnCommand(res::kCmdCommSettings);
    w.OnExit();

    CBarScreenDlg& next = Open();
    EXPECT_EQ(next.m_nCommPort, 6);
    QString opened;
    WhenOpen([&](QDialog* dlg) {
        opened = List(dlg, 1038)->currentText();
        Finish(dlg, End::Cancel);
    });
    next.OnCommand(res::kCmdCommSettings);
    EXPECT_EQ(opened, "Com6");
}

TEST_F(SettingsDialogs, PortListHoldsTheEightPortsWithTheirDevicesAsTooltips) {
    CBarScreenDlg& w = Open();
    QStringList texts, tips;
    WhenOpen([&](QDialog* dlg) {
        texts = Texts(List(dlg, 1038));
        tips = Texts(List(dlg, 1038), Qt::ToolTipRole);
        Finish(dlg, End::Cancel);
    });
    w.OnCommand(res::kCmdCommSettings);
    EXPECT_EQ(texts, QStringList({"Com1", "Com2", "Com3", "Com4", "Com5", "Com6", "Com7", "Com8"}));
    EXPECT_EQ(tips, QStringList({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3",
                                 "/dev/ttyS4", "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"}));

    // Each entry names the device its own port is mapped to.
    CCommSetDlg dlg(nullptr, [](int port) {
        // The mapping is asked with the port number, not the list index: port 2 is the entry at
        // index 1, and index 6 asks for port 7. The entry's text does not depend on it.
        return port == 2 ? QString("/dev/ttyUSB0") : QString("/dev/port%1").arg(port);
    });
    QComboBox* ports = List(&dlg, 1038);
    EXPECT_EQ(ports->itemData(1, Qt::ToolTipRole).toString(), "/dev/ttyUSB0");
    EXPECT_EQ(ports->itemText(1), "Com2");
    EXPECT_EQ(ports->itemData(6, Qt::ToolTipRole).toString(), "/dev/port7");
}

// Widths are stored as multiples of 16 and listed as 5 to 30: 128 opens as 128 / 16 = 8, and index
// 25 stores (25 + 5) * 16 = 480. The division rounds down, so 100 opens as 6 and OK turns it into
// 96; 495 still opens as 30, while 496 gives 31, which is not listed. With no width selected, OK
// stores (-1 + 5) * 16 = 64.
TEST_F(SettingsDialogs, ScreenDialogShowsNumberAndWidthAndMarksTheDataOnEveryOk) {
    struct Case {
        std::uint16_t screen, width;
        int chooseScreen, chooseWidth; // indexes the user picks; -1: none
        End end;
        const char* opensScreen; // texts of the selected entries; "" for none
        const char* opensWidth;
        // A screen number equals its index. 70 is past the last entry, so nothing is selected and
        // OK stores -1, which reads as 65535 in 16 bits.
        std::uint16_t storedScreen, storedWidth;
        int modified;
    } cases[] = {
        {5, 128, -1, -1, End::Ok, "  5", "  8", 5, 128, 1},
        {5, 128, -1, -1, End::Cancel, "  5", "  8", 5, 128, 0},
        {5, 128, -1, 25, End::Ok, "  5", "  8", 5, 480, 1},
        {5, 128, -1, 0, End::Ok, "  5", "  8", 5, 80, 1},
        {0, 100, -1, -1, End::Ok, "  0", "  6", 0, 96, 1},
        {63, 495, -1, -1, End::Ok, " 63", " 30", 63, 480, 1},
        {63, 496, -1, -1, End::Ok, " 63", "", 63, 64, 1},
        {70, 64, -1, -1, End::Ok, "", "", 65535, 64, 1},
        {0, 0, -1, -1, End::Ok, "  0", "", 0, 64, 1},
        {70, 64, 3, 3, End::Ok, "", "", 3, 128, 1},
        {5, 128, 12, 5, End::Enter, "  5", "  8", 12, 160, 1},
        {5, 128, 12, 5, End::Cancel, "  5", "  8", 5, 128, 0},
        {5, 128, 12, 5, End::Escape, "  5", "  8", 5, 128, 0},
        {5, 128, 12, 5, End::CloseBox, "  5", "  8", 5, 128, 0},
    };
    CBarScreenDlg& w = Open();
    const QString title = w.windowTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " width " << c.width << " end "
                                        << static_cast<int>(c.end));
        w.m_nScreenNo = c.screen;
        w.m_nWidth = c.width;
        w.m_bModified = 0;
        QString openedScreen = "not opened", openedWidth = "not opened";
        WhenOpen([&](QDialog* dlg) {
            openedScreen = List(dlg, 1030)->currentText();
            openedWidth = List(dlg, 1032)->currentText();
            EXPECT_EQ(dlg->focusWidget(), List(dlg, 1030)) << "the focus starts on the list";
            if (c.chooseScreen >= 0)
                List(dlg, 1030)->setCurrentIndex(c.chooseScreen);
            if (c.chooseWidth >= 0)
                List(dlg, 1032)->setCurrentIndex(c.chooseWidth);
            Finish(dlg, c.end);
        });
        w.OnCommand(res::kCmdScreenSettings);
        EXPECT_EQ(openedScreen, QString::fromUtf8(c.opensScreen));
        EXPECT_EQ(openedWidth, QString::fromUtf8(c.opensWidth));
        EXPECT_EQ(w.m_nScreenNo, c.storedScreen);
        EXPECT_EQ(w.m_nWidth, c.storedWidth);
        EXPECT_EQ(w.m_bModified, c.modified);
        EXPECT_EQ(w.windowTitle(), title);
    }
}

// The padding is part of the text: numbers fill three places, as in "  0" and " 63". The width
// list has 30 - 5 + 1 = 26 entries, so index 25 is its last.
TEST_F(SettingsDialogs, ScreenListsHoldTheNumbersAndWidthsRightAligned) {
    CBarScreenDlg& w = Open();
    QStringList screens, widths;
    WhenOpen([&](QDialog* dlg) {
        screens = Texts(List(dlg, 1030));
        widths = Texts(List(dlg, 1032));
        Finish(dlg, End::Cancel);
    });
    w.OnCommand(res::kCmdScreenSettings);
    QStringList expectScreens, expectWidths;
    for (int n = 0; n <= 63; ++n)
        expectScreens << QString("%1").arg(n, 3);
    for (int n = 5; n <= 30; ++n)
        expectWidths << QString("%1").arg(n, 3);
    EXPECT_EQ(screens, expectScreens);
    EXPECT_EQ(widths, expectWidths);
}

// The table is in dialog units, turned into pixels with the factors for each dialog's own font, so
// no pixel size is fixed here. The dialogs are constructed but not shown.
TEST(SettingsDialogTemplates, ControlsStandAtTheirTemplatePositions) {
    CCommSetDlg comm(nullptr, [](int) { return QString(); });
    CScreenSetDlg screen(nullptr);
    struct Row {
        QDialog* dlg;
        int id; // 0: a label, found by its text
        const char* kind;
        const char* text;
        int x, y, cx, cy;
    } rows[] = {
        {&comm, 0, "label", "串 口", 34, 12, 22, 9},
        {&comm, 1038, "list", "", 58, 9, 35, 87},
        {&comm, 1, "default", "确定", 15, 32, 39, 14},
        {&comm, 2, "button", "取消", 69, 32, 39, 14},
        {&screen, 0, "label", "屏号", 8, 13, 17, 8},
        {&screen, 1030, "list", "", 28, 9, 33, 78},
        {&screen, 0, "label", "屏宽", 8, 35, 17, 8},
        {&screen, 1032, "list", "", 28, 31, 33, 77},
        {&screen, 0, "label", "(字)", 63, 35, 17, 8},
        {&screen, 1, "default", "确定", 89, 9, 36, 14},
        {&screen, 2, "button", "取消", 89, 32, 36, 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.id << " " << r.text);
        const DialogUnits du = dialogs::UnitsFor(r.dlg->font());
        QWidget* c = nullptr;
        if (r.id == 0) {
            for (QLabel* l : r.dlg->findChildren<QLabel*>())
                if (l->text() == QString::fromUtf8(r.text))
                    c = l;
        } else {
            c = r.dlg->findChild<QWidget*>(QString::number(r.id));
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->geometry().topLeft(), QPoint(du.X(r.x), du.Y(r.y)));
        EXPECT_EQ(c->width(), du.X(r.cx));
        // The kind of widget found decides which checks apply. A list is compared by position and
        // width, with its cy left out; buttons and labels are compared by height too.
        if (auto* list = qobject_cast<QComboBox*>(c)) {
            EXPECT_STREQ(r.kind, "list");
            EXPECT_FALSE(list->isEditable()) << "nothing can be typed";
            EXPECT_EQ(list->currentIndex(), -1);
        } else if (auto* b = qobject_cast<QPushButton*>(c)) {
            EXPECT_STREQ(r.kind, b->isDefault() ? "default" : "button");
            EXPECT_EQ(b->text(), QString::fromUtf8(r.text));
            EXPECT_EQ(c->height(), du.Y(r.cy));
        } else {
            EXPECT_STREQ(r.kind, "label");
            EXPECT_EQ(c->height(), du.Y(r.cy));
        }
    }
    struct Frame {
        QDialog* dlg;
        const char* caption;
        int cx, cy;
    } frames[] = {{&comm, "通讯设置", 122, 53}, {&screen, "条屏属性", 136, 55}};
    for (const Frame& f : frames) {
        const DialogUnits du = dialogs::UnitsFor(f.dlg->font());
        EXPECT_EQ(f.dlg->windowTitle(), QString::fromUtf8(f.caption));
        EXPECT_EQ(f.dlg->size(), QSize(du.X(f.cx), du.Y(f.cy))) << f.caption;
        EXPECT_FALSE(f.dlg->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f.dlg->windowFlags() & Qt::WindowCloseButtonHint);
    }
    // The table looks labels up one by one and would not notice an extra one; these counts match
    // its one and three label rows.
    EXPECT_EQ(comm.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(screen.findChildren<QLabel*>().size(), 3);
}

// Id 1032 is the width list of the screen dialog and the browse button of the conversion
// dialog: each is found as what it is, and asking for the other kind is a fault, not a cast.
TEST(ControlLookup, FindsEachControlAsItsKindAndStopsAtTheWrongOne) {
    // Control must return the very widget that the name lookup finds. Both constants stand for
    // 1032, so the id alone cannot tell the two controls apart.
    CScreenSetDlg screen(nullptr);
    EXPECT_EQ(screen.Control<QComboBox>(res::idc::kScreenWidth), List(&screen, 1032));
    ScriptedPrompt prompt;
    CTextConvertDlg convert(prompt, nullptr);
    EXPECT_EQ(convert.Control<QPushButton>(res::idc::kBrowse), Button(&convert, 1032));
#if defined(QT_NO_DEBUG) && !defined(QT_FORCE_ASSERTS)
    GTEST_SKIP() << "assertions are off in this build";
#else
    // The threadsafe style runs the test program afresh for each death check instead of only
    // forking, which matters where other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(convert.Control<QComboBox>(res::idc::kBrowse), "no control of that kind");
    EXPECT_DEATH(screen.Control<QPushButton>(res::idc::kBrowse), "no control of that kind");
#endif
}
