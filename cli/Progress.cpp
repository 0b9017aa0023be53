#include "cli/Progress.h"

#include "res/Strings.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kBarCells = 20;

} // namespace

Progress::Progress(bool quiet, int total)
    : m_shown(!quiet && ::isatty(STDERR_FILENO) == 1), m_total(std::max(total, 1)) {
    m_clock.start();
}

Progress::~Progress() {
    if (m_drawn)
        std::fputs("\r\033[K", stderr);
}

void Progress::Show(int done, std::uint64_t bytes) {
    if (!m_shown)
        return;
    done = std::clamp(done, 0, m_total);
    const int filled = done * kBarCells / m_total;
    const QString bar = QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
                        QString(kBarCells - filled, QLatin1Char('.')) + QLatin1Char(']');
    // The time left at the pace so far; unknown before the first program.
    const qint64 left = done > 0 ? m_clock.elapsed() * (m_total - done) / done / 1000 : 0;
    const QString line =
        QString::asprintf(str::kSenderProgress, qUtf8Printable(bar), done, m_total,
                          static_cast<double>(bytes) / 1024, int(left / 60), int(left % 60));
    std::fprintf(stderr, "\r%s\033[K", line.toUtf8().constData());
    std::fflush(stderr);
    m_drawn = true;
}
