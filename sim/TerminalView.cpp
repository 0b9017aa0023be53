#include "sim/TerminalView.h"

#include "sim/Snapshot.h"

#include <QTimer>

#include <cstdio>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::string Rgb(Dot dot) {
    const DotRgb rgb = RgbOf(dot);
    return std::to_string(rgb.r) + ";" + std::to_string(rgb.g) + ";" + std::to_string(rgb.b);
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

TerminalView::TerminalView(std::function<Snapshot()> snapshot, QObject* parent)
    : QObject(parent), m_snapshot(std::move(snapshot)) {
    std::fputs("\x1b[2J\x1b[?25l", stdout); // clear, hide the cursor
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TerminalView::Refresh);
    timer->start(50);
}

TerminalView::~TerminalView() {
    std::fputs("\x1b[0m\x1b[?25h\n", stdout);
    std::fflush(stdout);
}

void TerminalView::Refresh() {
    const Snapshot shot = m_snapshot();
    const int columns = std::min(shot.bar.width, TerminalColumns());
    std::string out = "\x1b[H";
    for (int y = 0; y < DotImage::kRows; y += 2) {
        for (int x = 0; x < columns; ++x) {
            out += "\x1b[38;2;";
            out += Rgb(shot.bar.At(x, y));
            out += "m\x1b[48;2;";
            out += Rgb(shot.bar.At(x, y + 1));
            out += "m\u2580";
        }
        out += "\x1b[0m\x1b[K\n";
    }
    out += shot.status.toStdString();
    out += "\x1b[K\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}
