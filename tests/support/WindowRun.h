#pragma once

#include "app/BarScreenDlg.h"

#include <QAction>
#include <QEventLoop>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// Commands given to the main window as a user gives them, and runs driven by its own ticks.
namespace window_run {

inline constexpr int kInsertPlayButton = 1017;
inline constexpr int kLivePlayButton = 1018;

// A menu command through its menu item, a button through a click.
inline void Issue(CBarScreenDlg& w, int id) {
    if (id == kInsertPlayButton || id == kLivePlayButton) {
        w.Control<QPushButton>(id)->click();
        return;
    }
    QAction* item = w.MenuBar()->findChild<QAction*>(QString::number(id));
    ASSERT_NE(item, nullptr) << id;
    item->trigger();
}

// Runs the event loop, the window's own ticks driving the run, until the run is over or
// `limitMs` have passed; true when it is over.
inline bool RunUntilIdle(CBarScreenDlg& w, int limitMs = 10000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (w.m_nSendIndex < 0)
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return w.m_nSendIndex < 0;
}

} // namespace window_run
