/*
 * Counts the programs of a send and draws how far it has come on one terminal line. SendCount
 * turns a step into a number done, ProgressText makes the line from plain numbers without touching
 * the terminal, and Progress owns the clock and the redrawing, which starts when it is constructed
 * and is wiped when it is destroyed.
 */
#include "cli/Progress.h"

#include "cli/TextColumns.h"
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

// With 10 programs and the power-on one, -1 gives a total of 11, and a step at position 3 counts
// as 4 done. From 4 on, the total is 6 and a step at position 7 counts as 3.
SendCount::SendCount(const ProgramSlots& programs, int from)
    : m_first(from < 0 ? 0 : from), m_before(from < 0 && programs.m_bPowerOn ? 1 : 0),
      m_count(programs.GetCount()) {}

int SendCount::Done(const SendStep& step) const {
    return m_before + step.position - m_first;
}

QString ProgressText(qint64 elapsedMs, int done, int total, std::uint64_t bytes, int columns) {
    // At least 1, as the bar divides by it.
    total = std::max(total, 1);
    done = std::clamp(done, 0, total);
    // Unknown before the first program.
    const qint64 left = done > 0 ? elapsedMs * (total - done) / done / 1000 : 0;
    const QString rest =
        QString::asprintf(str::kSenderProgress, done, total, static_cast<double>(bytes) / 1024,
                          int(left / 60), int(left % 60));
    // The bar takes what the rest leaves, with its brackets and a space.
    const int cells = std::min(kBarCells, columns - columns::Width(rest) - 3);
    if (cells < 1)
        return columns::Cut(rest, columns);
    const int filled = done * cells / total;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
           QString(cells - filled, QLatin1Char('.')) + QStringLiteral("] ") + rest;
}

Progress::Progress(bool quiet, int total)
    : m_shown(!quiet && ::isatty(STDERR_FILENO) == 1), m_total(total) {
    m_clock.start();
}

Progress::~Progress() {
    // Nothing is erased unless a line was drawn, so quiet runs and redirected output get no
    // control codes.
    if (m_drawn)
        std::fputs("\r\033[K", stderr);
}

void Progress::Show(int done, std::uint64_t bytes) {
    if (!m_shown)
        return;
    // One column less than the terminal has, so the last one stays free.
    const QString line =
        ProgressText(m_clock.elapsed(), done, m_total, bytes, columns::Terminal().columns - 1);
    // Returns to the line's start and clears behind the new text, or the end of a longer earlier
    // line would stay visible.
    std::fprintf(stderr, "\r%s\033[K", line.toUtf8().constData());
    std::fflush(stderr);
    m_drawn = true;
}
