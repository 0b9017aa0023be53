#pragma once

#include "cli/Targets.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// The progress of a send to many targets, on standard error while it is a terminal: one line
// a target, its name and target, then how far it is (waiting for its line, the progress of
// its programs, its result), each redrawn in place. Shows nothing when standard error is no
// terminal, when told to be quiet, or when the terminal has fewer rows than targets; a line
// longer than the terminal is cut, so that each stays one row. The lines go when it ends. The
// lines' threads may tell it at the same time.
class TargetProgress {
public:
    TargetProgress(bool quiet, const std::vector<Target>& targets, int total);
    ~TargetProgress();
    TargetProgress(const TargetProgress&) = delete;
    TargetProgress& operator=(const TargetProgress&) = delete;

    void Start(std::size_t target);
    void Show(std::size_t target, int done, std::uint64_t bytes);
    void End(std::size_t target, const QString& result);

private:
    // The columns left on the line of `target` after its label.
    int Room(std::size_t target) const;
    // Redraws the line of `target`; the lock is held.
    void Draw(std::size_t target, const QString& text);

    bool m_shown;
    int m_columns;
    int m_total;
    std::mutex m_mutex;
    std::vector<QString> m_labels; // name and target, in columns
    std::vector<QElapsedTimer> m_clocks;
};
