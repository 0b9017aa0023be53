#include "sim/TerminalView.h"

#include "sim/Snapshot.h"

#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// Standard output, opened anew without blocking: a file description of its own, so that the
// shell's, which it shares with the program's other output, keeps blocking. A regular file
// never keeps a writer waiting and is written as it is, and so is an output that cannot be
// opened anew.
int OpenOutput(bool& own) {
    struct stat info {};
    own = false;
    if (fstat(STDOUT_FILENO, &info) != 0 || S_ISREG(info.st_mode))
        return STDOUT_FILENO;
    const int fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return STDOUT_FILENO;
    own = true;
    return fd;
}

// The picture of a snapshot; colours are given where they change.
std::string Picture(const Snapshot& shot) {
    const int columns = std::min(shot.bar.width, TerminalColumns());
    std::string out;
    for (int y = 0; y < DotImage::kRows; y += 2) {
        std::optional<Dot> upper, lower;
        for (int x = 0; x < columns; ++x) {
            const Dot top = shot.bar.At(x, y), bottom = shot.bar.At(x, y + 1);
            if (top != upper)
                out += "\x1b[38;2;" + Rgb(top) + "m";
            if (bottom != lower)
                out += "\x1b[48;2;" + Rgb(bottom) + "m";
            upper = top;
            lower = bottom;
            out += "\u2580";
        }
        out += "\x1b[0m\x1b[K\n";
    }
    out += shot.status.toStdString();
    out += "\x1b[K\n";
    return out;
}

// The pictures of every screen, from the top left corner.
std::string Picture(const std::vector<Snapshot>& shots) {
    std::string out = "\x1b[H";
    for (const Snapshot& shot : shots)
        out += Picture(shot);
    return out;
}

} // namespace

TerminalView::TerminalView(std::function<std::vector<Snapshot>()> snapshots, QObject* parent)
    : QObject(parent), m_snapshots(std::move(snapshots)), m_fd(OpenOutput(m_ownFd)),
      m_pending("\x1b[2J\x1b[?25l") { // clear, hide the cursor
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TerminalView::Refresh);
    timer->start(50);
    Refresh();
}

TerminalView::~TerminalView() {
    // The colours and the cursor back, if the terminal takes them now; the program does not
    // wait for a terminal that is not read.
    m_pending += "\x1b[0m\x1b[?25h\n";
    Flush();
    if (m_ownFd)
        ::close(m_fd);
}

void TerminalView::Refresh() {
    Flush();
    if (!m_pending.empty())
        return; // the terminal has not taken the last picture yet
    std::string picture = Picture(m_snapshots());
    if (picture == m_shown)
        return;
    m_shown = std::move(picture);
    m_pending = m_shown;
    Flush();
}

void TerminalView::Flush() {
    while (!m_pending.empty()) {
        const ssize_t n = ::write(m_fd, m_pending.data(), m_pending.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // full (or gone): the rest waits for the next look
        m_pending.erase(0, static_cast<std::size_t>(n));
    }
}
