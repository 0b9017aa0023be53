/*
 * Turns the console's command line and configuration into a checked WebOptions. ReadProgramOptions
 * gathers the raw values, and ReadWebOptions then takes them one by one, stopping at the first
 * that is wrong. The users file comes first because both ways of running need it; adding a user
 * returns early, before the broker and lists are asked for. Refusals found here are told through
 * WebSay and leave the status at 1.
 */
#include "web/WebOptions.h"

#include "fleet/OptionsFile.h"
#include "res/Strings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QHash>

#include <cstdio>

namespace {

// The names ReadWebOptions looks up with a value; a new one has to be added here and read there.
const QStringList kValueOptions = {"broker", "credentials", "ca-file",      "listen",
                                   "users",  "lists",       "record",       "cert",
                                   "key",    "idle",        "trusted-proxy"};
const QStringList kFlags = {"secure-cookie"};

// Exact and case-sensitive: "True", "1" or "on" count as no, without a complaint.
bool IsYes(const QString& value) {
    return value == "true" || value == "yes";
}

} // namespace

void WebSay(const QString& text) {
    // The text is passed as an argument, not as the format, so a percent sign in it prints as it
    // is.
    std::fprintf(stderr, "barscreen-web: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

std::optional<WebOptions> ReadWebOptions(const QStringList& arguments, int& status) {
    // Set beforehand, so that each refusal below only has to return.
    status = 1;
    // Returns nullopt itself, which fits the function's optional, so a refusal is told and
    // returned in one statement.
    const auto wrong = [](const QString& text) {
        WebSay(text);
        return std::nullopt;
    };
    const auto bad = [&](const char* option, const QString& value, const char* rule) {
        return wrong(QString::asprintf(str::kAgentBadValue, option, qUtf8Printable(value), rule));
    };
    // Kept beyond the call below, because "add-user", "role" and the secure-cookie flag are read
    // from it directly.
    QCommandLineParser parser;
    const std::optional<QHash<QString, QString>> read =
        ReadProgramOptions(parser, arguments,
                           {kValueOptions,
                            kFlags,
                            {"add-user", "role"},
                            {},
                            str::kWebHelp,
                            "barscreen-web " BARSCREEN_VERSION "\n"},
                           status, WebSay);
    // Nothing is said here: ReadProgramOptions was given both WebSay and the status.
    if (!read)
        return std::nullopt;
    QString error;
    const QHash<QString, QString>& values = *read;

    WebOptions options;
    options.usersFile = values.value("users");
    if (options.usersFile.isEmpty())
        return wrong(QString::asprintf(str::kAgentNeeds, "users"));
    if (parser.isSet("add-user")) {
        options.addUser = parser.value("add-user");
        if (!UsersFile::ValidName(options.addUser))
            return wrong(QString::asprintf(str::kWebBadUserName, qUtf8Printable(options.addUser)));
        const std::optional<Role> role = ParseRole(parser.value("role"));
        if (!role)
            return bad("role", parser.value("role"), str::kWebRoleRule);
        options.role = *role;
        status = 0;
        return options;
    }

    // An option that is present but empty counts as missing.
    for (const char* required : {"broker", "lists"})
        if (values.value(required).isEmpty())
            return wrong(QString::asprintf(str::kAgentNeeds, required));
    const std::optional<BrokerSettings> broker = MakeBrokerSettings(
        values.value("broker"), values.value("credentials"), values.value("ca-file"), error);
    if (!broker)
        return wrong(error);
    options.broker = *broker;
    if (values.contains("listen")) {
        const QString listen = values.value("listen");
        // The last colon parts host from port, as an IPv6 address has colons of its own:
        // "[::1]:8080" gives "[::1]" and 8080, and the brackets come off below because setAddress
        // does not take them.
        const qsizetype colon = listen.lastIndexOf(':');
        bool ok = false;
        const int port = listen.mid(colon + 1).toInt(&ok);
        QString host = listen.left(colon);
        if (host.startsWith('[') && host.endsWith(']'))
            host = host.mid(1, host.size() - 2);
        // The address is set last, once the port has passed. setAddress reads numeric addresses
        // only, so a host name such as "localhost" is refused.
        if (colon < 0 || !ok || port < 1 || port > 65535 || !options.address.setAddress(host))
            return bad("listen", listen, str::kWebListenRule);
        options.port = static_cast<quint16>(port);
    }
    options.listsFolder = values.value("lists");
    // Without a "record" option the record lies in the lists folder, which is why that folder is
    // read first.
    options.recordFile = values.value("record", QDir(options.listsFolder).filePath(".record.json"));
    options.certFile = values.value("cert");
    options.keyFile = values.value("key");
    // Certificate and key go together: with one given, the message names the other; with neither,
    // the console runs without TLS.
    if (options.certFile.isEmpty() != options.keyFile.isEmpty())
        return wrong(
            QString::asprintf(str::kAgentNeeds, options.certFile.isEmpty() ? "cert" : "key"));
    // Either source can turn it on, so "no" in the configuration does not undo the flag on the
    // command line.
    options.secureCookie = parser.isSet("secure-cookie") || IsYes(values.value("secure-cookie"));
    if (values.contains("idle")) {
        bool ok = false;
        options.idleMinutes = values.value("idle").toInt(&ok);
        // In minutes, from one to a whole day; without the option the default in WebOptions
        // stands.
        if (!ok || options.idleMinutes < 1 || options.idleMinutes > 1440)
            return bad("idle", values.value("idle"),
                       qUtf8Printable(QString::asprintf(str::kSenderRange, 1, 1440)));
    }
    if (values.contains("trusted-proxy")) {
        const QHostAddress proxy(values.value("trusted-proxy"));
        // Text that is no address gives a null QHostAddress, which must not be stored as the
        // proxy.
        if (proxy.isNull())
            return bad("trusted-proxy", values.value("trusted-proxy"), str::kWebProxyRule);
        options.trustedProxy = proxy;
    }
    status = 0;
    return options;
}
