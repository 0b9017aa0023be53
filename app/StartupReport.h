#pragma once

#include <functional>

class QWidget;

// For install checks and the start-up benchmark: prints "main window shown" on the standard
// output once the event loop runs with `window` shown, and "main window painted" once the
// window has been painted for the first time; then runs `then`.
void ReportStartup(QWidget& window, std::function<void()> then);
