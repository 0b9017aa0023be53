#pragma once

#include "fleet/BrokerClient.h"

#include <QStringList>

#include <atomic>
#include <mutex>

struct mosquitto;
struct mosquitto_message;

// A connection to the broker over libmosquitto, its network on a thread of its own so that a
// long send to a screen never starves the keep-alive. It connects again by itself when the
// broker goes away, waiting longer each time up to a cap, and subscribes anew on every
// connection. Publishes are at QoS 1. Signals come from that thread: connect them to objects
// of the caller's thread and they are queued there.
class MqttClient final : public IBrokerClient {
    Q_OBJECT
public:
    // Seconds between attempts to reach the broker: from the first, doubling, up to the cap.
    static constexpr int kReconnectFirst = 1;
    static constexpr int kReconnectCap = 30;

    explicit MqttClient(const QString& clientId, QObject* parent = nullptr);
    ~MqttClient() override;
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    void SetWill(const QString& topic, const QByteArray& payload) override;
    void Subscribe(const QString& topic) override;
    bool Start(const BrokerSettings& settings, QString& error) override;
    bool Publish(const QString& topic, const QByteArray& payload, bool retain) override;
    int Unacknowledged() const override { return m_unacknowledged.load(); }
    // Also ends the network thread.
    void Stop() override;
    // The library's last complaint.
    QString LastProblem() const override;

private:
    void NoteProblem(int rc);
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    mosquitto* m_mosq = nullptr;
    bool m_started = false;
    std::atomic<int> m_unacknowledged{0};
    mutable std::mutex m_mutex; // guards the two below
    QStringList m_topics;
    QString m_problem;
};
