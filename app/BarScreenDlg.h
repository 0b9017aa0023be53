#pragma once

#include "comm/control/VosselOcx.h"
#include "comm/sending/SendingRun.h"
#include "data/PathField.h"
#include "data/ProgramSlots.h"
#include "platform/RegSettings.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DialogBuilder.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>

#include <cstdint>
#include <optional>

class CControlFace;
class IScreenControl;
class IUserPrompt;
class QButtonGroup;
class QCheckBox;
class QMenuBar;

// The main window. It owns all state of the system, inline and for its whole life; every
// command handler is an operation on these members, kept in the source file of its group
// (app/window/). The list's rules and the sending run are the core's (ProgramSlots,
// SendingRun): the handlers hand them the selection and show what they did.
class CBarScreenDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSlots = ProgramSlots::kSlots;
    static constexpr int kMaxPrograms = ProgramSlots::kMaxPrograms;
    static constexpr int kSlotPushedOut = ProgramSlots::kSlotPushedOut;
    static constexpr int kSlotPowerOn = ProgramSlots::kSlotPowerOn;
    static constexpr int kSlotClipboard = ProgramSlots::kSlotClipboard;
    static constexpr int kTimerId = 11;
    static constexpr int kTickMs = 100;
    static constexpr int kResultCancel = 2;

    // `control` is the communication control; null when it could not be created.
    CBarScreenDlg(IScreenControl* control, IUserPrompt& prompt, QWidget* parent = nullptr);
    ~CBarScreenDlg() override;

    // Runs the window modally: -1 at once when the control is missing, otherwise the result
    // with which the window ended (0 from Exit, 2 when closed).
    int DoModal();

    // The list's slots and the sending run, in the core; m_slots, m_bClipValid, m_bModified,
    // m_bPowerOn and m_nSendIndex below are theirs, under the window's names.
    ProgramSlots m_programs;
    SendingRun m_run;

    // ---- Members, in declaration order
    CStatic m_stCharCount; // static 1026
    CStatic m_stItemCount; // static 1024
    CComboBox m_cbDelay;   // combo 1011
    CComboBox m_cbSpeed;   // combo 1009
    CComboBox m_cbMode;    // combo 1008
    CEdit m_edText;        // edit 1007
    CListBox m_lbPrograms; // list 1000
    int m_bDateTime = 0;   // check box 1012
    int m_nColour = -1;    // radio group 1013-1016
    CVosselOcx m_ocx;      // control 1037
    QIcon m_hIcon;         // icon 128
    CRegSettings m_reg;
    ProgramRecord (&m_slots)[kSlots] = m_programs.m_slots;
    char m_szWorkPath[256];
    char m_szFilePath[256];
    int& m_bClipValid = m_programs.m_bClipValid;
    int m_bUntitled;
    int& m_bModified = m_programs.m_bModified;
    int& m_bPowerOn = m_programs.m_bPowerOn;
    int m_bEditArmed;
    int m_bAutoOpen;
    int& m_nSendIndex = m_run.m_nSendIndex;
    unsigned int m_nTimer;
    std::uint16_t m_nScreenNo;
    std::uint16_t m_nCommPort;
    std::uint16_t m_nWidth;

    // ---- Start-up, data exchange, tick, closing
    bool OnInitDialog();
    void DoDataExchange(bool saveAndValidate);
    bool UpdateData(bool saveAndValidate = true);
    void OnTimer();
    bool OnClose(); // false: the user's save did not happen and the window stays open
    void OnExit();
    void OnAbout();
    void OnCommand(int id);

    // ---- Program list
    void RebuildList(int selection, int showAlways);
    void RefreshListText(int selection, int showAlways);
    void NewProgram();
    void CutProgram();
    void CopyProgram();
    void PasteProgram();
    void MoveProgramUp();
    void MoveProgramDown();
    void TogglePowerOnProgram();

    // ---- Editor panel
    void ShowSelectedProgram();
    void ShowProgram(int slot);
    void OnTextChange();
    void OnAttributeChange();
    void OnColourClick();
    virtual void IdleStep();

    // ---- File commands; the saves report whether the file was written
    void FileNew();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    void DeriveWorkPath();
    // Opens `file` as Open opens a file chosen in its dialog, its failures reported; a path
    // too long for the field is refused with a message. Either failure gives a new list.
    void OpenStartFile(const QString& file);
    // A file named on the command line: the start-up opens it in place of the last file.
    void SetStartFile(const QString& file) { m_startFile = file; }

    // ---- Settings dialogs
    void OnCommSettings();
    void OnScreenSettings();

    // ---- Sending engine and immediate commands
    void OnSendAll();
    void OnSendFromCurrent();
    void OnResetScreen();
    void OnInsertPlay();
    void OnLivePlay();
    virtual void SendingStep();

    // ---- Text conversion
    void OnTextConvert();

    // The window's widgets, for the handlers and for tests.
    template <class T = QWidget> T* Control(int id) const { return m_controls.Get<T>(id); }
    QCheckBox* DateTimeBox() const;
    QButtonGroup* ColourGroup() const;
    QMenuBar* MenuBar() const { return m_menuBar; }
    QWidget* Surface() const { return m_surface; }
    IUserPrompt& Prompts() const { return m_prompt; }
    CControlFace* Face() const { return m_face; }

    // Sets the window title from one of the two title formats and the file path.
    void SetTitle(const char* format);

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void BuildMenu();
    // Open's reading of the file at `path`; a failure is reported unless `silent`, and
    // gives a new list.
    void ReadListFile(const PathField& path, bool silent);
    void ConnectControls();
    // Writes the list's lines from the slots, selects `selection` and counts the lines; when
    // nothing is selected then, or with `showAlways`, shows the selected program.
    void ShowLines(int selection, int showAlways);
    void ShowItemCount();
    // After a move: the lines, and the selected program in the editor when the list ended
    // before the `wanted` position.
    void ShowMoved(std::optional<int> selection, int wanted);
    SendTarget Target() const { return {m_nCommPort, m_nScreenNo, m_nWidth}; }
    // The flags of a list that no file holds yet: untitled, unchanged, nothing in the
    // clipboard slot, no power-on program, the editor not storing.
    void ResetListFlags();
    // Starts the tick's timer for its next time on a 100 ms grid (begun anew when `fresh`),
    // so that ticks delivered late do not add up to a slower tick.
    void StartTick(bool fresh);

    IUserPrompt& m_prompt;
    IScreenControl* m_control;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_surface = nullptr;
    CControlFace* m_face = nullptr;
    BuiltControls m_controls;
    QElapsedTimer m_tickClock;
    qint64 m_tickDue = 0; // on m_tickClock
    QString m_startFile;
};
