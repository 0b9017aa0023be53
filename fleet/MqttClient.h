#pragma once

#include "fleet/BrokerSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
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
class MqttClient final : public QObject {
    Q_OBJECT
public:
    // Seconds between attempts to reach the broker: from the first, doubling, up to the cap.
    static constexpr int kReconnectFirst = 1;
    static constexpr int kReconnectCap = 30;

    explicit MqttClient(const QString& clientId, QObject* parent = nullptr);
    ~MqttClient() override;
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // What the broker publishes, retained, for this client when it is lost without a word.
    // Before Start.
    void SetWill(const QString& topic, const QByteArray& payload);
    // Subscribed now when connected, and on every connection from now on.
    void Subscribe(const QString& topic);
    // Starts connecting; false, with `error` in the system's words, when the settings cannot
    // be used at all (a CA file the library refuses, say).
    bool Start(const BrokerSettings& settings, QString& error);
    // Queued for the broker; false when the library refuses it outright.
    bool Publish(const QString& topic, const QByteArray& payload, bool retain);
    // Publishes queued and not yet acknowledged by the broker.
    int Unacknowledged() const { return m_unacknowledged.load(); }
    // Says goodbye to the broker (no will is published) and ends the network thread.
    void Stop();

    // The library's last complaint, for a message: why a connection failed, say.
    QString LastProblem() const;

signals:
    void Connected();
    // The broker answered and refused: a wrong password, an unknown user.
    void Refused(const QString& reason);
    // The connection, or an attempt at one, failed: LastProblem() says why.
    void Lost();
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);
    void AllAcknowledged();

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
