#include "app/BarScreenDlg.h"

#include "app/AboutDlg.h"
#include "app/AttributeLists.h"
#include "app/ControlFace.h"
#include "app/ProgramIcon.h"
#include "data/FilePaths.h"
#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/ControlIds.h"
#include "res/DialogTemplate.h"
#include "res/Menu.h"
#include "res/Strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace idc = res::idc;

namespace {

// The window's own surface: a right-button double click on it (not on a control that
// takes the click itself) reaches the window.
class CSurface : public QWidget {
public:
    using QWidget::QWidget;
    void OnRightDoubleClick(std::function<void()> handler) {
        m_onRightDoubleClick = std::move(handler);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton && m_onRightDoubleClick &&
            IsOwnSurface(childAt(event->position().toPoint())))
            m_onRightDoubleClick();
        QWidget::mouseDoubleClickEvent(event);
    }

private:
    // Labels and group boxes let clicks through to the window, as Windows statics do; Qt's
    // buttons pass right clicks on too, but on Windows they take them themselves.
    static bool IsOwnSurface(QWidget* child) {
        return !child || qobject_cast<QLabel*>(child) || qobject_cast<QGroupBox*>(child);
    }

    std::function<void()> m_onRightDoubleClick;
};

} // namespace

CBarScreenDlg::CBarScreenDlg(IScreenControl* control, IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_run(m_ocx, prompt, m_programs), m_hIcon(ProgramIcon()), m_prompt(prompt),
      m_control(control) {
    m_szWorkPath[0] = m_szFilePath[0] = '\0';
    m_bUntitled = m_bEditArmed = m_bAutoOpen = 0;
    m_nTimer = 0;
    m_nScreenNo = m_nCommPort = m_nWidth = 0;

    const res::DialogTemplate& tpl = res::MainTemplate();
    setFont(dialogs::DialogFont());
    setWindowTitle(QString::fromUtf8(tpl.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    m_surface = new CSurface(this);
    layout->addWidget(m_surface);

    m_controls = dialogs::Build(m_surface, tpl, m_hIcon, [this](QWidget* parent) {
        m_face = new CControlFace(parent);
        return m_face;
    });
    BuildMenu();
    // Binding the controls to their members (the first half of the data exchange).
    m_stCharCount.Attach(Control<QLabel>(idc::kCharCount));
    m_stItemCount.Attach(Control<QLabel>(idc::kItemCount));
    ConnectControls();
    m_ocx.Attach(m_control, [this] { m_face->Show(m_control); });
    m_face->Show(m_control);
}

CBarScreenDlg::~CBarScreenDlg() = default;

QCheckBox* CBarScreenDlg::DateTimeBox() const {
    return Control<QCheckBox>(idc::kDateTime);
}

QButtonGroup* CBarScreenDlg::ColourGroup() const {
    return m_controls.Group(idc::kYellow);
}

void CBarScreenDlg::BuildMenu() {
    for (const res::MenuPopup& popup : res::MainMenu()) {
        QMenu* menu = m_menuBar->addMenu(QString::fromUtf8(popup.text));
        for (const res::MenuItem& item : popup.items) {
            if (!item.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setObjectName(QString::number(item.command));
            const int id = item.command;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
}

void CBarScreenDlg::ConnectControls() {
    m_cbDelay.Attach(Control<QComboBox>(idc::kDelay), [this] { OnAttributeChange(); });
    m_cbSpeed.Attach(Control<QComboBox>(idc::kSpeed), [this] { OnAttributeChange(); });
    m_cbMode.Attach(Control<QComboBox>(idc::kEntryMode), [this] { OnAttributeChange(); });
    m_edText.Attach(Control<QLineEdit>(idc::kText), [this] { OnTextChange(); });
    m_lbPrograms.Attach(Control<QListWidget>(idc::kProgramList), [this] { ShowSelectedProgram(); });
    connect(DateTimeBox(), &QCheckBox::clicked, this, [this] { OnAttributeChange(); });
    connect(ColourGroup(), &QButtonGroup::idClicked, this, [this] { OnColourClick(); });
    static_cast<CSurface*>(m_surface)->OnRightDoubleClick([this] { TogglePowerOnProgram(); });
    const std::pair<int, void (CBarScreenDlg::*)()> buttons[] = {
        {idc::kNew, &CBarScreenDlg::NewProgram},
        {idc::kCut, &CBarScreenDlg::CutProgram},
        {idc::kCopy, &CBarScreenDlg::CopyProgram},
        {idc::kPaste, &CBarScreenDlg::PasteProgram},
        {idc::kMoveUp, &CBarScreenDlg::MoveProgramUp},
        {idc::kMoveDown, &CBarScreenDlg::MoveProgramDown},
        {idc::kInsertPlay, &CBarScreenDlg::OnInsertPlay},
        {idc::kLivePlay, &CBarScreenDlg::OnLivePlay}};
    for (const auto& [id, handler] : buttons)
        connect(Control<QPushButton>(id), &QPushButton::clicked, this,
                [this, handler = handler] { (this->*handler)(); });
}

void CBarScreenDlg::OnCommand(int id) {
    switch (id) {
    case res::kCmdFileNew:
        FileNew();
        break;
    case res::kCmdFileOpen:
        FileOpen();
        break;
    case res::kCmdFileSave:
        FileSave();
        break;
    case res::kCmdFileSaveAs:
        FileSaveAs();
        break;
    case res::kCmdExit:
        OnExit();
        break;
    case res::kCmdAbout:
        OnAbout();
        break;
    case res::kCmdCommSettings:
        OnCommSettings();
        break;
    case res::kCmdScreenSettings:
        OnScreenSettings();
        break;
    case res::kCmdSendAll:
        OnSendAll();
        break;
    case res::kCmdSendFromCurrent:
        OnSendFromCurrent();
        break;
    case res::kCmdResetScreen:
        OnResetScreen();
        break;
    case res::kCmdTextConvert:
        OnTextConvert();
        break;
    default:
        break;
    }
}

int CBarScreenDlg::DoModal() {
    // Without its communication control the window cannot be built: it ends at once.
    if (!m_ocx.IsCreated())
        return -1;
    OnInitDialog();
    return exec();
}

bool CBarScreenDlg::OnInitDialog() {
    UpdateData(false);
    setWindowIcon(m_hIcon);

    m_reg.Open("Wendrell");
    paths::DefaultWorkPath(m_szWorkPath);
    m_reg.GetString("WorkPath", m_szWorkPath);
    m_szFilePath[0] = '\0';
    m_reg.GetString("LastFile", m_szFilePath);
    m_nCommPort = static_cast<std::uint16_t>(m_reg.GetUInt("CommPort", 1));

    lists::FillEntryModes(m_cbMode, str::kEntryModes);
    lists::FillSpeeds(m_cbSpeed);
    lists::FillDelays(m_cbDelay);

    m_nColour = 0;
    StartTick(true);

    ResetListFlags();
    m_bAutoOpen = 1;
    m_nSendIndex = -1;

    if (m_startFile.isEmpty())
        FileOpen();
    else
        OpenStartFile(m_startFile);

    m_lbPrograms.Widget()->setFocus(Qt::OtherFocusReason);
    return true;
}

void CBarScreenDlg::ResetListFlags() {
    m_bUntitled = 1;
    m_bModified = 0;
    m_bEditArmed = 0;
    m_bClipValid = 0;
    m_bPowerOn = 0;
}

void CBarScreenDlg::DoDataExchange(bool saveAndValidate) {
    DDX_Check(DateTimeBox(), m_bDateTime, saveAndValidate);
    DDX_Radio(ColourGroup(), m_nColour, saveAndValidate);
}

bool CBarScreenDlg::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return true;
}

void CBarScreenDlg::SetTitle(const char* format) {
    char title[sizeof str::kAppTitle + 256 + 8];
    std::snprintf(title, sizeof title, format, str::kAppTitle, m_szFilePath);
    setWindowTitle(QString::fromUtf8(title));
}

void CBarScreenDlg::StartTick(bool fresh) {
    if (fresh) {
        m_tickClock.start();
        m_tickDue = 0;
    }
    // The next time on the grid after now: a late tick is followed by the one due on time,
    // and a step that outlasts a tick by one tick at once, never by a burst (as a Windows
    // timer does).
    const qint64 now = m_tickClock.elapsed();
    m_tickDue += kTickMs;
    while (m_tickDue <= now)
        m_tickDue += kTickMs;
    m_nTimer = static_cast<unsigned int>(startTimer(static_cast<int>(m_tickDue - now)));
}

void CBarScreenDlg::timerEvent(QTimerEvent* event) {
    // Qt holds a timer back while its own event is being handled, where Windows goes on
    // delivering the tick inside a message box that a step opens. A fresh timer for every
    // tick lets the next ticks arrive there too, as the sending step's busy flag expects.
    if (event->timerId() == static_cast<int>(m_nTimer)) {
        killTimer(event->timerId());
        StartTick(false);
    }
    OnTimer();
}

void CBarScreenDlg::OnTimer() {
    if (m_nSendIndex < 0)
        IdleStep();
    else
        SendingStep();
}

bool CBarScreenDlg::OnClose() {
    // The tick stops before the question, so that no sending step runs behind it.
    killTimer(static_cast<int>(m_nTimer));
    if (m_bModified && AskYesNo(m_prompt, Text(str::kExitQuestion), Text(str::kExitCaption)) &&
        !FileSave()) {
        // The user asked to keep the changes and they were not saved: stay open.
        StartTick(true);
        return false;
    }
    // Written after the save, so that LastFile names the file just saved.
    m_reg.SetString("WorkPath", m_szWorkPath);
    m_reg.SetString("LastFile", m_szFilePath);
    m_reg.SetUInt("CommPort", m_nCommPort);
    m_reg.Close();
    // A run that the closing ends must not leave the port open.
    m_run.Abandon();
    return true;
}

void CBarScreenDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (OnClose())
        done(kResultCancel);
}

void CBarScreenDlg::OnExit() {
    if (OnClose())
        done(0);
}

void CBarScreenDlg::keyPressEvent(QKeyEvent* event) {
    // Escape would end the window without the settings or the save question.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter presses the push button that has the focus; elsewhere it does nothing, where
    // Windows would end the window without the settings or the save question.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBarScreenDlg::reject() {
    // Ending the window goes through the close handler only.
}

void CBarScreenDlg::OnAbout() {
    CAboutDlg about(m_hIcon, this);
    about.exec();
}
