// barscreen-agent: one screen of the fleet, beside it, taking its lists and messages from an
// MQTT broker and saying how each went.
#include "agent/Agent.h"
#include "agent/AgentOptions.h"
#include "agent/Log.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "fleet/MqttClient.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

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
