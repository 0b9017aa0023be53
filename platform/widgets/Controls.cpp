#include "platform/widgets/Controls.h"

#include "platform/Gbk.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>

namespace {

// What the user puts into the edit, typed, pasted, dropped or from an input method. A paste
// keeps what comes before its first line break, as in a Windows single-line edit; control
// characters and characters without a GBK form are left out, so that no byte below 32 reaches
// a record from the edit. `pos`, the caret after the inserted text, moves back over what was
// left out in front of it. The edit's own text never holds a line break or a control
// character (a record's control bytes show as placeholders), so what goes came with the
// insertion.
QString TakeInput(const QString& text, int& pos) {
    QString input = text;
    qsizetype lineBreak = 0;
    while (lineBreak < input.size() && input[lineBreak] != u'\r' && input[lineBreak] != u'\n')
        ++lineBreak;
    if (lineBreak < input.size()) {
        input.remove(lineBreak, (lineBreak < pos ? pos : input.size()) - lineBreak);
        pos = std::min(pos, static_cast<int>(lineBreak));
    }
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    int index = 0;
    for (char32_t cp : input.toUcs4()) {
        const int units = cp > 0xFFFF ? 2 : 1;
        if (cp >= 0x20 && (gbk::CanEncode(cp) || gbk::IsPlaceholder(cp)))
            kept += QString::fromUcs4(&cp, 1);
        else if (index < pos)
            newPos -= units;
        index += units;
    }
    pos = newPos;
    return kept;
}

// Every change of the edit's text passes here.
class InputFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        input = TakeInput(input, pos);
        return Acceptable;
    }
};

// A Windows edit keeps its selected range when it loses the focus, so that a button can
// act on it; QLineEdit drops it. Lets the edit handle the focus loss, then restores it.
class SelectionKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // qobject_cast: an edit being destroyed is no longer one.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || event->type() != QEvent::FocusOut)
            return false;
        const int start = edit->selectionStart();
        const int length = edit->selectionLength();
        const int cursor = edit->cursorPosition();
        edit->event(event);
        if (length > 0) {
            const int anchor = cursor == start ? start + length : start;
            edit->setSelection(anchor, cursor - anchor);
        }
        return true;
    }
};

} // namespace

// ---- CListBox

void CListBox::Attach(QListWidget* list, std::function<void()> onUserSelChange) {
    m_list = list;
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    m_onUserSelChange = std::move(onUserSelChange);
    // Not currentRowChanged: a click makes the row current before it selects it.
    QObject::connect(m_list, &QListWidget::itemSelectionChanged, m_list,
                     [this] { OnSelectionChanged(); });
}

void CListBox::OnSelectionChanged() {
    const int row = GetCurSel();
    if (row < 0 && m_selected >= 0 && m_selected < m_list->count()) {
        // Ctrl+click or a click below the lines: a Windows list keeps its selection.
        SetCurSel(m_selected);
        return;
    }
    if (row == m_selected)
        return;
    m_selected = row;
    if (m_onUserSelChange)
        m_onUserSelChange();
}

int CListBox::GetCount() const {
    return m_list->count();
}

int CListBox::GetCurSel() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CListBox::SetCurSel(int index) {
    QSignalBlocker quiet(m_list);
    if (index < 0 || index >= m_list->count()) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        m_selected = -1;
        return;
    }
    m_list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    m_selected = index;
}

void CListBox::ResetContent() {
    QSignalBlocker quiet(m_list);
    m_list->clear();
    m_selected = -1;
}

void CListBox::AddString(std::string_view gbkText) {
    QSignalBlocker quiet(m_list);
    m_list->addItem(gbk::Decode(gbkText));
}

void CListBox::AddStrings(const std::vector<std::string>& gbkTexts) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(gbkTexts.size()));
    for (const std::string& text : gbkTexts)
        lines.append(gbk::Decode(text));
    QSignalBlocker quiet(m_list);
    m_list->addItems(lines);
}

QString CListBox::GetText(int index) const {
    QListWidgetItem* item = m_list->item(index);
    return item ? item->text() : QString();
}

int CListBox::GetTopIndex() const {
    return m_list->count() == 0 ? 0 : m_list->verticalScrollBar()->value();
}

void CListBox::SetTopIndex(int index) {
    if (index >= 0 && index < m_list->count())
        m_list->verticalScrollBar()->setValue(index);
}

// ---- CComboBox

void CComboBox::Attach(QComboBox* combo, std::function<void()> onUserSelChange) {
    m_combo = combo;
    if (onUserSelChange)
        QObject::connect(m_combo, &QComboBox::activated, m_combo,
                         [cb = std::move(onUserSelChange)](int) { cb(); });
}

void CComboBox::AddString(const QString& text) {
    QSignalBlocker quiet(m_combo);
    m_combo->addItem(text);
    // Adding to an empty list must not give it a current entry: Windows lists start without.
    if (m_combo->count() == 1)
        m_combo->setCurrentIndex(-1);
}

int CComboBox::GetCount() const {
    return m_combo->count();
}

int CComboBox::GetCurSel() const {
    return m_combo->currentIndex();
}

void CComboBox::SetCurSel(int index) {
    QSignalBlocker quiet(m_combo);
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
}

void CComboBox::EnableWindow(bool enable) {
    m_combo->setEnabled(enable);
}

// ---- CEdit

void CEdit::Attach(QLineEdit* edit, std::function<void()> onChange) {
    m_edit = edit;
    m_onChange = std::move(onChange);
    m_edit->setValidator(new InputFilter(m_edit));
    m_edit->installEventFilter(new SelectionKeeper(m_edit));
    m_band = new ColourBand(m_edit);
    m_lastText = m_edit->text();
    QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this](const QString& text) {
        // A keystroke the validator took back leaves the text as it was: no change.
        if (text == m_lastText)
            return;
        m_lastText = text;
        if (m_onChange)
            m_onChange();
    });
}

void CEdit::SetWindowText(std::string_view gbkText) {
    const QString text = gbk::DecodeExact(gbkText);
    if (text == m_edit->text()) {
        // QLineEdit stays silent when the text is unchanged; Windows still notifies.
        m_edit->setCursorPosition(0);
        if (m_onChange)
            m_onChange();
        return;
    }
    m_edit->setText(text);
    // Qt leaves the caret at the end; a Windows edit puts it at the start.
    m_edit->setCursorPosition(0);
}

std::string CEdit::GetWindowText() const {
    return gbk::EncodeExact(m_edit->text());
}

int CEdit::BytePosition(int charPosition) const {
    return static_cast<int>(
        gbk::EncodeExact(QStringView(m_edit->text()).left(charPosition)).size());
}

int CEdit::CharPosition(int bytePosition) const {
    const QString text = m_edit->text();
    int bytes = 0;
    int i = 0;
    while (i < text.size() && bytes < bytePosition) {
        bytes += static_cast<int>(gbk::EncodeExact(QStringView(text).mid(i, 1)).size());
        ++i;
    }
    return i;
}

void CEdit::GetSel(int& start, int& end) const {
    if (m_edit->hasSelectedText()) {
        int s = m_edit->selectionStart();
        start = BytePosition(s);
        end = BytePosition(s + static_cast<int>(m_edit->selectedText().size()));
    } else {
        start = end = BytePosition(m_edit->cursorPosition());
    }
}

void CEdit::SetSel(int start, int end) {
    int s = CharPosition(start);
    int e = CharPosition(end);
    m_edit->setSelection(s, e - s);
}

void CEdit::SetFocus() {
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CEdit::SetBand(std::vector<BandCell> cells) {
    m_band->SetCells(std::move(cells));
}

// ---- CStatic

void CStatic::SetWindowText(const QString& text) {
    m_label->setText(text);
}

QString CStatic::GetWindowText() const {
    return m_label->text();
}

// ---- Data exchange

void DDX_Check(QCheckBox* box, int& value, bool saveAndValidate) {
    if (saveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DDX_Radio(QButtonGroup* group, int& value, bool saveAndValidate) {
    if (saveAndValidate) {
        value = group->checkedId(); // ids are positions; -1 when none is checked
        return;
    }
    // A group with one checked button can't be cleared while exclusive.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == value);
    group->setExclusive(true);
}

void DDX_CBIndex(CComboBox& combo, int& index, bool saveAndValidate) {
    if (saveAndValidate)
        index = combo.GetCurSel();
    else
        combo.SetCurSel(index);
}
