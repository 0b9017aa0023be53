/*
 * Connects a command to the broker, collects what the broker holds on each screen, and tells at
 * the end how a publish went. The constructor ties the client's messages to OnMessage, which fills
 * `statuses` and `schedules` whenever a wait runs the client. Open returns success only after a
 * message of the session's own has come back, so the screens can be chosen from complete statuses.
 * AddressedScreens then turns --to into names, and CloseAndTell flushes the publishes, ends the
 * connection and reports from the last statuses received.
 */
#include "cli/BrokerSession.h"

#include "cli/CommandLine.h"
#include "cli/Messages.h"
#include "cli/StatusRow.h"
#include "fleet/ClientWait.h"
#include "fleet/ScheduleMessage.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QUuid>

#include <algorithm>
#include <set>

namespace {

// How long the broker may take to answer a connection, and to take the last publishes.
constexpr int kConnectSeconds = 10;
constexpr int kFlushSeconds = 10;

} // namespace

// The random part keeps two runs apart: a broker drops an older connection when a new one uses the
// same client id. The sync topic is random too, so another run's sync message cannot end this
// one's wait.
BrokerSession::BrokerSession()
    : client(QStringLiteral("barscreen-cli/") +
             QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    m_syncTopic =
        QStringLiteral("barscreen/_cli/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The handler holds `this`, so the session must stay at one address while its client lives.
    QObject::connect(&client, &MqttClient::MessageArrived, &client,
                     [this](const QString& topic, const QByteArray& payload, bool retained) {
                         OnMessage(topic, payload, retained);
                     });
}

int BrokerSession::Open(const Invocation& run) {
    QString error;
    const std::optional<BrokerSettings> settings = MakeBrokerSettings(
        run.Value("broker"), run.Value("credentials"), run.Value("ca-file"), error);
    // The address is parsed again only to choose the status: if it is sound, the fault lies in the
    // files given; if not, in the option itself.
    if (!settings)
        return say::Failure(ParseBrokerAddress(run.Value("broker")) ? kExitInput : kExitUsage,
                            error);
    bool connected = false;
    bool lost = false;
    QString refused;
    QString untrusted;
    // Declared after the variables the handlers write to, so it is destroyed before them, on every
    // return, and no later signal can reach a variable that is gone.
    const QObject listening; // the four below end with this call
    QObject::connect(&client, &MqttClient::Connected, &listening, [&] { connected = true; });
    QObject::connect(&client, &MqttClient::Refused, &listening,
                     [&](const QString& reason) { refused = reason; });
    QObject::connect(&client, &MqttClient::Untrusted, &listening,
                     [&](const QString& reason) { untrusted = reason; });
    QObject::connect(&client, &MqttClient::Lost, &listening, [&] { lost = true; });
    if (!client.Start(*settings, error))
        return say::Failure(kExitInput, error);
    const QString broker = settings->address.Text();
    // A script is told at the first failure (nothing listening, a certificate refused)
    // rather than after the tries an agent would go on with.
    WaitUntil([&] { return connected || lost || !refused.isEmpty() || !untrusted.isEmpty(); },
              kConnectSeconds);
    // A refusal and an untrusted certificate are told before the general case, since they carry
    // their own reason. What is left for `!connected` is a lost connection or ten seconds without
    // an answer.
    if (!refused.isEmpty())
        return say::Failure(kExitPort, QString::asprintf(str::kFleetRefused, qUtf8Printable(broker),
                                                         qUtf8Printable(refused)));
    if (!untrusted.isEmpty())
        return say::Failure(kExitPort,
                            QString::asprintf(str::kFleetUntrusted, qUtf8Printable(broker),
                                              qUtf8Printable(untrusted)));
    if (!connected) {
        const QString problem = client.LastProblem();
        return say::Failure(
            kExitPort,
            QString::asprintf(
                str::kFleetUnreachable, qUtf8Printable(broker),
                qUtf8Printable(problem.isEmpty() ? Text(str::kFleetNoAnswer) : problem)));
    }
    // The broker sends what it keeps for a subscription before anything published after it:
    // once a message of our own comes back, every retained status is in.
    client.Subscribe(QString::fromLatin1(kAllStatusTopics));
    // Must come before the sync message, or Open could return before the retained schedules are
    // in.
    if (m_wantSchedules)
        client.Subscribe(QStringLiteral("barscreen/+/+/schedule"));
    // Subscribed before the publish, because a message that is not retained never reaches a later
    // subscriber.
    client.Subscribe(m_syncTopic);
    client.Publish(m_syncTopic, "sync", false);
    if (!WaitUntil([this] { return m_synced; }, kConnectSeconds))
        return say::Failure(
            kExitPort,
            QString::asprintf(str::kFleetUnreachable, qUtf8Printable(broker), str::kFleetNoAnswer));
    return kExitDone;
}

bool BrokerSession::WaitUntil(const std::function<bool()>& done, int seconds) {
    return WaitOnClient(client, done, seconds);
}

// Stops the client even when the wait ran out; the result then tells that some publishes were not
// acknowledged.
bool BrokerSession::Close() {
    const bool flushed = WaitUntil([this] { return client.Unacknowledged() == 0; }, kFlushSeconds);
    client.Stop();
    return flushed;
}

std::vector<ScreenName> BrokerSession::Screens(const std::vector<ScreenPattern>& patterns) const {
    // The set names a screen once when patterns overlap, as in "site1/+,site1/screen3". Its order
    // is that of text, so site1/screen10 comes before site1/screen2.
    std::set<QString> names;
    for (const ScreenPattern& pattern : patterns) {
        if (pattern.IsOneScreen())
            names.insert(pattern.Text());
        // The parsed name is dereferenced unchecked: OnMessage uses a ScreenName's own text as the
        // key, and other code that adds to `statuses` has to do the same.
        for (const auto& [name, status] : statuses)
            if (pattern.Matches(*ParseScreenName(name)))
                names.insert(name);
    }
    std::vector<ScreenName> screens;
    for (const QString& name : names)
        screens.push_back(*ParseScreenName(name));
    return screens;
}

void BrokerSession::OnMessage(const QString& topic, const QByteArray& payload, bool retained) {
    if (topic == m_syncTopic) {
        m_synced = true;
        return;
    }
    QString leaf;
    const std::optional<ScreenName> name = ScreenOfTopic(topic, leaf);
    if (name && leaf == QLatin1String("schedule")) {
        // An empty payload is how a retained message is cleared, so the schedule is forgotten. An
        // empty or unreadable status, further down, leaves the last known one in place.
        if (payload.isEmpty())
            schedules.erase(name->Text());
        else
            schedules[name->Text()] = payload;
        return;
    }
    if (!name || leaf != QLatin1String("status") || payload.isEmpty())
        return;
    const std::optional<ScreenStatus> status = ReadScreenStatus(payload);
    if (!status)
        return;
    // Stored before the callback runs, so that a callback looking in `statuses` finds the new
    // status. Retained statuses, and those arriving before the sync, are stored without a call.
    statuses[name->Text()] = *status;
    if (!retained && m_synced && onNewStatus)
        onNewStatus(*name, *status);
}

void BrokerSession::ClearSchedule(const ScreenName& name, const std::set<QString>* newLists) {
    // Does nothing for a screen without a known schedule, so WantSchedules must have been called
    // before Open for this to have an effect.
    if (const auto it = schedules.find(name.Text()); it != schedules.end())
        ClearRetainedSchedule(client, name, it->second, newLists);
}

std::vector<ListStamp> BrokerSession::ReportedStamps(const std::vector<ScreenName>& screens) const {
    // Screens without a status are left out, so the result may be shorter than `screens` and its
    // positions do not correspond.
    std::vector<ListStamp> reported;
    for (const ScreenName& name : screens)
        if (const auto it = statuses.find(name.Text()); it != statuses.end())
            reported.push_back(it->second.stamp);
    return reported;
}

int CloseAndTell(BrokerSession& session, const std::vector<ScreenName>& screens, int timeout,
                 const std::function<bool(const ScreenName&)>& holds, const QStringList& reports) {
    if (!session.Close())
        return say::Failure(kExitPort, Text(str::kFleetNotTaken));
    if (timeout == 0)
        return kExitDone;
    for (const ScreenName& name : screens) {
        // The order of the cases counts: a screen that holds the publish is told as done even if
        // it is offline now, and the missing status is ruled out before `it` is dereferenced.
        const auto it = session.statuses.find(name.Text());
        Tell(name, holds(name)                            ? Text(str::kFleetTaken)
                   : it == session.statuses.end()         ? Text(str::kFleetNoStatus)
                   : !it->second.online                   ? Text(str::kFleetOffline)
                   : reports.contains(it->second.command) ? Outcome(it->second)
                                                          : Text(str::kFleetNoReport));
    }
    return std::all_of(screens.begin(), screens.end(), holds)
               ? kExitDone
               : say::Failure(kExitScreen, QString::asprintf(str::kFleetNotAll, timeout));
}

int AddressedScreens(const Invocation& run, const BrokerSession& session,
                     std::vector<ScreenName>& screens) {
    const std::optional<std::vector<ScreenPattern>> patterns = TargetPatterns(run);
    // Nothing is said here, as TargetPatterns has already told the fault.
    if (!patterns)
        return kExitUsage;
    screens = session.Screens(*patterns);
    if (screens.empty())
        return say::Failure(
            kExitScreen,
            QString::asprintf(str::kFleetNoMatch,
                              qUtf8Printable(run.IsSet("to") ? run.Value("to") : "+/+")));
    return kExitDone;
}

std::optional<std::vector<ScreenPattern>> TargetPatterns(const Invocation& run) {
    const QString value = run.IsSet("to") ? run.Value("to") : QStringLiteral("+/+");
    std::vector<ScreenPattern> patterns;
    // Spaces around a comma are allowed. The first wrong part ends the reading, so no command goes
    // to only some of its targets.
    for (const QString& part : value.split(',')) {
        const std::optional<ScreenPattern> pattern = ScreenPattern::Parse(part.trimmed());
        if (!pattern) {
            say::Usage(QString::asprintf(str::kFleetBadTarget, qUtf8Printable(part)));
            return std::nullopt;
        }
        patterns.push_back(*pattern);
    }
    return patterns;
}
