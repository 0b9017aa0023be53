#pragma once

#include <QElapsedTimer>

#include <cstdint>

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
