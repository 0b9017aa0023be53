/*
 * Keeps a block of rows on standard error, one a target, and redraws single rows with terminal
 * escape sequences. The constructor measures the labels and prints the block, Start, Show and End
 * redraw a row under one mutex, and the destructor wipes the block. Between calls the cursor rests
 * just below the last row, and other output in the meantime would make the moves hit the wrong
 * rows.
 */
#include "cli/TargetProgress.h"

#include "cli/Progress.h"
#include "cli/TextColumns.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// The clocks are created here but not started; Start has to come before Show for the same target,
// or the elapsed time means nothing.
TargetProgress::TargetProgress(bool quiet, const std::vector<Target>& targets, int total)
    : m_shown(!quiet && ::isatty(STDERR_FILENO) == 1 && !targets.empty()),
      m_columns(columns::Terminal().columns), m_total(total), m_clocks(targets.size()) {
    // Lines the terminal scrolled away could not be drawn again.
    m_shown = m_shown && targets.size() < static_cast<std::size_t>(columns::Terminal().rows);
    int names = 0, texts = 0;
    for (const Target& t : targets) {
        names = std::max(names, columns::Width(t.name));
        texts = std::max(texts, columns::Width(t.text));
    }
    for (const Target& t : targets)
        m_labels.push_back(columns::Padded(t.name, names) + QStringLiteral("  ") +
                           columns::Padded(t.text, texts) + QStringLiteral("  "));
    if (!m_shown)
        return;
    // A line for each, all waiting, then the cursor below them.
    for (const QString& label : m_labels)
        std::fprintf(
            stderr, "%s\n",
            columns::Cut(label + Text(str::kTargetWaiting), m_columns - 1).toUtf8().constData());
    std::fflush(stderr);
}

TargetProgress::~TargetProgress() {
    if (!m_shown)
        return;
    // Moves up to the first row and clears from there to the end of the screen.
    std::fprintf(stderr, "\033[%zuA\r\033[J", m_labels.size());
    std::fflush(stderr);
}

void TargetProgress::Start(std::size_t target) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_clocks[target].start();
    Draw(target, ProgressText(0, 0, m_total, 0, Room(target)));
}

void TargetProgress::Show(std::size_t target, int done, std::uint64_t bytes) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Draw(target, ProgressText(m_clocks[target].elapsed(), done, m_total, bytes, Room(target)));
}

void TargetProgress::End(std::size_t target, const QString& result) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Draw(target, result);
}

int TargetProgress::Room(std::size_t target) const {
    // The last column stays free so that the row does not wrap: 80 columns and a label of 30 leave
    // 49.
    return m_columns - 1 - columns::Width(m_labels[target]);
}

void TargetProgress::Draw(std::size_t target, const QString& text) {
    if (!m_shown)
        return;
    // Up to the target's line, and back below the last.
    const std::size_t up = m_labels.size() - target;
    // Of 3 targets, the first is 3 rows up and the last 1; the same count leads back down.
    std::fprintf(stderr, "\033[%zuA\r%s\033[K\033[%zuB\r", up,
                 columns::Cut(m_labels[target] + text, m_columns - 1).toUtf8().constData(), up);
    std::fflush(stderr);
}
