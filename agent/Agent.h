#pragma once

#include "agent/AgentClock.h"
#include "agent/AgentOptions.h"
#include "agent/ClockAlarms.h"
#include "agent/ClockKeeping.h"
#include "agent/DigestStore.h"
#include "agent/ScheduleRunner.h"
#include "agent/TakeDownStore.h"
#include "fleet/ListMessage.h"
#include "fleet/ScreenStatus.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class IBrokerClient;
class IScreenControl;
class SendingRun;
struct SendReport;

// barscreen-agent's work for one screen: it takes what the screen's topics carry and applies
// it to the screen through the same runs as barscreen-cli, then says how it went on the
// status topic. A retained list is applied once: its digest is kept, and an unchanged list
// (after a reconnect, a restart) is not sent again; while a send is under way the screen's
// list is unknown, so that a send cut short is made again. A list the screen did not take is
// tried again, waiting twice as long each time up to a cap, until it is taken or a newer one
// comes; a list no screen could take, or one older than the newest taken, is refused once.
// A live, insert or reset message goes out at once, a live or insert even between two
// programs of a list being sent; of several waiting, the newest of each kind wins. A live or
// insert with an end is taken down then (kept on disk, so also after a restart, at once when
// the end passed meanwhile); a newer one replaces that end with its own or none. The screen's
// clock is kept between sends (ClockKeeping), and the status says when it was last set. A
// schedule (kept on disk with its lists) has the list it has due sent as a list published then
// would be; the newer of a list and a schedule is what the screen follows: a list published
// after the schedule ends it.
class Agent final : public QObject {
    Q_OBJECT
public:
    // Seconds before the first retry of a list, and the most a retry waits.
    static constexpr int kRetryFirst = 1;
    static constexpr int kRetryCap = 60;
    // Seconds before a take-down the screen did not take is tried again.
    static constexpr int kTakeDownRetry = 10;

    // On the system's clock unless `clock` is given (it then outlives the agent).
    Agent(const AgentOptions& options, IBrokerClient& client, IScreenControl& control,
          AgentClock* clock = nullptr);

    // Subscribes to the screen's topics; the work starts once the broker is reached.
    void Start();
    // Ends a list being sent before its next program, and starts nothing more: the agent is
    // about to stop. The list stays unknown, so that the next start sends it again.
    void EndWork();
    // Says the screen is offline, waits up to `limitMs` for the broker to take it, and lets go.
    void Stop(int limitMs);

private:
    struct Immediate {
        QString command; // live, insert, reset, or expire: the take-down of a live
        QByteArray payload;
    };

    void OnConnected();
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);
    void TakeList(const QByteArray& payload);
    // The list due by the schedule, or the latest published, waits for the screen.
    void Pend(const ListMessage& list);
    void TakeSchedule(const QByteArray& payload);
    void StartSchedule();
    void ShowSchedule();
    void ApplyList();
    void EndSend(const ListMessage& list, const QString& digest, const SendReport& report,
                 const HeldList& before);
    void Queue(const QString& command, const QByteArray& payload);
    // Plays what waits; between two programs of a list only a live or an insert.
    void PlayWaiting(bool betweenPrograms);
    void PlayNow(const QString& command, const QByteArray& payload);
    void ReportFailure(const QString& command, const SendingRun& run);
    void OnAlarm();
    // The moment the program on the screen comes down; invalid: none.
    void TakeDownAt(const QDateTime& when);
    void Refuse(const QString& message);
    void Report(const QString& command, const char* result, const QString& message = {},
                const QString& reason = {});
    void ReportList(const SendReport& report);
    void Hold(const HeldList& held);
    void PublishStatus();

    AgentOptions m_options;
    std::unique_ptr<AgentClock> m_ownClock;
    ClockAlarms m_alarms;
    AgentClock& m_clock;
    IBrokerClient& m_client;
    ClockKeeping m_clockKeeping;
    IScreenControl& m_control; // the keeper's watch in front of the screen's control
    DigestStore m_store;
    TakeDownStore m_takeDownStore;
    ScheduleRunner m_schedule;
    QDateTime m_takeDown;
    HeldList m_held;
    ScreenStatus m_status;
    std::optional<ListMessage> m_pendingList; // the latest list, until the screen has it
    QTimer m_retry;
    int m_retrySeconds = kRetryFirst;
    bool m_sending = false;
    bool m_ending = false;            // EndWork
    std::vector<Immediate> m_waiting; // in the order they came, one of a kind
    QTimer m_play;
};
