#include "agent/Discovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Home Assistant's ids take letters, digits, _ and - only.
QString NodeId(const ScreenName& name) {
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]"));
    QString id = QStringLiteral("barscreen_%1_%2").arg(name.site, name.screen);
    return id.replace(other, QStringLiteral("_"));
}

} // namespace

std::vector<DiscoveryConfig> DiscoveryConfigs(const ScreenName& name) {
    const QString node = NodeId(name);
    const QString status = name.Topic("status");
    const QJsonObject device{{"identifiers", QJsonArray{node}},
                             {"name", name.Text()},
                             {"manufacturer", "Korvo"},
                             {"model", "barscreen-agent"}};
    QJsonObject common{
        {"device", device},
        {"availability_topic", status},
        {"availability_template", "{{ 'online' if value_json.online else 'offline' }}"}};

    QJsonObject text = common;
    text["name"] = "Live";
    text["unique_id"] = node + "_live";
    text["command_topic"] = name.Topic("live");
    text["command_template"] = R"({"text": {{ value | tojson }}})";
    text["max"] = 255;

    QJsonObject sensor = common;
    sensor["name"] = "Status";
    sensor["unique_id"] = node + "_status";
    sensor["state_topic"] = status;
    sensor["value_template"] = "{{ value_json.result | default('') }}";
    sensor["json_attributes_topic"] = status;

    const auto topic = [&](const char* component, const char* object) {
        return QStringLiteral("%1/%2/%3/%4/config")
            .arg(QLatin1String(kDiscoveryPrefix), QLatin1String(component), node,
                 QLatin1String(object));
    };
    return {{topic("text", "live"), QJsonDocument(text).toJson(QJsonDocument::Compact)},
            {topic("sensor", "status"), QJsonDocument(sensor).toJson(QJsonDocument::Compact)}};
}
