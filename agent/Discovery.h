#pragma once

#include "fleet/ScreenName.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Home Assistant's MQTT discovery: what an agent publishes, retained, so that its screen shows
// up there with no configuration: a text entity whose value is played live on the bar, and a
// sensor of the screen's status (the last result, with the rest as attributes). After them,
// with an empty payload, those under the id an earlier version gave the screen, where it
// differs, so that publishing them all takes the old ones back.
struct DiscoveryConfig {
    QString topic;
    QByteArray payload;
};

inline constexpr char kDiscoveryPrefix[] = "homeassistant";

std::vector<DiscoveryConfig> DiscoveryConfigs(const ScreenName& name);
