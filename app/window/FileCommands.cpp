#include "app/BarScreenDlg.h"

#include "data/FilePaths.h"
#include "data/ListFile.h"
#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/Strings.h"

#include <QFile>


namespace {

// Clears the flag when the command ends, by whichever way it ends.
struct ClearOnExit {
    int& flag;
    ~ClearOnExit() { flag = 0; }
};

} // namespace

void CBarScreenDlg::DeriveWorkPath() {
    // m_szFilePath always fits its field, so its folder fits too.
    paths::DeriveWorkPath(paths::View(m_szFilePath), m_szWorkPath);
}

void CBarScreenDlg::FileNew() {
    // Changes the user asked to keep and that could not be saved are not thrown away.
    if (m_bModified && AskYesNo(m_prompt, Text(str::kNewQuestion), Text(str::kNewCaption)) &&
        !FileSave())
        return;
    for (int i = 0; i < kMaxPrograms; ++i)
        m_slots[i].Clear();
    RebuildList(-1, 0);
    m_slots[kSlotClipboard].Clear();
    ResetListFlags();
    m_nScreenNo = 0;
    m_nWidth = 128;
    ShowProgram(0);
    if (!paths::MakeNonamePath(paths::View(m_szWorkPath), m_szFilePath)) {
        // A working folder too deep for the name: the list has no path until Save As gives one.
        if (!m_bAutoOpen)
            ShowFailure(m_prompt,
                        WithPath(str::kPathTooLong, paths::NonamePath(paths::View(m_szWorkPath))),
                        Text(str::kNewCaption));
        m_szFilePath[0] = '\0';
    }
    SetTitle(str::kTitleNew);
}

void CBarScreenDlg::FileOpen() {
    const ClearOnExit autoOpenEnds{m_bAutoOpen};
    const bool silent = m_bAutoOpen != 0;
    if (m_bModified && AskYesNo(m_prompt, Text(str::kOpenQuestion), Text(str::kOpenCaption)) &&
        !FileSave())
        return;

    PathField path;
    if (silent) {
        paths::Store(path, paths::View(m_szFilePath));
    } else {
        const QByteArray chosen = QFile::encodeName(
            ChooseOpenPath(m_prompt, Text(str::kOpenFilter), QFile::decodeName(m_szWorkPath)));
        if (chosen.isEmpty())
            return;
        if (!paths::Store(path, paths::View(chosen))) {
            ShowFailure(m_prompt, WithPath(str::kPathTooLong, chosen), Text(str::kOpenCaption));
            return;
        }
    }

    ReadListFile(path, silent);
}

void CBarScreenDlg::OpenStartFile(const QString& file) {
    // Not silent: the user named the file, and its failures are reported as Open's are.
    m_bAutoOpen = 0;
    PathField path;
    const QByteArray name = QFile::encodeName(file);
    if (!paths::Store(path, paths::View(name))) {
        ShowFailure(m_prompt, WithPath(str::kPathTooLong, paths::View(name)), Text(str::kOpenCaption));
        FileNew();
        return;
    }
    ReadListFile(path, false);
}

void CBarScreenDlg::ReadListFile(const PathField& path, bool silent) {
    qsd::Header header{};
    switch (qsd::ReadList(path, header, m_programs)) {
    case qsd::Result::Ok:
        break;
    case qsd::Result::CannotOpen:
        if (!silent)
            ShowFailure(m_prompt, WithPath(str::kReadFailed, paths::View(path)),
                        Text(str::kOpenCaption));
        FileNew();
        return;
    default:
        if (!silent)
            ShowFailure(m_prompt, Text(str::kNotValid), Text(str::kOpenCaption));
        FileNew();
        return;
    }

    paths::Store(m_szFilePath, paths::View(path));
    DeriveWorkPath();
    m_nScreenNo = header.screenNo;
    m_nWidth = header.width;
    m_bUntitled = 0;
    RebuildList(0, 1);
    SetTitle(str::kTitleOpened);
}

bool CBarScreenDlg::FileSave() {
    if (m_bUntitled)
        return FileSaveAs();
    const qsd::Header header{m_nScreenNo, m_nWidth, m_programs.GetCount(),
                             static_cast<std::uint32_t>(m_bPowerOn)};
    // Written beside the old file and renamed into place: a failure leaves the old file whole.
    if (qsd::WriteFile(m_szFilePath, header, m_slots, m_slots[kSlotPowerOn]) != qsd::Result::Ok) {
        ShowFailure(m_prompt, WithPath(str::kSaveFailed, paths::View(m_szFilePath)),
                    Text(str::kSaveCaption));
        return false;
    }
    m_bModified = 0;
    m_bUntitled = 0;
    SetTitle(str::kTitleOpened);
    return true;
}

bool CBarScreenDlg::FileSaveAs() {
    const QByteArray chosen = QFile::encodeName(ChooseSavePath(m_prompt, Text(str::kSaveFilter),
                                                               QFile::decodeName(m_szWorkPath),
                                                               QFile::decodeName(m_szFilePath)));
    if (chosen.isEmpty())
        return false;
    if (!paths::Store(m_szFilePath, paths::View(chosen))) {
        ShowFailure(m_prompt, WithPath(str::kPathTooLong, chosen), Text(str::kSaveCaption));
        return false;
    }
    DeriveWorkPath();
    m_bUntitled = 0;
    return FileSave();
}
