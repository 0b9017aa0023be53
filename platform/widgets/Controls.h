#pragma once

#include "platform/widgets/ColourBand.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// Thin wrappers over the Qt widgets that offer just what the logic uses, with Windows'
// notification rules: a selection the program makes raises no notification, only the
// user's own does; the edit is the exception and reports every change of its text, the
// program's own included, also when the text set is the one it already holds.
// They also keep two Windows habits the logic relies on: the user cannot take the list's
// selection away, and the edit keeps its selected range while another control has the focus.

class CListBox {
public:
    void Attach(QListWidget* list, std::function<void()> onUserSelChange);
    int GetCount() const;
    int GetCurSel() const;     // -1: none
    void SetCurSel(int index); // negative or past the end: none
    void ResetContent();
    void AddString(std::string_view gbkText);
    // The lines added at the end in one insertion, as one AddString each would add them.
    void AddStrings(const std::vector<std::string>& gbkTexts);
    QString GetText(int index) const;
    int GetTopIndex() const;
    void SetTopIndex(int index);
    QListWidget* Widget() const { return m_list; }

private:
    void OnSelectionChanged();

    QListWidget* m_list = nullptr;
    std::function<void()> m_onUserSelChange;
    int m_selected = -1; // the line selected after the last change
};

class CComboBox {
public:
    void Attach(QComboBox* combo, std::function<void()> onUserSelChange);
    void AddString(const QString& text);
    int GetCount() const;
    int GetCurSel() const;     // -1: no current entry
    void SetCurSel(int index); // outside the entries: no current entry
    void EnableWindow(bool enable);
    QComboBox* Widget() const { return m_combo; }

private:
    QComboBox* m_combo = nullptr;
};

// A one-line edit of GBK text: the logic sees bytes and byte positions (a Chinese character
// takes two), the user sees characters, and the bytes set come back as they were (see
// gbk::DecodeExact). Setting the text puts the caret at the start. What the user puts in
// stops at its first line break; control characters and characters without a GBK form are
// not taken in. A band under the text shows each byte's colour (SetBand).
class CEdit {
public:
    void Attach(QLineEdit* edit, std::function<void()> onChange);
    void SetWindowText(std::string_view gbkText);
    std::string GetWindowText() const;       // all of the text, in GBK
    void GetSel(int& start, int& end) const; // byte positions
    void SetSel(int start, int end);         // byte positions
    void SetFocus();
    // The band's cell of each byte position from 0 on; none for the bytes past the last.
    void SetBand(std::vector<BandCell> cells);
    QLineEdit* Widget() const { return m_edit; }

private:
    int BytePosition(int charPosition) const;
    int CharPosition(int bytePosition) const;

    QLineEdit* m_edit = nullptr;
    ColourBand* m_band = nullptr;
    std::function<void()> m_onChange;
    QString m_lastText; // the text of the last notification
};

class CStatic {
public:
    void Attach(QLabel* label) { m_label = label; }
    void SetWindowText(const QString& text);
    QString GetWindowText() const;

private:
    QLabel* m_label = nullptr;
};

// Data exchange of a check box and of a radio group (positions 0-3, -1 for none).
void DDX_Check(QCheckBox* box, int& value, bool saveAndValidate);
void DDX_Radio(QButtonGroup* group, int& value, bool saveAndValidate);
// Data exchange of a drop-down list by index: shows the entry at `index` (none when there is
// no such entry), takes back the index of the selected entry (-1 for none).
void DDX_CBIndex(CComboBox& combo, int& index, bool saveAndValidate);
