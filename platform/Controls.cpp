/*
 * Puts Qt widgets behind controls with Windows-style calls, and copies values between widgets and
 * variables. The list, combo and edit wrappers use their widget unchecked, so Attach must come
 * before their other calls. List and combo callbacks run for the user's choices and not for
 * changes made through the wrappers, while the edit's callback runs for both. The edit's text and
 * positions are in GBK bytes outside and UTF-16 units inside. In the DDX functions
 * `saveAndValidate` means from widget to variable.
 */
#include "platform/Controls.h"

#include "platform/Gbk.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QValidator>

namespace {

// Leaves out every character that has no GBK form, wherever it comes from (typing,
// pasting, input methods), and keeps the cursor after what was taken.
class GbkOnlyValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Cleans the input instead of refusing it, so the result is always Acceptable. Each character
    // dropped before the cursor moves it back by its UTF-16 length: "a", U+1F600, "b" with the
    // cursor at 3 becomes "ab" with the cursor at 1.
    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int newPos = pos;
        const auto ucs4 = input.toUcs4();
        int index = 0;
        for (char32_t cp : ucs4) {
            int units = cp > 0xFFFF ? 2 : 1;
            if (gbk::CanEncode(cp))
                kept += QString::fromUcs4(&cp, 1);
            else if (index < pos)
                newPos -= units;
            index += units;
        }
        input = kept;
        pos = newPos;
        return Acceptable;
    }
};

} // namespace

// ---- CListBox

void CListBox::Attach(QListWidget* list, std::function<void()> onUserSelChange) {
    m_list = list;
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    if (onUserSelChange)
        QObject::connect(m_list, &QListWidget::currentRowChanged, m_list,
                         [cb = std::move(onUserSelChange)](int) { cb(); });
}

int CListBox::GetCount() const { return m_list->count(); }

int CListBox::GetCurSel() const {
    int row = m_list->currentRow();
    // A row can be current without being selected; only one that is both counts.
    return row >= 0 && m_list->item(row)->isSelected() ? row : -1;
}

void CListBox::SetCurSel(int index) {
    // Without the blocker, currentRowChanged would run the user's callback for a change the
    // program made.
    QSignalBlocker quiet(m_list);
    if (index < 0 || index >= m_list->count()) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        return;
    }
    m_list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void CListBox::ResetContent() {
    QSignalBlocker quiet(m_list);
    m_list->clear();
}

void CListBox::AddString(std::string_view gbkText) {
    QSignalBlocker quiet(m_list);
    m_list->addItem(gbk::Decode(gbkText));
}

QString CListBox::GetText(int index) const {
    QListWidgetItem* item = m_list->item(index);
    return item ? item->text() : QString();
}

int CListBox::GetTopIndex() const {
    return m_list->count() == 0 ? 0 : m_list->verticalScrollBar()->value();
}

void CListBox::SetTopIndex(int index) {
    // A position outside the list leaves the scrolling as it is.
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

int CComboBox::GetCount() const { return m_combo->count(); }

int CComboBox::GetCurSel() const { return m_combo->currentIndex(); }

void CComboBox::SetCurSel(int index) {
    QSignalBlocker quiet(m_combo);
    // An index out of range clears the choice, so GetCurSel then gives -1.
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
}

void CComboBox::EnableWindow(bool enable) { m_combo->setEnabled(enable); }

bool CComboBox::IsWindowEnabled() const { return m_combo->isEnabled(); }

// ---- CEdit

void CEdit::Attach(QLineEdit* edit, std::function<void()> onChange) {
    m_edit = edit;
    m_onChange = std::move(onChange);
    m_edit->setValidator(new GbkOnlyValidator(m_edit));
    // The lambda keeps this object's address, so the CEdit must neither move nor go away while the
    // edit can still change.
    QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this](const QString&) {
        if (m_onChange)
            m_onChange();
    });
}

void CEdit::SetWindowText(std::string_view gbkText) {
    QString text = gbk::Decode(gbkText);
    if (text == m_edit->text()) {
        // QLineEdit stays silent when the text is unchanged; Windows still notifies.
        if (m_onChange)
            m_onChange();
        return;
    }
    // The callback runs from textChanged here, so calling it directly as well would notify twice.
    m_edit->setText(text);
}

std::string CEdit::GetWindowText() const { return gbk::Encode(m_edit->text()); }

int CEdit::BytePosition(int charPosition) const {
    // The length of the encoded prefix is the byte position: in "a中b", character position 2 gives
    // 1 + 2 = 3.
    return static_cast<int>(gbk::Encode(QStringView(m_edit->text()).left(charPosition)).size());
}

int CEdit::CharPosition(int bytePosition) const {
    const QString text = m_edit->text();
    int bytes = 0;
    int i = 0;
    // Counts whole characters until the bytes are reached, so a position inside a double-byte
    // character moves past it: in "a中b", both 2 and 3 give 2. One beyond the end gives the text's
    // length.
    while (i < text.size() && bytes < bytePosition) {
        bytes += static_cast<int>(gbk::Encode(QStringView(text).mid(i, 1)).size());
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
        // Without a selection both ends are the cursor's position.
        start = end = BytePosition(m_edit->cursorPosition());
    }
}

void CEdit::SetSel(int start, int end) {
    int s = CharPosition(start);
    int e = CharPosition(end);
    // Qt takes a start and a length, both in characters, so the ends are converted before
    // subtracting; equal ends just place the cursor.
    m_edit->setSelection(s, e - s);
}

void CEdit::SetFocus() { m_edit->setFocus(Qt::OtherFocusReason); }

// ---- CStatic

void CStatic::SetWindowText(const QString& text) { m_label->setText(text); }

QString CStatic::GetWindowText() const { return m_label->text(); }

// ---- Data exchange

void DDX_Check(QCheckBox* box, int& value, bool saveAndValidate) {
    // Only 0 and 1 come back, so another nonzero value does not survive a round trip.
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
    // With -1 every button ends up unchecked, matching what is read when none is checked.
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == value);
    // Exclusiveness must return after the loop, or the user could check several buttons at once.
    group->setExclusive(true);
}

void DDX_CBIndex(CComboBox& combo, int& index, bool saveAndValidate) {
    if (saveAndValidate)
        index = combo.GetCurSel();
    else
        combo.SetCurSel(index);
}
