#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QWidget>

// The user's own input, as events delivered to the real widgets (the offscreen platform
// has no pointer or keyboard). A press also moves the focus, as the window system does.
namespace input {

inline void Mouse(QEvent::Type type, QWidget* w, QPoint at, Qt::MouseButton button,
                  Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, modifiers);
    QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = w->focusProxy() ? w->focusProxy() : w;
    if (button == Qt::LeftButton && (focus->focusPolicy() & Qt::ClickFocus))
        focus->setFocus(Qt::MouseFocusReason);
    Mouse(QEvent::MouseButtonPress, w, at, button, button, modifiers);
    Mouse(QEvent::MouseButtonRelease, w, at, button, Qt::NoButton, modifiers);
}

inline void Click(QWidget* w) {
    Click(w, w->rect().center());
}

// Press, release, double click, release: what the window system delivers.
inline void DoubleClick(QWidget* w, QPoint at, Qt::MouseButton button) {
    Mouse(QEvent::MouseButtonPress, w, at, button, button, Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, w, at, button, Qt::NoButton, Qt::NoModifier);
    Mouse(QEvent::MouseButtonDblClick, w, at, button, button, Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, w, at, button, Qt::NoButton, Qt::NoModifier);
}

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

// One key press a character, as typing (or an input method's commit) delivers them.
inline void Type(QWidget* w, const QString& text) {
    for (char32_t cp : text.toUcs4())
        Key(w, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&cp, 1));
}

// A click on a row of the list, on its viewport as the mouse does.
inline void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::processEvents(); // the list lays out its lines later
    Click(list->viewport(), list->visualItemRect(list->item(row)).center(), Qt::LeftButton,
          modifiers);
}

} // namespace input
