/*
 * Performs one random action twice. Session::Perform makes it on the real window with input events
 * and returns in Observed what the model cannot work out for itself: the drawn text, caret
 * positions, dialog steps, the number of ticks, whether the window closed. Session::Replay then
 * makes the same action in the model from the Action and that record. Both decode act.a and act.b
 * with the same remainders and key tables, so a change to one switch needs the same change in the
 * other. Random content is drawn in Perform alone.
 */
#include "model/Session.h"

#include "app/TextConvertDlg.h"
#include "model/Content.h"
#include "model/ModelWindow.h"
#include "support/UserInput.h"
#include "support/WindowRun.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <tuple>
#include <utility>

// Each action made on the window as a user makes it (clicks, keys, an input method's events,
// menu commands), and then made again in the model.
namespace model {

namespace {

constexpr int kListKeys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End};
constexpr int kCaretKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
constexpr int kComboKeys[] = {Qt::Key_Down,     Qt::Key_Up,  Qt::Key_Home,
                              Qt::Key_End,      Qt::Key_PageDown, Qt::Key_PageUp};
constexpr int kCombos[] = {1008, 1009, 1011};
constexpr int kRunLimit = 400; // ticks; a run of 222 programs takes 223

QString ToQString(const std::u32string& text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// The whole text arrives in one commit event, unlike typed keys. With preedit a composition is
// left open first, and the commit then replaces it.
void CommitInput(QLineEdit* edit, const std::u32string& text, bool preedit) {
    if (preedit) {
        QInputMethodEvent composing("zhong", {});
        QApplication::sendEvent(edit, &composing);
    }
    QInputMethodEvent commit;
    commit.setCommitString(ToQString(text));
    QApplication::sendEvent(edit, &commit);
}

// Where the platform's edit has its caret and the other end of its selection.
std::pair<int, int> CaretAndAnchor(const QLineEdit* edit) {
    const int caret = edit->cursorPosition();
    if (!edit->hasSelectedText())
        return {caret, caret};
    const int start = edit->selectionStart();
    const int end = start + static_cast<int>(edit->selectedText().size());
    // The line edit reports only the start and length of a selection, so the anchor is the end
    // where the caret is not: for a selection from 2 to 5 with the caret at 2 the pair is {2, 5},
    // with the caret at 5 it is {5, 2}.
    return {caret, caret == start ? end : start};
}

// The characters' bytes the edit holds, counted from the model's tables.
int EditBytes(const Model& m) {
    return static_cast<int>(JoinUnits(m.panel.edit).size());
}

} // namespace

void Session::FocusEdit(Observed& seen) {
    QLineEdit* edit = m_window->Control<QLineEdit>(1007);
    // An edit that already has the focus is not clicked, since that would move the caret and drop
    // the selection an earlier action left.
    if (edit->hasFocus())
        return;
    // Lands between 2 and width - 3, inside the edges. The max keeps the remainder from dividing
    // by zero in a very narrow edit.
    const int x = 2 + static_cast<int>(m_content() % static_cast<unsigned>(std::max(edit->width() - 4, 1)));
    input::Click(edit, QPoint(x, edit->height() / 2));
    // Where a click puts the caret depends on the font, so the position is read back and Replay
    // hands it to the model before the action itself.
    seen.clickedEdit = true;
    std::tie(seen.clickCaret, seen.clickAnchor) = CaretAndAnchor(edit);
}

// Gives the focus without a click, which would itself pick a row in the list or open a combo box.
void Session::FocusControl(QWidget* control) {
    if (!control->hasFocus())
        control->setFocus(Qt::TabFocusReason);
}

Session::Observed Session::Perform(const Action& act) {
    Observed seen;
    ModelWindow& w = *m_window;
    QListWidget* list = w.Control<QListWidget>(1000);
    QLineEdit* edit = w.Control<QLineEdit>(1007);
    switch (act.kind) {
    case ActionKind::ClickRow:
        // A plain click, a Ctrl+click (which would take a Qt list's selection away), or a
        // click below the last line.
        if (list->count() > 0 && act.b % 5 != 0) {
            // act.b % 5 chooses the click: 0 goes below the last line, 1 is with Ctrl, 2 to 4 are
            // plain. Replay makes no difference between the last two sorts, so both must select
            // the row.
            input::ClickRow(list, static_cast<int>(act.a % static_cast<unsigned>(list->count())),
                            act.b % 5 == 1 ? Qt::ControlModifier : Qt::NoModifier);
        } else {
            QApplication::processEvents(); // the list lays out its lines later
            const int below = list->count() > 0
                                  ? list->visualItemRect(list->item(list->count() - 1)).bottom() + 2
                                  : 2;
            // When the lines fill the viewport there is no free space below them and no click is
            // made. Replay does nothing in either case.
            if (below < list->viewport()->height())
                input::Click(list->viewport(), QPoint(4, below));
        }
        break;
    case ActionKind::ListKey:
        FocusControl(list);
        input::Key(list, kListKeys[act.a % 4]);
        break;
    case ActionKind::New:
    case ActionKind::Cut:
    case ActionKind::Copy:
    case ActionKind::PasteProgram:
    case ActionKind::MoveUp:
    case ActionKind::MoveDown:
        // New maps to 1001, and an enumerator two places after it to 1003. The values from New to
        // MoveDown must therefore keep the order of the button ids.
        input::Click(w.Control(1001 + static_cast<int>(act.kind) - static_cast<int>(ActionKind::New)));
        break;
    case ActionKind::PowerOn: {
        // On the bare window, a label, or a push button, which keeps the click itself.
        QWidget* over = act.a % 3 == 1 ? w.Control(1024) : act.a % 3 == 2 ? w.Control(1003) : nullptr;
        const QPoint at = over ? over->geometry().center() : QPoint(1, 1);
        input::DoubleClick(w.Surface(), at, Qt::RightButton);
        break;
    }
    case ActionKind::TypeKeys:
        FocusEdit(seen);
        seen.text = RandomChars(m_content, 1 + static_cast<int>(m_content() % 6));
        input::Type(edit, ToQString(seen.text));
        break;
    case ActionKind::TypeIme:
        FocusEdit(seen);
        seen.text = RandomChars(m_content, 1 + static_cast<int>(m_content() % 5), true);
        // For this action caret is no position but a flag that a composition came first; Replay
        // reads it the same way.
        seen.caret = static_cast<int>(act.a % 2); // with a composition first
        CommitInput(edit, seen.text, seen.caret != 0);
        break;
    case ActionKind::FillEdge: {
        FocusEdit(seen);
        // Aims at a total of 500 to 515 bytes in the edit. With 480 bytes there and act.a % 16
        // equal to 12, 32 more are asked for, to reach 512. An edit already past the target gives
        // a negative number, which the max below turns into 1. The count comes from the model,
        // whose text must still match the window's here.
        const int want = 500 + static_cast<int>(act.a % 16) - EditBytes(m_model);
        seen.text = CharsOfBytes(m_content, std::max(want, 1));
        CommitInput(edit, seen.text, false);
        break;
    }
    case ActionKind::PasteText:
        FocusEdit(seen);
        seen.text = RandomChars(m_content, 1 + static_cast<int>(m_content() % 4), true);
        // On an odd draw the pasted text goes on after a line break, so that pasting several lines
        // is covered too.
        if (m_content() % 2)
            seen.text += (m_content() % 2 ? U"\r\n" : U"\n") + RandomChars(m_content, 2);
        QApplication::clipboard()->setText(ToQString(seen.text));
        input::Key(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case ActionKind::Erase:
        FocusEdit(seen);
        input::Key(edit, act.a % 2 ? Qt::Key_Backspace : Qt::Key_Delete);
        break;
    case ActionKind::Caret: {
        FocusEdit(seen);
        // A remainder of 4 selects everything; 0 to 3 index the four caret keys, so the table is
        // never read past its end.
        if (act.a % 5 == 4)
            input::Key(edit, Qt::Key_A, Qt::ControlModifier);
        else
            input::Key(edit, kCaretKeys[act.a % 5],
                       act.b % 2 ? Qt::ShiftModifier : Qt::NoModifier);
        // Read back from the edit after the key, so the model takes over the resulting caret and
        // selection and does not work out the movement.
        std::tie(seen.caret, seen.anchor) = CaretAndAnchor(edit);
        break;
    }
    case ActionKind::Colour:
        input::Click(w.ColourGroup()->button(static_cast<int>(act.a % 4)));
        break;
    case ActionKind::DateFlag:
        input::Click(w.DateTimeBox());
        break;
    case ActionKind::ComboKey:
        FocusControl(w.Control(kCombos[act.a % 3]));
        input::Key(w.Control(kCombos[act.a % 3]), kComboKeys[act.b % 6]);
        break;
    case ActionKind::Tick:
        // One to three ticks, because the comparison includes the remainder itself.
        for (unsigned i = 0; i <= act.a % 3; ++i)
            w.Tick();
        break;
    case ActionKind::RunToEnd:
        // Ends when the window leaves its run, or at once if none is going. Replay repeats the
        // counted ticks and does not look at its own sendIndex, so a model whose run has another
        // length is not quietly brought into step.
        while (w.m_nSendIndex >= 0 && seen.ticks < kRunLimit) {
            w.Tick();
            ++seen.ticks;
        }
        break;
    case ActionKind::FileNew:
        window_run::Issue(w, 32771);
        break;
    case ActionKind::FileOpen:
        window_run::Issue(w, 32772);
        break;
    case ActionKind::Save:
        window_run::Issue(w, 32773);
        break;
    case ActionKind::SaveAs:
        window_run::Issue(w, 32774);
        break;
    case ActionKind::SendAll:
        window_run::Issue(w, 32780);
        break;
    case ActionKind::SendFromHere:
        window_run::Issue(w, 32781);
        break;
    case ActionKind::ResetScreen:
        window_run::Issue(w, 32782);
        break;
    case ActionKind::InsertPlay:
        window_run::Issue(w, window_run::kInsertPlayButton);
        break;
    case ActionKind::LivePlay:
        window_run::Issue(w, window_run::kLivePlayButton);
        break;
    case ActionKind::Convert:
        seen.steps = DialogSteps(m_content);
        RunConvertDialog(seen.steps);
        break;
    case ActionKind::ScreenSettings:
        seen.steps = ScreenDialogSteps(m_content);
        RunScreenDialog(seen.steps);
        break;
    case ActionKind::Replug:
        m_link->Replug(LineFaults(act.seed));
        m_link->line->WithEngine([&](ScreenEngine&) {
            m_link->log.push_back(QJsonObject{{"event", "plugged in"}});
            return 0;
        });
        break;
    case ActionKind::Restart: {
        // The window stops its timer before it asks whether to save.
        const auto tick = std::exchange(m_prompt.tick, nullptr);
        w.close();
        // Put back whether or not the window closed, so that later questions can have ticks inside
        // them again.
        m_prompt.tick = tick;
        // Still visible means the close was refused; Replay compares this with the result of
        // Model::Close.
        seen.closed = !w.isVisible();
        if (seen.closed) {
            // Destroys the window that w, list and edit point into. Nothing after this line may
            // use them in this call.
            m_window.reset();
            StartWindow();
        }
        break;
    }
    case ActionKind::Count:
        break;
    }
    return seen;
}

void Session::RunModal(int command, const std::function<void(QDialog&)>& inside) {
    QObject guard; // no step outlives the command, which may end before its dialog opens
    // Issue does not return while a modal dialog is open, so the steps are queued beforehand and
    // run from the dialog's own event loop. Capturing by reference works because guard, the
    // timer's context, is destroyed when this function returns, and a timer that has not fired
    // goes with it.
    QTimer::singleShot(0, &guard, [&] {
        QPointer<QDialog> d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        inside(*d);
        // A dialog the steps left open is closed with Escape, otherwise Issue would keep waiting.
        // The QPointer is null if the dialog has been destroyed meanwhile.
        if (d && d->isVisible())
            input::Key(d, Qt::Key_Escape);
    });
    window_run::Issue(*m_window, command);
}

// Each step on the dialog's own controls, as long as the dialog is open.
void Session::RunSteps(QDialog& dialog, const std::vector<DialogStep>& steps) {
    QPointer<QDialog> d(&dialog);
    // Controls are found by object name, which is the id as decimal text, such as "1030".
    auto control = [&](int id) { return d->findChild<QWidget*>(QString::number(id)); };
    for (const DialogStep& s : steps) {
        // Checked before every step, since Ok, Cancel or Escape may have closed the dialog. The
        // steps after that are skipped here, and the model must ignore them too, as ScreenSettings
        // does by returning.
        if (!d || !d->isVisible())
            return;
        switch (s.kind) {
        case DialogStep::Combo:
            input::Key(control(s.id), s.key);
            break;
        case DialogStep::Radio:
            input::Click(control(1013 + s.id));
            break;
        case DialogStep::Date:
            input::Click(control(1012));
            break;
        case DialogStep::Browse:
            input::Click(control(1032));
            break;
        case DialogStep::Convert:
            input::Click(control(1034));
            break;
        case DialogStep::Abandon:
            input::Click(control(1035));
            break;
        case DialogStep::Ok:
            input::Click(control(1));
            break;
        case DialogStep::Cancel:
            input::Click(control(2));
            break;
        case DialogStep::Escape:
            input::Key(d, Qt::Key_Escape);
            break;
        case DialogStep::CloseBox:
            d->close();
            break;
        case DialogStep::Tick:
            // Goes to the main window behind the dialog, so a sending run can advance while the
            // dialog is open.
            m_window->Tick();
            break;
        }
    }
}

void Session::RunConvertDialog(const std::vector<DialogStep>& steps) {
    RunModal(32784, [&](QDialog& d) {
        // Any other dialog the command brings up gets no steps, and RunModal closes it with
        // Escape.
        if (qobject_cast<CTextConvertDlg*>(&d))
            RunSteps(d, steps);
    });
}

void Session::RunScreenDialog(const std::vector<DialogStep>& steps) {
    RunModal(32779, [&](QDialog& d) { RunSteps(d, steps); });
}

// Has to follow Perform for the same action, with the record it returned. The click that gave the
// edit its focus is replayed first, because it came before the action's own keys or text.
void Session::Replay(const Action& act, const Observed& seen) {
    Model& m = m_model;
    if (seen.clickedEdit)
        m.MoveCaret(seen.clickCaret, seen.clickAnchor);
    switch (act.kind) {
    case ActionKind::ClickRow:
        // Takes the remainder by the model's own line count. It names the same row as in Perform
        // only while both lists have the same length.
        if (m.lines > 0 && act.b % 5 != 0)
            m.ClickRow(static_cast<int>(act.a % static_cast<unsigned>(m.lines)));
        break;
    case ActionKind::ListKey:
        m.ListKey(kListKeys[act.a % 4]);
        break;
    case ActionKind::New:
        m.NewProgram();
        break;
    case ActionKind::Cut:
        m.CutProgram();
        break;
    case ActionKind::Copy:
        m.CopyProgram();
        break;
    case ActionKind::PasteProgram:
        m.PasteProgram();
        break;
    case ActionKind::MoveUp:
        m.MoveProgramUp();
        break;
    case ActionKind::MoveDown:
        m.MoveProgramDown();
        break;
    case ActionKind::PowerOn:
        // A remainder of 2 was the double click on a push button, which never reaches the window,
        // so the model does nothing.
        if (act.a % 3 != 2)
            m.RightDoubleClick();
        break;
    case ActionKind::TypeKeys:
        // Each key is an insertion of its own in the edit, so the characters go in one by one.
        // TypeIme and FillEdge insert their text whole.
        for (char32_t c : seen.text)
            m.Insert(std::u32string(1, c));
        break;
    case ActionKind::TypeIme:
        m.Insert(seen.text, seen.caret != 0);
        break;
    case ActionKind::FillEdge:
        m.Insert(seen.text);
        break;
    case ActionKind::PasteText:
        m.Paste(seen.text);
        break;
    case ActionKind::Erase:
        m.Erase(act.a % 2 != 0);
        break;
    case ActionKind::Caret:
        m.MoveCaret(seen.caret, seen.anchor);
        break;
    case ActionKind::Colour:
        m.ClickColour(static_cast<int>(act.a % 4));
        break;
    case ActionKind::DateFlag:
        m.ClickDate();
        break;
    case ActionKind::ComboKey:
        m.ComboKey(kCombos[act.a % 3], kComboKeys[act.b % 6]);
        break;
    case ActionKind::Tick:
        for (unsigned i = 0; i <= act.a % 3; ++i)
            m.Tick();
        break;
    case ActionKind::RunToEnd:
        for (int i = 0; i < seen.ticks; ++i)
            m.Tick();
        break;
    case ActionKind::FileNew:
        m.FileNew();
        break;
    case ActionKind::FileOpen:
        m.FileOpen();
        break;
    case ActionKind::Save:
        m.FileSave();
        break;
    case ActionKind::SaveAs:
        m.FileSaveAs();
        break;
    case ActionKind::SendAll:
        m.SendAll();
        break;
    case ActionKind::SendFromHere:
        m.SendFromCurrent();
        break;
    case ActionKind::ResetScreen:
        m.ResetScreen();
        break;
    case ActionKind::InsertPlay:
        m.InsertPlay();
        break;
    case ActionKind::LivePlay:
        m.LivePlay();
        break;
    case ActionKind::Convert:
        m.TextConvert(seen.steps);
        break;
    case ActionKind::ScreenSettings:
        m.ScreenSettings(seen.steps);
        break;
    case ActionKind::Replug:
        // Only the knowledge of the screen starts afresh; the list and a run in progress are kept.
        m.screen.Plugged();
        break;
    case ActionKind::Restart: {
        const bool closes = m.Close();
        // Both sides must agree on whether the close went through, or every later action would
        // compare a new session with an old one.
        if (closes != seen.closed)
            throw Mismatch(closes ? "the window stayed open" : "the window closed");
        if (closes) {
            // Copies, because Start takes references and assigns workPath while it runs.
            const std::string work = m.workPath, last = m.lastFile;
            m.Start(work, last);
        }
        break;
    }
    case ActionKind::Count:
        break;
    }
}

} // namespace model
