#pragma once

#include <QObject>

#include <functional>

struct Snapshot;

// Draws the bar in a text terminal: two dot rows a character cell ("▀" with the upper dot as
// its colour and the lower one as the background), 24-bit colour, 20 times a second.
class TerminalView : public QObject {
    Q_OBJECT
public:
    explicit TerminalView(std::function<Snapshot()> snapshot, QObject* parent = nullptr);
    ~TerminalView() override;

private:
    void Refresh();

    std::function<Snapshot()> m_snapshot;
};
