#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

struct Snapshot;

// Draws the bars of the line's screens, one under the other, in a text terminal: two dot rows a
// character cell ("▀" with the upper dot as its colour and the lower one as the background), 24-bit
// colour. It looks 20 times a second and draws only what changed, and it never waits for the
// terminal: while the terminal is not read, the rest of a picture waits, so that the program still
// answers its line and its signals.
class TerminalView : public QObject {
    Q_OBJECT
public:
    explicit TerminalView(std::function<std::vector<Snapshot>()> snapshots,
                          QObject* parent = nullptr);
    ~TerminalView() override;
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

private:
    void Refresh();
    // Writes what it can of the pending bytes.
    void Flush();

    std::function<std::vector<Snapshot>()> m_snapshots;
    int m_fd;              // the terminal, written without blocking
    bool m_ownFd;          // a description of its own, closed at the end
    std::string m_shown;   // the last picture drawn
    std::string m_pending; // what of it the terminal has not taken yet
};
