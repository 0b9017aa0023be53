#pragma once

#include <QElapsedTimer>

#include <QString>

#include <cstdint>

class ProgramSlots;
struct SendStep;

// The programs of a send of `programs` as its progress counts them: from list position `from`
// on, or (-1) the whole list with its power-on program first.
class SendCount {
public:
    SendCount(const ProgramSlots& programs, int from);
    int Total() const { return m_before + m_count - m_first; }
    // The programs done once `step` has been sent.
    int Done(const SendStep& step) const;

private:
    int m_first;
    int m_before; // the power-on program, sent before the list
    int m_count;
};

// The line of progress: a bar, `done` programs of `total`, the bytes on the line and the
// time left at the pace of the `elapsedMs` so far, in `columns` at most: a narrow terminal
// gets a shorter bar, then none, so that the line never wraps (a wrapped line is not redrawn
// in place).
QString ProgressText(qint64 elapsedMs, int done, int total, std::uint64_t bytes, int columns);

// The progress of long work, on standard error while it is a terminal: a bar, the programs
// sent of all, the bytes on the line and the time left, redrawn in place. Shows nothing when
// standard error is no terminal or when told to be quiet; the line goes when it ends.
class Progress {
public:
    Progress(bool quiet, int total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Show(int done, std::uint64_t bytes);

private:
    bool m_shown;
    bool m_drawn = false;
    int m_total;
    QElapsedTimer m_clock;
};
