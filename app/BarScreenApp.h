#pragma once

#include "comm/control/ScreenControl.h"

#include <QString>

#include <functional>
#include <memory>

// The application object: its start-up builds the main window, runs it modally and ends
// the program when the window ends.
class CBarScreenApp {
public:
    using ControlFactory = std::function<std::unique_ptr<IScreenControl>()>;

    // `startFile`, when not empty, is opened at start-up in place of the last file.
    explicit CBarScreenApp(ControlFactory makeControl, QString startFile = {})
        : m_makeControl(std::move(makeControl)), m_startFile(std::move(startFile)) {}

    // Prepares the process, then builds and runs the main window. Returns the main window's
    // result (-1 when the communication control is missing).
    int InitInstance();

private:
    ControlFactory m_makeControl;
    QString m_startFile;
};
