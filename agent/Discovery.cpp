#include "agent/Discovery.h"

#include "data/ProgramRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The most characters a live text may have so that it always fits the bytes the agent takes
// (a program's cells but the last, its end): a GBK character takes two at most.
constexpr int kMaxLiveChars = (ProgramRecord::kCells - 1) / 2;

// Home Assistant's ids take letters, digits, _ and - only. Letters and digits stand as they
// are, any other character as -HEX- (its code point), so that no two names share an id and
// "_" is free to join the site and the screen.
QString IdPart(const QString& part) {
    QString id;
    for (const char32_t c : part.toUcs4()) {
        if (c < 0x80 && QChar::isLetterOrNumber(c))
            id += QChar(c);
        else
            id += '-' + QString::number(c, 16) + '-';
    }
    return id;
}

QString NodeId(const ScreenName& name) {
    return QStringLiteral("barscreen_%1_%2").arg(IdPart(name.site), IdPart(name.screen));
}

// The id agents gave a screen before the form above: every other character as "_", so that
// names apart could share it.
QString EarlierNodeId(const ScreenName& name) {
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]"));
    return QStringLiteral("barscreen_%1_%2").arg(name.site, name.screen).replace(other, "_");
}

// Whether an id has the form above, and so may be another screen's now ("a-20-b/c" had the
// one "a b/c" has now): such an id is never taken back.
bool MayBeCurrent(const QString& id) {
    static const QRegularExpression current(
        QStringLiteral("^barscreen_(?:[A-Za-z0-9]|-[0-9a-f]+-)+_(?:[A-Za-z0-9]|-[0-9a-f]+-)+$"));
    return current.match(id).hasMatch();
}

QString ConfigTopic(const char* component, const QString& node, const char* object) {
    return QStringLiteral("%1/%2/%3/%4/config")
        .arg(QLatin1String(kDiscoveryPrefix), QLatin1String(component), node,
             QLatin1String(object));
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
    text["max"] = kMaxLiveChars;
    // What the bar shows, or why the last message was refused.
    text["state_topic"] = status;
    text["value_template"] =
        "{{ value_json.message if value_json.command == 'live' and value_json.result == "
        "'refused' else value_json.shown | default('') }}";

    QJsonObject sensor = common;
    sensor["name"] = "Status";
    sensor["unique_id"] = node + "_status";
    sensor["state_topic"] = status;
    sensor["value_template"] = "{{ value_json.result | default('') }}";
    sensor["json_attributes_topic"] = status;

    std::vector<DiscoveryConfig> configs{
        {ConfigTopic("text", node, "live"), QJsonDocument(text).toJson(QJsonDocument::Compact)},
        {ConfigTopic("sensor", node, "status"),
         QJsonDocument(sensor).toJson(QJsonDocument::Compact)}};
    // Announced under an earlier id, the screen would show up twice: that one is emptied.
    if (const QString earlier = EarlierNodeId(name); !MayBeCurrent(earlier)) {
        configs.push_back({ConfigTopic("text", earlier, "live"), {}});
        configs.push_back({ConfigTopic("sensor", earlier, "status"), {}});
    }
    return configs;
}
