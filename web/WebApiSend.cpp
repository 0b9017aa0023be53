// Sending: a list published to the selected screens, live, insert and reset, each recorded.
#include "fleet/ListDigest.h"
#include "fleet/MessageLength.h"
#include "fleet/ScreenMessage.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "web/WebApi.h"

#include <QDateTime>

namespace {

// The screens a request names; nothing, `error` set, when one is no screen's name or none is.
std::optional<std::vector<ScreenName>> Targets(const QJsonObject& body, QString& error) {
    std::vector<ScreenName> screens;
    for (const QJsonValue v : body.value("screens").toArray()) {
        const std::optional<ScreenName> name = ParseScreenName(v.toString());
        if (!name) {
            error = QString::asprintf(str::kFleetBadTarget, qUtf8Printable(v.toString()));
            return std::nullopt;
        }
        screens.push_back(*name);
    }
    if (screens.empty()) {
        error = Text(str::kWebNoScreens);
        return std::nullopt;
    }
    return screens;
}

QStringList Names(const std::vector<ScreenName>& screens) {
    QStringList names;
    for (const ScreenName& s : screens)
        names << s.Text();
    return names;
}

QString Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

WebReply WebApi::Publish(const QJsonObject& body, const Caller& caller) {
    QString error;
    const std::optional<std::vector<ScreenName>> screens = Targets(body, error);
    if (!screens)
        return WebReply::Error(400, error);
    const QString name = body.value("list").toString();
    QByteArray list;
    if (m_lists.Read(name, list) != ListLibrary::Result::Ok)
        return WebReply::Error(404, Text(str::kWebNoList));
    if (!m_fleet.Connected())
        return WebReply::Error(503, Text(str::kWebNoBroker));
    if (!m_fleet.PublishList(*screens, list))
        return WebReply::Error(503, Text(str::kWebNoBroker));
    const QString digest = ListDigest(list);
    // Sent whether or not the record could be written; the answer says which.
    const bool recorded = m_record.Add(
        {Now(), caller.session->user, QStringLiteral("list"), name, digest, Names(*screens), {}});
    return WebReply::Json(QJsonObject{{"digest", digest},
                                      {"screens", QJsonArray::fromStringList(Names(*screens))},
                                      {"recorded", recorded}});
}

WebReply WebApi::Message(const QByteArray& command, QJsonObject body, const Caller& caller) {
    QString error;
    const std::optional<std::vector<ScreenName>> screens = Targets(body, error);
    if (!screens)
        return WebReply::Error(400, error);
    body.remove("screens");
    // A length, as barscreen-cli's --for takes it, goes out as the end the agents keep: a
    // time, so that it holds however late an agent takes the message.
    if (command != "reset" && body.contains("for")) {
        const QString value = body.take("for").toString();
        const std::optional<std::chrono::seconds> length = ParseMessageLength(value);
        if (!length)
            return WebReply::Error(
                422, QString::asprintf(str::kFleetBadField, "for", str::kSenderForValues));
        body["until"] =
            QDateTime::currentDateTimeUtc().addSecs(length->count()).toString(Qt::ISODate);
    }
    // The agents read it by the same rules: what they would refuse is refused here.
    const QByteArray message = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const bool usable = command == "reset" ? ReadResetMessage(message, error).has_value()
                                           : ReadPlayMessage(message, error).has_value();
    if (!usable)
        return WebReply::Error(422, error);
    if (!m_fleet.Connected())
        return WebReply::Error(503, Text(str::kWebNoBroker));
    for (const ScreenName& screen : *screens)
        if (!m_fleet.PublishMessage(screen, command.constData(), message))
            return WebReply::Error(503, Text(str::kWebNoBroker));
    const bool recorded = m_record.Add({Now(),
                                        caller.session->user,
                                        QString::fromLatin1(command),
                                        body.value("text").toString(),
                                        {},
                                        Names(*screens),
                                        {}});
    QJsonObject answer{{"screens", QJsonArray::fromStringList(Names(*screens))},
                       {"recorded", recorded}};
    if (body.contains("until"))
        answer["until"] = body.value("until");
    return WebReply::Json(answer);
}
