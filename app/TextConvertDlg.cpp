/*
 * Runs one conversion from choice to result. The owner's preset members are shown by OnInitDialog;
 * OnBrowse then takes a text file, derives the data file's path from it and enables the convert
 * button. OnConvert reads the controls back, converts, and ends the dialog only after a file has
 * been written. Both ways out go through done, whose result tells the owner whether to open
 * m_szOutPath.
 */
#include "app/TextConvertDlg.h"

#include "app/AttributeLists.h"
#include "data/FilePaths.h"
#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/ControlIds.h"
#include "res/DialogTemplate.h"
#include "res/Strings.h"
#include "tools/ConvertRun.h"
#include "tools/OutputPath.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <string_view>
#include <utility>

namespace idc = res::idc;

namespace {

// Makes a deep copy, so the result keeps its bytes when the field is overwritten later.
QByteArray Bytes(const PathField& field) {
    const std::string_view text = paths::View(field);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CTextConvertDlg::CTextConvertDlg(IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_prompt(prompt) {
    // The field has no initial value in the class; the zero makes it an empty path until the owner
    // fills it.
    m_szOutPath[0] = '\0';
    m_controls = dialogs::SetUpDialog(this, res::TextConvertTemplate(), QIcon());

    // Binding the controls (the first half of the data exchange).
    m_btnBrowse = Control<QPushButton>(idc::kBrowse);
    m_cbScreen.Attach(Control<QComboBox>(idc::kScreenNumber), {});
    m_cbWidth.Attach(Control<QComboBox>(idc::kConvertWidth), {});
    m_cbDelay.Attach(Control<QComboBox>(idc::kDelay), {});
    m_cbMode.Attach(Control<QComboBox>(idc::kEntryMode), {});
    m_cbSpeed.Attach(Control<QComboBox>(idc::kSpeed), {});

    const std::pair<int, void (CTextConvertDlg::*)()> clicks[] = {
        {idc::kAbandon, &CTextConvertDlg::OnAbandon},
        {idc::kConvert, &CTextConvertDlg::OnConvert},
        {idc::kBrowse, &CTextConvertDlg::OnBrowse},
    };
    for (const auto& [id, handler] : clicks) {
        connect(Control<QPushButton>(id), &QPushButton::clicked, this, handler);
    }
}

CTextConvertDlg::~CTextConvertDlg() = default;

int CTextConvertDlg::DoModal() {
    OnInitDialog();
    return exec();
}

// Fills the lists between two exchanges. The second one selects the preset entries, which could
// not be selected before they existed.
bool CTextConvertDlg::OnInitDialog() {
    UpdateData(false); // the lists are still empty: this shows nothing of them

    lists::FillScreenNumbers(m_cbScreen);
    lists::FillWidths(m_cbWidth);
    lists::FillEntryModes(m_cbMode, str::kConvertEntryModes);
    lists::FillSpeeds(m_cbSpeed);
    lists::FillDelays(m_cbDelay);

    // Stays disabled until OnBrowse has accepted a file, so a click cannot start a conversion
    // without an output path.
    Control(idc::kConvert)->setEnabled(false);
    UpdateData(false);
    return true;
}

void CTextConvertDlg::DoDataExchange(bool saveAndValidate) {
    DDX_Radio(m_controls.Group(idc::kYellow), m_nColourIndex, saveAndValidate);
    auto* edit = Control<QLineEdit>(idc::kTextFile);
    if (saveAndValidate)
        m_strTextFile = edit->text();
    else
        edit->setText(m_strTextFile);
    DDX_CBIndex(m_cbScreen, m_nScreenIndex, saveAndValidate);
    DDX_CBIndex(m_cbWidth, m_nWidthIndex, saveAndValidate);
    DDX_CBIndex(m_cbDelay, m_nDelayIndex, saveAndValidate);
    DDX_CBIndex(m_cbMode, m_nModeIndex, saveAndValidate);
    DDX_CBIndex(m_cbSpeed, m_nSpeedIndex, saveAndValidate);
    DDX_Check(Control<QCheckBox>(idc::kDateTime), m_bDateFlag, saveAndValidate);
}

bool CTextConvertDlg::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return true;
}

void CTextConvertDlg::OnBrowse() {
    // Once a text file has been chosen, m_szOutPath names its data file, no folder: a later
    // choice starts beside that text file.
    const QString folder = m_strTextFile.isEmpty() ? QFile::decodeName(Bytes(m_szOutPath))
                                                   : QFileInfo(m_strTextFile).path();
    // An empty answer means nothing was chosen, and the earlier choice stays in force.
    const QString chosen = ChooseOpenPath(m_prompt, Text(str::kTextFilter), folder);
    if (chosen.isEmpty())
        return;
    // A path is refused whole rather than cut: a cut path would name another file.
    const QByteArray path = QFile::encodeName(chosen);
    // The new path is derived into a local field, so a refusal leaves m_strTextFile and
    // m_szOutPath as the pair they were.
    PathField outPath;
    // A path of exactly kPathFieldSize bytes is refused too, since the closing zero needs one
    // byte. The test counts encoded bytes, not characters.
    if (path.size() >= static_cast<qsizetype>(kPathFieldSize) ||
        !textconv::DeriveOutputPath(paths::View(path), outPath)) {
        ShowFailure(m_prompt, WithPath(str::kPathTooLong, path), Text(str::kAutoConvertCaption));
        return;
    }
    // Must be set before the exchange below, which copies it into the edit.
    m_strTextFile = chosen;
    // Shows the held values again: choices made in the controls since are undone.
    UpdateData(false);
    std::memcpy(m_szOutPath, outPath, sizeof m_szOutPath);
    Control(idc::kConvert)->setEnabled(true);
}

// The values go by position, speed before delay, while the members are declared the other way
// round. Both are plain ints, so a swap would compile unnoticed.
textconv::ConvertSettings CTextConvertDlg::Settings() const {
    return {m_nScreenIndex, m_nWidthIndex, m_nModeIndex,  m_nSpeedIndex,
            m_nDelayIndex,  m_bDateFlag,   m_nColourIndex};
}

void CTextConvertDlg::OnConvert() {
    UpdateData(true);
    const QByteArray outPath = Bytes(m_szOutPath);
    // Only Written goes on to the question. CannotOpen also disables the button until another file
    // is chosen; any other outcome leaves the dialog as it is, ready for another try.
    switch (
        textconv::ConvertFile(QFile::encodeName(m_strTextFile), outPath, Settings(), m_prompt)) {
    case textconv::ConvertOutcome::Written:
        break;
    case textconv::ConvertOutcome::CannotOpen:
        Control(idc::kConvert)->setEnabled(false);
        return;
    default:
        return;
    }
    // Set before the question, because the file exists whichever answer follows: OnTextConvert
    // checks this flag when the result is not kResultOpen.
    m_bConverted = 1;

    const bool open =
        AskYesNo(m_prompt, WithPath(str::kConvertDone, outPath), Text(str::kAutoConvertCaption));
    done(open ? kResultOpen : kResultNoAction);
}

void CTextConvertDlg::OnAbandon() {
    done(kResultNoAction);
}

// Enter outside a button therefore leaves without converting.
void CTextConvertDlg::OnOK() {
    OnAbandon();
}

void CTextConvertDlg::OnCancel() {
    done(kResultNoAction);
}

void CTextConvertDlg::keyPressEvent(QKeyEvent* event) {
    // Enter presses the push button that has the focus; anywhere else it ends the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            OnOK();
        // Not passed on, since QDialog would press its default button on Enter.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the close box.
void CTextConvertDlg::reject() {
    // Replaces the base version, so these ways out also end through done with kResultNoAction.
    OnCancel();
}
