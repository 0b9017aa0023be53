/*
 * Logs how the broker connection fares without a line for each failure. LogBrokerConnection
 * listens to the client's signals: a loss goes through FailureLog, which decides whether it is
 * said, and a connection made ends the run of failures. A refused or untrusted broker ends the
 * application's event loop instead.
 */
#include "agent/BrokerLog.h"

#include "agent/Log.h"
#include "fleet/MqttClient.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

// The agent's exit status when the broker cannot be used as configured.
constexpr int kExitRefused = 3;

} // namespace

// The quiet time runs from the last line said, not from the last failure, so steady failures still
// get a line now and then. `unsaid` is written only for Again and leaves out the failure being
// reported: one said, two kept quiet, then one past kQuietMs gives 2.
FailureLog::Say FailureLog::Failed(qint64 nowMs, int& unsaid) {
    if (!m_inRun) {
        m_inRun = true;
        m_saidMs = nowMs;
        m_unsaid = 0;
        return Say::First;
    }
    if (nowMs - m_saidMs < kQuietMs) {
        ++m_unsaid;
        return Say::Nothing;
    }
    unsaid = m_unsaid;
    m_unsaid = 0;
    m_saidMs = nowMs;
    return Say::Again;
}

// Clearing the flag is enough: the next failure is a First, which resets the time and the count.
void FailureLog::Connected() {
    m_inRun = false;
}

void LogBrokerConnection(MqttClient& client, const QString& name, const QString& broker) {
    struct Watch {
        FailureLog failures;
        QElapsedTimer clock;
    };
    // Shared by the two lambdas below, so it outlives this call and goes with their connections.
    auto watch = std::make_shared<Watch>();
    watch->clock.start();
    const QByteArray screen = name.toUtf8();
    const QByteArray address = broker.toUtf8();
    QObject::connect(&client, &MqttClient::Connected, &client,
                     [watch] { watch->failures.Connected(); });
    QObject::connect(&client, &MqttClient::Lost, &client, [=, &client] {
        int unsaid = 0;
        const QByteArray problem = client.LastProblem().toUtf8();
        switch (watch->failures.Failed(watch->clock.elapsed(), unsaid)) {
        case FailureLog::Say::Nothing:
            return;
        case FailureLog::Say::First:
            return agentlog::Say(QString::asprintf(str::kAgentUnreachable, screen.constData(),
                                                   address.constData(), problem.constData()));
        case FailureLog::Say::Again:
            return agentlog::Say(QString::asprintf(str::kAgentStillUnreachable, screen.constData(),
                                                   address.constData(), unsaid,
                                                   problem.constData()));
        }
    });
    QObject::connect(&client, &MqttClient::TakenOver, &client, [=] {
        agentlog::Say(QString::asprintf(str::kAgentTakenOver, screen.constData(),
                                        address.constData(), MqttClient::kTakenOverWait));
    });
    // Makes a slot with its own copy of the address; exit() returns, and its status becomes the
    // result of exec().
    const auto giveUp = [](const char* format, const QByteArray& address) {
        return [format, address](const QString& reason) {
            agentlog::Say(QString::asprintf(format, address.constData(), qUtf8Printable(reason)));
            QCoreApplication::exit(kExitRefused);
        };
    };
    QObject::connect(&client, &MqttClient::Refused, &client, giveUp(str::kFleetRefused, address));
    QObject::connect(&client, &MqttClient::Untrusted, &client,
                     giveUp(str::kFleetUntrusted, address));
}
