// barscreen-agent: one screen of the fleet, beside it, taking its lists and messages from an
// MQTT broker and saying how each went.
#include "agent/Agent.h"
#include "agent/AgentOptions.h"
#include "agent/Discovery.h"
#include "agent/Log.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "fleet/ClientWait.h"
#include "fleet/MqttClient.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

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
    QObject::connect(&client, &MqttClient::Refused, &client, [&](const QString& reason) {
        refused = true;
        agentlog::Say(QString::asprintf(str::kFleetRefused,
                                        qUtf8Printable(options.broker.address.Text()),
                                        qUtf8Printable(reason)));
    });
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
    QObject::connect(&stopped, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::exit(0); });
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    MqttClient client(QStringLiteral("barscreen-agent/") + options->name.Text());
    if (options->forget)
        return Forget(*options, client);
    SerialControl control(LoadSerialSettings(), EnvironmentFor(options->port));
    Agent agent(*options, client, control);
    // A broker that refuses the account will not take it on the next try either.
    QObject::connect(&client, &MqttClient::Refused, &app, [&](const QString& reason) {
        agentlog::Say(QString::asprintf(str::kFleetRefused,
                                        qUtf8Printable(options->broker.address.Text()),
                                        qUtf8Printable(reason)));
        QCoreApplication::exit(3);
    });
    agent.Start();
    QString error;
    if (!client.Start(options->broker, error)) {
        agentlog::Say(error);
        return 3;
    }
    const int result = app.exec();
    agent.Stop(kGoodbyeMs);
    return result;
}
