#pragma once

#include "agent/AgentOptions.h"
#include "agent/DigestStore.h"
#include "fleet/ScreenStatus.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <optional>

class IScreenControl;
class MqttClient;
struct SendReport;

// barscreen-agent's work for one screen: it takes what the screen's topics carry and applies
// it to the screen through the same runs as barscreen-cli, then says how it went on the
// status topic. A retained list is applied once: its digest is kept, and an unchanged list
// (after a reconnect, a restart) is not sent again. A list the screen did not take is tried
// again, waiting twice as long each time up to a cap, until it is taken or a newer one comes.
class Agent final : public QObject {
    Q_OBJECT
public:
    // Seconds before the first retry of a list, and the most a retry waits.
    static constexpr int kRetryFirst = 1;
    static constexpr int kRetryCap = 60;

    Agent(const AgentOptions& options, MqttClient& client, IScreenControl& control);

    // Subscribes to the screen's topics; the work starts once the broker is reached.
    void Start();
    // Says the screen is offline, waits up to `limitMs` for the broker to take it, and lets go.
    void Stop(int limitMs);

private:
    void OnConnected();
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);
    void ApplyList();
    void PlayNow(const QString& command, const QByteArray& payload);
    void Report(const QString& command, const char* result, const QString& message = {},
                const QString& reason = {});
    void ReportList(const SendReport& report);
    void PublishStatus();

    AgentOptions m_options;
    MqttClient& m_client;
    IScreenControl& m_control;
    DigestStore m_store;
    ScreenStatus m_status;
    std::optional<QByteArray> m_pendingList; // the latest list, until the screen has it
    QTimer m_retry;
    int m_retrySeconds = kRetryFirst;
};
