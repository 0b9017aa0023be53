#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs `action` once the modal window on top is a T (and not `notThis`). After about five
// seconds it gives up, fails the test and closes whatever is open, so that no test hangs.
template <class T>
void WhenOnTop(std::function<void(T*)> action, QWidget* notThis = nullptr, int triesLeft = 250) {
    QTimer::singleShot(20, [=] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* t = qobject_cast<T*>(top); t && t != notThis && t->isVisible()) {
            action(t);
            return;
        }
        if (triesLeft > 0) {
            WhenOnTop<T>(action, notThis, triesLeft - 1);
            return;
        }
        ADD_FAILURE() << "the expected window did not come up";
        if (top)
            top->close();
    });
}
