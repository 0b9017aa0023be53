#pragma once

#include <QDateTime>
#include <QElapsedTimer>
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
    // The wall clock moved by `seconds` against the steady clock (a suspend, a step of NTP or
    // by hand): what is due by the wall clock may have changed without an alarm.
    void Moved(qint64 seconds);
};

// The system's clock.
class SystemClock final : public AgentClock {
public:
    SystemClock();
    QDateTime Now() const override;
    void SetAlarm(const QDateTime& when) override;

private:
    void Wait();
    // The wall clock's time less the steady clock's, in milliseconds.
    qint64 Offset() const;

    QDateTime m_when;
    QTimer m_timer;
    QElapsedTimer m_steady; // stands still while the machine sleeps, as the timer does
    qint64 m_offset = 0;
};
