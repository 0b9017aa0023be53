#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs `action` once the modal window on top is a T (and not `notThis`). After a minute it
// gives up, fails the test and closes whatever is open, so that no test hangs. The bound is
// one of time, not of tries: on a loaded machine (the sanitizer build on two cores) a dialog
// may take seconds to come up, and one that comes up after the helper gave up would never
// be answered.
template <class T>
void WhenOnTop(std::function<void(T*)> action, QWidget* notThis = nullptr,
               QDeadlineTimer deadline = QDeadlineTimer(60000)) {
    QTimer::singleShot(20, [=] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* t = qobject_cast<T*>(top); t && t != notThis && t->isVisible()) {
            action(t);
            return;
        }
        if (!deadline.hasExpired()) {
            WhenOnTop<T>(action, notThis, deadline);
            return;
        }
        ADD_FAILURE() << "the expected window did not come up";
        if (top)
            top->close();
    });
}
