#pragma once

#include "comm/protocol/PortChoice.h"
#include "fleet/BrokerSettings.h"
#include "fleet/ScreenName.h"

#include <QStringList>
#include <QTimeZone>

#include <optional>

// What barscreen-agent is told, on its command line or in its configuration file (--config:
// one `option = value` a line, by the options' long names; the command line wins).
struct AgentOptions {
    BrokerSettings broker;
    ScreenName name;
    PortChoice port;
    int screen = -1; // -1: the screen number each list carries
    QString stateFolder;
    QTimeZone timeZone = QTimeZone::systemTimeZone(); // the wall clock a schedule runs by
    bool discovery = false;                           // announce the screen to Home Assistant
    bool forget = false; // take a retired screen's announcement back, and end
};

// The options, or nothing with `status` set: 0 after --help or --version (answered on
// standard output), 1 for a wrong command line or configuration (said on standard error).
std::optional<AgentOptions> ReadAgentOptions(const QStringList& arguments, int& status);
