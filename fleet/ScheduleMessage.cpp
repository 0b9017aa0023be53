/*
 * Packs a schedule into one payload, a line of JSON and then the plain text, and takes it apart
 * again. Reading gives a whole message or nothing: one bad digest refuses it all. The same digest
 * test decides which topics belong to a schedule's lists.
 */
#include "fleet/ScheduleMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

bool IsDigest(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

} // namespace

std::optional<ScheduleMessage> ReadScheduleMessage(const QByteArray& payload) {
    // Compact JSON escapes line breaks within strings, so the first newline ends the head,
    // whatever newlines the text holds.
    const qsizetype end = payload.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QJsonObject head = QJsonDocument::fromJson(payload.left(end)).object();
    // Joined into the "SEQUENCE TIME" form, so that FromText does the checking.
    const std::optional<ListStamp> stamp =
        ListStamp::FromText(QString::number(head.value("sequence").toInteger()) + ' ' +
                            head.value("published").toString());
    if (!stamp || !head.value("lists").isObject())
        return std::nullopt;
    ScheduleMessage message;
    message.stamp = *stamp;
    const QJsonObject lists = head.value("lists").toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        // A value that is no string reads as empty and fails here too.
        if (!IsDigest(it.value().toString()))
            return std::nullopt;
        message.lists[it.key()] = it.value().toString();
    }
    // QString::fromUtf8 would replace bad bytes silently; the decoder remembers that it met them.
    QStringDecoder utf8(QStringDecoder::Utf8);
    message.text = utf8(payload.mid(end + 1));
    if (utf8.hasError())
        return std::nullopt;
    return message;
}

QByteArray WriteScheduleMessage(const ScheduleMessage& message) {
    QJsonObject lists;
    for (const auto& [name, digest] : message.lists)
        lists[name] = digest;
    const QJsonObject head{{"sequence", message.stamp.sequence},
                           {"published", message.stamp.published.toString(Qt::ISODateWithMs)},
                           {"lists", lists}};
    return QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n' + message.text.toUtf8();
}

QString ScheduleListTopic(const ScreenName& name, const QString& digest) {
    return name.Topic("schedule") + '/' + digest;
}

std::optional<QString> DigestOfScheduleListTopic(const ScreenName& name, const QString& topic) {
    const QString prefix = name.Topic("schedule") + '/';
    if (!topic.startsWith(prefix) || !IsDigest(topic.mid(prefix.size())))
        return std::nullopt;
    return topic.mid(prefix.size());
}
