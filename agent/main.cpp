// barscreen-agent: one screen of the fleet, beside it, taking its lists and messages from an
// MQTT broker and saying how each went.
#include "agent/Agent.h"
#include "agent/AgentOptions.h"
#include "agent/BrokerLog.h"
#include "agent/Discovery.h"
#include "agent/Log.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "fleet/ClientWait.h"
#include "fleet/MqttClient.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <systemd/sd-daemon.h>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// How long a goodbye waits for the broker to take the offline status.
constexpr int kGoodbyeMs = 3000;
// How long --forget waits for the broker to take the emptied announcements.
constexpr int kForgetSeconds = 30;

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// --forget: the retired screen's announcements emptied, retained, so that Home Assistant
// drops its entities.
int Forget(const AgentOptions& options, MqttClient& client) {
    bool refused = false;
    const auto refusal = [&](const QString& reason) {
        refused = true;
        agentlog::Say(QString::asprintf(str::kFleetRefused,
                                        qUtf8Printable(options.broker.address.Text()),
                                        qUtf8Printable(reason)));
    };
    QObject::connect(&client, &MqttClient::Refused, &client, refusal);
    QObject::connect(&client, &MqttClient::Untrusted, &client, refusal);
    bool connected = false;
    QObject::connect(&client, &MqttClient::Connected, &client, [&] {
        if (std::exchange(connected, true))
            return;
        for (const DiscoveryConfig& config : DiscoveryConfigs(options.name))
            client.Publish(config.topic, {}, true);
    });
    QString error;
    if (!client.Start(options.broker, error)) {
        agentlog::Say(error);
        return 3;
    }
    const bool taken = WaitOnClient(
        client, [&] { return refused || (connected && client.Unacknowledged() == 0); },
        kForgetSeconds);
    client.Stop();
    if (refused)
        return 3;
    if (!taken) {
        agentlog::Say(QString::asprintf(str::kAgentNotForgotten,
                                        qUtf8Printable(options.name.Text()), kForgetSeconds));
        return 3;
    }
    agentlog::Say(QString::asprintf(str::kAgentForgotten, qUtf8Printable(options.name.Text())));
    return 0;
}

// Under systemd's watchdog (WatchdogSec=), the event loop says it still turns twice in each
// period, so that an agent whose loop hangs is not heard from and is started again.
void KeepWatchdogFed(QTimer& timer) {
    std::uint64_t periodUs = 0;
    if (sd_watchdog_enabled(0, &periodUs) <= 0)
        return;
    QObject::connect(&timer, &QTimer::timeout, [] { sd_notify(0, "WATCHDOG=1"); });
    timer.start(static_cast<int>(periodUs / 2000));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("barscreen-agent"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
    int status = 0;
    const std::optional<AgentOptions> options =
        ReadAgentOptions(QCoreApplication::arguments(), status);
    if (!options)
        return status;
    // Past a file size limit a write fails, and the failed save is told, instead of the
    // signal ending the agent.
    std::signal(SIGXFSZ, SIG_IGN);

    // A stop from systemd or the terminal ends the loop, so that the screen is said offline.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier stopped(g_signalPipe[0], QSocketNotifier::Read);
    // Heard once: a byte left in the pipe would wake the notifier again in the goodbye's own
    // wait for the broker and end that wait before the broker has the offline status.
    QObject::connect(&stopped, &QSocketNotifier::activated, &app, [&stopped] {
        stopped.setEnabled(false);
        QCoreApplication::exit(0);
    });
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    MqttClient client(QStringLiteral("barscreen-agent/") + options->name.Text());
    if (options->forget)
        return Forget(*options, client);
    SerialControl control(LoadSerialSettings(), EnvironmentFor(options->port));
    Agent agent(*options, client, control);
    LogBrokerConnection(client, options->name.Text(), options->broker.address.Text());
    agent.Start();
    // A stop during a list's send ends it before its next program, not after the whole list.
    QObject::connect(&stopped, &QSocketNotifier::activated, &agent, &Agent::EndWork);
    QString error;
    if (!client.Start(options->broker, error)) {
        agentlog::Say(error);
        return 3;
    }
    QTimer watchdog;
    KeepWatchdogFed(watchdog);
    // Up before the broker answers: an agent waiting for its broker is running, not starting,
    // and systemd must not give up on it while the broker is away.
    sd_notify(0, "READY=1");
    const int result = app.exec();
    watchdog.stop();
    sd_notify(0, "STOPPING=1");
    agent.Stop(kGoodbyeMs);
    return result;
}
