#include "app/StartupReport.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void Say(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

class StartupWatch : public QObject {
public:
    StartupWatch(QWidget& window, std::function<void()> then)
        : QObject(&window), m_window(window), m_then(std::move(then)) {
        // Posted before the modal loop starts: the loop's first work once the window is up.
        QTimer::singleShot(0, this, [this] { Shown(); });
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the window's children are painted after the window itself.
            QTimer::singleShot(0, this, [this] {
                Shown();
                Say("main window painted");
                m_then();
            });
        }
        return false;
    }

private:
    void Shown() {
        if (m_shown)
            return;
        if (!m_window.isVisible()) {
            // A message box of the start-up runs its own loop before the window is up.
            QTimer::singleShot(10, this, [this] { Shown(); });
            return;
        }
        Say("main window shown");
        m_shown = true;
    }

    QWidget& m_window;
    std::function<void()> m_then;
    bool m_shown = false;
};

} // namespace

void ReportStartup(QWidget& window, std::function<void()> then) {
    new StartupWatch(window, std::move(then));
}
