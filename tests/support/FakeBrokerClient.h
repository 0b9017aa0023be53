#pragma once

#include "fleet/BrokerClient.h"
#include "fleet/ScreenStatus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A broker client in process: it keeps what it is given to publish, and hands on what a test
// delivers as the real one does, queued to the receiver's event loop, so that an agent is
// driven through its rules in a moment with no broker.
class FakeBrokerClient final : public IBrokerClient {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retained;
    };
    std::vector<Message> published;
    QStringList subscribed;
    Message will;
    int unacknowledged = 0;
    bool connected = true;

    void SetWill(const QString& topic, const QByteArray& payload) override {
        will = {topic, payload, true};
    }
    void Subscribe(const QString& topic) override { subscribed << topic; }
    bool Start(const BrokerSettings&, QString&) override { return true; }
    bool Publish(const QString& topic, const QByteArray& payload, bool retain) override {
        published.push_back({topic, payload, retain});
        return true;
    }
    int Unacknowledged() const override { return unacknowledged; }
    bool IsConnected() const override { return connected; }
    void Stop() override {}
    QString LastProblem() const override { return {}; }

    void Connect() {
        QMetaObject::invokeMethod(
            this, [this] { emit Connected(); }, Qt::QueuedConnection);
    }
    void Deliver(const QString& topic, const QByteArray& payload, bool retained = false) {
        QMetaObject::invokeMethod(
            this, [=, this] { emit MessageArrived(topic, payload, retained); },
            Qt::QueuedConnection);
    }

    // The latest status published on `topic`.
    std::optional<ScreenStatus> LastStatus(const QString& topic) const {
        for (auto it = published.rbegin(); it != published.rend(); ++it)
            if (it->topic == topic)
                return ReadScreenStatus(it->payload);
        return std::nullopt;
    }
};

// Runs the event loop until `done` holds or `ms` pass; whether it holds.
inline bool SpinUntil(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs the event loop for `ms`, for what must not happen.
inline void SpinFor(int ms) {
    SpinUntil([] { return false; }, ms);
}
