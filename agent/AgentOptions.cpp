/*
 * Turns the command line and the configuration file into one checked AgentOptions.
 * ReadProgramOptions delivers the values as text in a hash, and ReadAgentOptions then parses them
 * one by one into the struct. The first value that fails is logged and ends the reading, so a
 * caller gets a complete set or nothing.
 */
#include "agent/AgentOptions.h"

#include "agent/DigestStore.h"
#include "agent/Log.h"
#include "fleet/OptionsFile.h"
#include "res/Strings.h"

#include <QCommandLineParser>
#include <QHash>

#include <string_view>

using namespace std::literals;

namespace {

// The options a configuration file may hold: all but --config, --help and --version.
const QStringList kValueOptions = {"broker",      "name",    "port",  "screen",
                                   "credentials", "ca-file", "state", "time-zone"};
const QStringList kFlags = {"discovery"};

} // namespace

std::optional<AgentOptions> ReadAgentOptions(const QStringList& arguments, int& status) {
    // `wrong` sets no status itself: a refusal below relies on this 1.
    status = 1;
    const auto wrong = [](const QString& text) {
        agentlog::Say(text);
        return std::nullopt;
    };
    // Kept past the reading, since --forget and --discovery are asked of it below with isSet.
    QCommandLineParser parser;
    const std::optional<QHash<QString, QString>> read =
        ReadProgramOptions(parser, arguments,
                           {kValueOptions,
                            kFlags,
                            {},
                            {"forget"},
                            str::kAgentHelp,
                            "barscreen-agent " BARSCREEN_VERSION "\n"},
                           status, agentlog::Say);
    if (!read)
        return std::nullopt;
    QString error;
    const QHash<QString, QString>& values = *read;
    // In lower case, so that `Yes` passes too; an empty value is let through and counts as no.
    const QString discovery = values.value("discovery").toLower();
    if (!discovery.isEmpty() && discovery != "true" && discovery != "yes" && discovery != "false" &&
        discovery != "no")
        return wrong(QString::asprintf(str::kAgentBadValue, "discovery", qUtf8Printable(discovery),
                                       "true / false"));
    AgentOptions options;
    // A retired screen has no port to name.
    options.forget = parser.isSet("forget");
    // With --forget only the broker and the name must be there. The sv literal makes the test
    // compare characters, not pointers.
    for (const char* required : {"broker", "name", "port"})
        if (values.value(required).isEmpty() && !(options.forget && required == "port"sv))
            return wrong(QString::asprintf(str::kAgentNeeds, required));

    // The flag wins: --discovery announces the screen even where the value read is false.
    options.discovery = parser.isSet("discovery") || discovery == "true" || discovery == "yes";
    const std::optional<BrokerSettings> broker = MakeBrokerSettings(
        values.value("broker"), values.value("credentials"), values.value("ca-file"), error);
    if (!broker)
        return wrong(error);
    options.broker = *broker;
    const std::optional<ScreenName> name = ParseScreenName(values.value("name"));
    if (!name)
        return wrong(QString::asprintf(str::kAgentBadValue, "name",
                                       qUtf8Printable(values.value("name")), str::kFleetNameRule));
    options.name = *name;
    // A port named along with --forget is still parsed, so a malformed one is refused all the
    // same.
    const std::optional<PortChoice> port =
        options.forget && !values.contains("port")
            ? PortChoice{}
            : ParsePortChoice(values.value("port").toStdString());
    if (!port)
        return wrong(QString::asprintf(str::kAgentBadValue, "port",
                                       qUtf8Printable(values.value("port")), str::kSenderBadPort));
    options.port = *port;
    if (values.contains("screen")) {
        bool ok = false;
        // toInt gives 0 for text such as `6a`, and 0 is a valid screen: only `ok` tells the two
        // apart. Left out, the option stays -1.
        options.screen = values.value("screen").toInt(&ok);
        if (!ok || options.screen < 0 || options.screen > 63)
            return wrong(QString::asprintf(
                str::kAgentBadValue, "screen", qUtf8Printable(values.value("screen")),
                qUtf8Printable(QString::asprintf(str::kSenderRange, 0, 63))));
    }
    options.stateFolder = values.value("state", DigestStore::DefaultFolder());
    if (values.contains("time-zone")) {
        // An id that Qt does not know gives an invalid zone, not an error, hence the check that
        // follows.
        options.timeZone = QTimeZone(values.value("time-zone").toUtf8());
        if (!options.timeZone.isValid())
            return wrong(QString::asprintf(str::kAgentBadValue, "time-zone",
                                           qUtf8Printable(values.value("time-zone")),
                                           str::kAgentZoneRule));
    }
    status = 0;
    return options;
}
