#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

// The agent's time, behind an interface so that tests move it at will: the time now (UTC) and
// one alarm at a moment of that time.
class AgentClock : public QObject {
    Q_OBJECT
public:
    virtual QDateTime Now() const = 0;
    // Rings once `when` has come (at once, from the event loop, when it has already); a later
    // call replaces the alarm, an invalid time clears it.
    virtual void SetAlarm(const QDateTime& when) = 0;

signals:
    void Alarm();
};

// The system's clock.
class SystemClock final : public AgentClock {
public:
    SystemClock();
    QDateTime Now() const override;
    void SetAlarm(const QDateTime& when) override;

private:
    void Wait();

    QDateTime m_when;
    QTimer m_timer;
};
