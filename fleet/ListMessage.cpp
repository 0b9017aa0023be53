/*
 * Reads and writes a list's message: an optional line of JSON with a sequence number and a
 * publishing time, then the data file's bytes. StampList makes the stamp for a new message,
 * WriteListMessage puts it in front of the data and ReadListMessage takes it off again.
 * IsOlderThan orders two stamps.
 */
#include "fleet/ListMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// A data file begins with its magic, never with a JSON object.
constexpr char kStampStart = '{';

std::optional<QDateTime> ReadTime(const QString& text) {
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // Brought to UTC, so that a stamp written with another offset is written out again in one
    // form.
    return time.toUTC();
}

} // namespace

// The time decides and the sequence only breaks a tie: number 9 from 10:00 is older than number 2
// from 10:01. If either stamp is unset, neither counts as older.
bool ListStamp::IsOlderThan(const ListStamp& other) const {
    if (!IsSet() || !other.IsSet())
        return false;
    if (published != other.published)
        return published < other.published;
    return sequence < other.sequence;
}

QString ListStamp::ToText() const {
    return QString::number(sequence) + ' ' + published.toString(Qt::ISODateWithMs);
}

std::optional<ListStamp> ListStamp::FromText(const QString& text) {
    const QStringList parts = text.split(' ');
    bool ok = false;
    // Exactly two parts are needed; otherwise ok stays false and the time is not read.
    const qint64 sequence = parts.size() == 2 ? parts[0].toLongLong(&ok) : 0;
    const std::optional<QDateTime> time = ok ? ReadTime(parts[1]) : std::nullopt;
    if (!time || sequence <= 0)
        return std::nullopt;
    return ListStamp{sequence, *time};
}

// A payload without a stamp is passed on whole with an empty one. One that begins like a stamp but
// has no line break or a bad field gives nothing.
std::optional<ListMessage> ReadListMessage(const QByteArray& payload) {
    if (!payload.startsWith(kStampStart))
        return ListMessage{{}, payload};
    const qsizetype end = payload.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(payload.left(end));
    const QJsonValue sequence = document.object().value(QLatin1String("sequence"));
    const std::optional<QDateTime> time =
        ReadTime(document.object().value(QLatin1String("published")).toString());
    // A double holds every whole number a publisher will reach exactly.
    if (!sequence.isDouble() || sequence.toDouble() < 1 ||
        sequence.toDouble() != static_cast<double>(sequence.toInteger()) || !time)
        return std::nullopt;
    return ListMessage{{sequence.toInteger(), *time}, payload.mid(end + 1)};
}

QByteArray WriteListMessage(const ListMessage& message) {
    if (!message.stamp.IsSet())
        return message.qsd;
    const QJsonObject stamp{{"sequence", message.stamp.sequence},
                            {"published", message.stamp.published.toString(Qt::ISODateWithMs)}};
    // Compact JSON holds no line break, so the first one in the message ends the stamp, whatever
    // bytes the data has.
    return QJsonDocument(stamp).toJson(QJsonDocument::Compact) + '\n' + message.qsd;
}

ListMessage StampList(const QByteArray& qsd, const std::vector<ListStamp>& reported) {
    ListMessage message{{1, QDateTime::currentDateTimeUtc()}, qsd};
    // Ends one above the highest number reported: 4 and 7 give 8, none gives 1.
    for (const ListStamp& stamp : reported)
        message.stamp.sequence = std::max(message.stamp.sequence, stamp.sequence + 1);
    return message;
}
