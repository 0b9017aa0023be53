// barscreen-agent: one screen of the fleet, beside it, taking its lists and messages from an
// MQTT broker and saying how each went.
#include "agent/Agent.h"
#include "agent/AgentOptions.h"
#include "agent/BrokerLog.h"
#include "agent/Log.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "fleet/MqttClient.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <systemd/sd-daemon.h>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a goodbye waits for the broker to take the offline status.
constexpr int kGoodbyeMs = 3000;

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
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

    // A stop from systemd or the terminal ends the loop, so that the screen is said offline.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier stopped(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopped, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::exit(0); });
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    SerialControl control(LoadSerialSettings(), EnvironmentFor(options->port));
    MqttClient client(QStringLiteral("barscreen-agent/") + options->name.Text());
    Agent agent(*options, client, control);
    LogBrokerConnection(client, options->name.Text(), options->broker.address.Text());
    agent.Start();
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
