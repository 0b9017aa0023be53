#pragma once

#include "fleet/BrokerClient.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;

// A connection to the broker over libmosquitto (MQTT 5), its network on a thread of its own
// so that a long send to a screen never starves the keep-alive. The thread is ours, not the
// library's: it connects, and connects again whenever an attempt or the connection fails,
// waiting longer each time up to a cap, for as long as the client lives, and it ends only when
// stopped or when the broker's answer cannot change without a change of settings (an account
// or a certificate refused). It subscribes anew on every connection. Publishes are at QoS 1.
// Signals come from that thread: connect them to objects of the caller's thread and they are
// queued there.
class MqttClient final : public IBrokerClient {
    Q_OBJECT
public:
    // Seconds between attempts to reach the broker: from the first, doubling, up to the cap.
    static constexpr int kReconnectFirst = 1;
    static constexpr int kReconnectCap = 30;
    // Seconds before coming back after another client took this one's id: long enough not to
    // fight over it, short enough to come back once the other has gone.
    static constexpr int kTakenOverWait = 60;

    explicit MqttClient(const QString& clientId, QObject* parent = nullptr);
    ~MqttClient() override;
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    void SetWill(const QString& topic, const QByteArray& payload) override;
    void Subscribe(const QString& topic) override;
    bool Start(const BrokerSettings& settings, QString& error) override;
    bool Publish(const QString& topic, const QByteArray& payload, bool retain) override;
    int Unacknowledged() const override { return m_unacknowledged.load(); }
    bool IsConnected() const override { return m_connected.load(); }
    // Also ends the network thread.
    void Stop() override;
    // The library's last complaint.
    QString LastProblem() const override;

private:
    // How a connection, or an attempt at one, ended.
    enum class Ending { Failed, Refused, Untrusted, TakenOver };
    // A publish made while there is no connection, kept until the broker takes one.
    struct HeldPublish {
        QByteArray topic;
        QByteArray payload;
        bool retain;
    };

    void Run(QByteArray host, int port);
    Ending Attempt(const QByteArray& host, int port, bool first);
    bool HandOver(const HeldPublish& publish);
    void SetConnected(bool connected);
    bool PushedOffTwice();
    bool Pause(int seconds);
    // The first complaint heard during an attempt: what is said of it when it ends.
    void NoteProblem(const QString& problem);
    QString CertificateProblem() const;
    static void OnConnect(mosquitto*, void* self, int rc, int flags, const mqtt5__property*);
    static void OnDisconnect(mosquitto*, void* self, int rc, const mqtt5__property*);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    mosquitto* m_mosq = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_connected{false}; // changed under m_sendMutex
    // Orders what is handed to the library with the connection's coming and going; taken
    // before m_mutex, never after.
    std::mutex m_sendMutex;
    std::vector<HeldPublish> m_held;
    std::atomic<int> m_unacknowledged{0};
    // Set by the callbacks on the network thread, read there once an attempt ends.
    int m_refusal = 0;
    bool m_takenOver = false;
    bool m_hadConnection = false;
    bool m_closedByBroker = false; // the broker closed the connection without a word
    std::chrono::steady_clock::time_point m_closedByBrokerAt{};
    std::mutex m_pauseMutex;
    std::condition_variable m_pause; // woken by Stop
    mutable std::mutex m_mutex;      // guards the three below
    QStringList m_topics;
    QString m_attemptProblem; // heard during the attempt under way
    QString m_problem;        // said of the last attempt that ended
};
