/*
 * Writes a screen's status as compact JSON and reads it back. ToJson leaves out the groups that
 * have nothing to say, and ReadScreenStatus turns absent keys into empty defaults, so the two must
 * agree on the key names and on what absence means. Only a payload that is no JSON object is
 * refused.
 */
#include "fleet/ScreenStatus.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Joins the two keys into one text, such as "7 2026-12-19T09:59:58.120Z", and leaves judging it to
// ListStamp::FromText; an absent sequence goes in as 0.
std::optional<ListStamp> StampOf(const QJsonObject& o) {
    return ListStamp::FromText(QString::number(o.value("sequence").toInteger()) + ' ' +
                               o.value("published").toString());
}

} // namespace

QByteArray ScreenStatus::ToJson() const {
    QJsonObject object{{"online", online}, {"digest", digest}};
    // An empty command means nothing was done yet, so the keys about its result go out together or
    // not at all.
    if (!command.isEmpty()) {
        QJsonArray programs;
        for (const int n : failed)
            programs.append(n);
        object["command"] = command;
        object["result"] = result;
        object["message"] = message;
        object["reason"] = reason;
        object["failed"] = programs;
        object["time"] = time;
    }
    if (!shown.isEmpty())
        object["shown"] = shown;
    if (stamp.IsSet()) {
        object["sequence"] = stamp.sequence;
        object["published"] = stamp.published.toString(Qt::ISODateWithMs);
    }
    if (!clock.isEmpty())
        object["clock"] = clock;
    if (clockRefused)
        object["clockRefused"] = true;
    if (schedule.stamp.IsSet())
        object["schedule"] =
            QJsonObject{{"sequence", schedule.stamp.sequence},
                        {"published", schedule.stamp.published.toString(Qt::ISODateWithMs)},
                        {"zone", schedule.zone},
                        {"list", schedule.list},
                        {"line", schedule.line}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ScreenStatus> ReadScreenStatus(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    ScreenStatus status;
    // A value of the wrong type reads as false, empty or 0 and does not fail the whole status.
    status.online = o.value("online").toBool();
    status.digest = o.value("digest").toString();
    status.command = o.value("command").toString();
    status.result = o.value("result").toString();
    status.message = o.value("message").toString();
    status.reason = o.value("reason").toString();
    for (const QJsonValue n : o.value("failed").toArray())
        status.failed.push_back(n.toInt());
    status.time = o.value("time").toString();
    status.shown = o.value("shown").toString();
    status.clock = o.value("clock").toString();
    status.clockRefused = o.value("clockRefused").toBool();
    // A stamp that does not read is none: the next publish then starts from what it sees.
    if (const std::optional<ListStamp> stamp = StampOf(o))
        status.stamp = *stamp;
    const QJsonObject schedule = o.value("schedule").toObject();
    // Zone, list and line are taken only along with a readable stamp; otherwise the schedule keeps
    // its defaults.
    if (const std::optional<ListStamp> stamp = StampOf(schedule)) {
        status.schedule.stamp = *stamp;
        status.schedule.zone = schedule.value("zone").toString();
        status.schedule.list = schedule.value("list").toString();
        status.schedule.line = schedule.value("line").toInt();
    }
    return status;
}

QByteArray OfflineStatus() {
    // A default-made status is offline; its digest still goes along, empty.
    return ScreenStatus{}.ToJson();
}
