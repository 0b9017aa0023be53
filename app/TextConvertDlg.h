#pragma once

#include "data/PathField.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DialogBuilder.h"
#include "tools/TextConvert.h"

#include <QDialog>
#include <QString>

class IUserPrompt;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The conversion dialog (template 136): holds the attributes of the programs to make, lets
// the user choose a text file and converts it to a data file inside the click of "转换".
// The owner pre-sets the members before DoModal.
class CTextConvertDlg : public QDialog {
    Q_OBJECT
public:
    // The two results of a run.
    static constexpr int kResultNoAction = QDialog::Rejected;
    static constexpr int kResultOpen = QDialog::Accepted; // open m_szOutPath in the main window

    CTextConvertDlg(IUserPrompt& prompt, QWidget* parent);
    ~CTextConvertDlg() override;

    int DoModal();

    // ---- Members, in declaration order
    QPushButton* m_btnBrowse = nullptr; // button 1032
    int m_nColourIndex = -1;            // radio group 1013-1016
    QString m_strTextFile;              // edit 1031
    int m_nScreenIndex = -1;            // list 1030
    int m_nWidthIndex = -1;             // list 1033: characters - 5
    int m_nDelayIndex = -1;             // list 1011: 25 is "静止"
    int m_nModeIndex = -1;              // list 1008, in this dialog's order
    int m_nSpeedIndex = -1;             // list 1009
    int m_bDateFlag = 0;                // check box 1012
    PathField m_szOutPath;              // where the chooser starts, then the data file to write
    int m_bConverted = 0;               // 1 once the data file m_szOutPath has been written

    bool OnInitDialog();
    void DoDataExchange(bool saveAndValidate);
    bool UpdateData(bool saveAndValidate = true);
    void OnBrowse();
    void OnConvert();
    void OnAbandon();
    void OnOK();
    void OnCancel();

    template <class T = QWidget> T* Control(int id) const { return m_controls.Get<T>(id); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    textconv::ConvertSettings Settings() const;

    IUserPrompt& m_prompt;
    BuiltControls m_controls;
    CComboBox m_cbScreen;
    CComboBox m_cbWidth;
    CComboBox m_cbDelay;
    CComboBox m_cbMode;
    CComboBox m_cbSpeed;
};
