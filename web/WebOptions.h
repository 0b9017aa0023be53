#pragma once

#include "fleet/BrokerSettings.h"
#include "web/Users.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// What barscreen-web is told, on its command line or in its configuration file (--config:
// one `option = value` a line, by the options' long names; the command line wins).
struct WebOptions {
    QString usersFile;
    // --add-user: the account to add or change, and nothing else is done.
    QString addUser;
    Role role = Role::Viewer;

    BrokerSettings broker;
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;
    QString listsFolder;
    QString recordFile;
    QString certFile; // with keyFile: HTTPS
    QString keyFile;
    bool secureCookie = false;
    int idleMinutes = 30;
    // The reverse proxy in front, whose X-Forwarded-For says who the client is.
    std::optional<QHostAddress> trustedProxy;
};

// The options, or nothing with `status` set: 0 after --help or --version (answered on
// standard output), 1 for a wrong command line or configuration (said on standard error).
std::optional<WebOptions> ReadWebOptions(const QStringList& arguments, int& status);

// What the console tells, one line on standard error (the journal under systemd).
void WebSay(const QString& text);
