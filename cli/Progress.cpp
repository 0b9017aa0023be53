#include "cli/Progress.h"

#include "comm/sending/SendingRun.h"
#include "data/ProgramSlots.h"
#include "res/Strings.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kBarCells = 20;

} // namespace

SendCount::SendCount(const ProgramSlots& programs, int from)
    : m_first(from < 0 ? 0 : from), m_before(from < 0 && programs.m_bPowerOn ? 1 : 0),
      m_count(programs.GetCount()) {}

int SendCount::Done(const SendStep& step) const {
    return m_before + step.position - m_first;
}

QString ProgressText(qint64 elapsedMs, int done, int total, std::uint64_t bytes) {
    total = std::max(total, 1);
    done = std::clamp(done, 0, total);
    const int filled = done * kBarCells / total;
    const QString bar = QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
                        QString(kBarCells - filled, QLatin1Char('.')) + QLatin1Char(']');
    // Unknown before the first program.
    const qint64 left = done > 0 ? elapsedMs * (total - done) / done / 1000 : 0;
    return QString::asprintf(str::kSenderProgress, qUtf8Printable(bar), done, total,
                             static_cast<double>(bytes) / 1024, int(left / 60), int(left % 60));
}

Progress::Progress(bool quiet, int total)
    : m_shown(!quiet && ::isatty(STDERR_FILENO) == 1), m_total(total) {
    m_clock.start();
}

Progress::~Progress() {
    if (m_drawn)
        std::fputs("\r\033[K", stderr);
}

void Progress::Show(int done, std::uint64_t bytes) {
    if (!m_shown)
        return;
    const QString line = ProgressText(m_clock.elapsed(), done, m_total, bytes);
    std::fprintf(stderr, "\r%s\033[K", line.toUtf8().constData());
    std::fflush(stderr);
    m_drawn = true;
}
