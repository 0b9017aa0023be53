// publish, status, and live, insert and reset with --broker: the fleet's screens through
// their agents, by way of the broker.
#include "cli/BrokerSession.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ForOption.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/StatusRow.h"
#include "cli/TextColumns.h"
#include "fleet/ListDigest.h"
#include "fleet/ListMessage.h"
#include "fleet/ScreenMessage.h"
#include "platform/Gbk.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <set>

namespace {

constexpr int kDefaultTimeout = 30;

} // namespace

void Tell(const ScreenName& name, const QString& outcome) {
    std::printf("%s\t%s\n", qUtf8Printable(name.Text()), qUtf8Printable(outcome));
}

QString Outcome(const ScreenStatus& status) {
    if (status.result == QLatin1String(ScreenStatus::kDone))
        return Text(str::kFleetTaken);
    QString outcome = status.result;
    if (!status.message.isEmpty())
        outcome += ' ' + status.message;
    if (!status.reason.isEmpty())
        outcome += ' ' + status.reason;
    return outcome;
}

QString StatusRow(const QString& name, const ScreenStatus& s) {
    // In the columns of the heading, whatever the script of the names.
    const auto column = [](const QString& text, int width) {
        return columns::Padded(text.isEmpty() ? QStringLiteral("-") : text, width) +
               QLatin1Char(' ');
    };
    return column(name, 24) + column(Text(s.online ? str::kFleetYes : str::kFleetNo), 4) +
           column(s.digest.left(12), 12) + column(s.command, 6) + column(s.time, 20) +
           column(s.clockRefused ? Text(str::kFleetClockRefused) : s.clock, 20) +
           (s.command.isEmpty() ? QString() : Outcome(s));
}

namespace {

int RunPublish(const Invocation& run, int timeout) {
    QByteArray list;
    if (const int status = inputs::ReadListBytes(run.operands[0], list))
        return status;
    if (!run.IsSet("to"))
        return say::Usage(QString::asprintf(str::kFleetNeedsOption, "to", "publish"));
    BrokerSession session;
    session.WantSchedules();
    if (const int status = session.Open(run))
        return status;
    std::vector<ScreenName> screens;
    if (const int status = AddressedScreens(run, session, screens))
        return status;

    // A list published by hand ends a screen's schedule: the agent follows the newer of the
    // two, and the schedule left retained would only be refused as older at each reconnect.
    for (const ScreenName& name : screens)
        session.ClearSchedule(name);
    // Retained, so that a screen whose agent is away gets it when it is back; stamped after
    // every list the addressed screens report, so that none goes back to an older one.
    const QString digest = ListDigest(list);
    const ListMessage stamped = StampList(list, session.ReportedStamps(screens));
    const QByteArray payload = WriteListMessage(stamped);
    for (const ScreenName& name : screens)
        session.client.Publish(name.Topic("list"), payload, true);
    const auto holds = [&](const ScreenName& name) {
        const auto it = session.statuses.find(name.Text());
        return it != session.statuses.end() && it->second.digest == digest;
    };
    // A screen that refused this very list for what it holds will not take it: no use waiting.
    const auto refused = [&](const ScreenName& name) {
        const auto it = session.statuses.find(name.Text());
        return it != session.statuses.end() && it->second.command == QLatin1String("list") &&
               it->second.result == QLatin1String(ScreenStatus::kRefused) &&
               it->second.stamp == stamped.stamp;
    };
    if (timeout > 0)
        session.WaitUntil(
            [&] {
                return std::all_of(screens.begin(), screens.end(), [&](const ScreenName& name) {
                    return holds(name) || refused(name);
                });
            },
            timeout);
    return CloseAndTell(session, screens, timeout, holds, {QStringLiteral("list")});
}

// live, insert and reset: a message to each addressed screen, and the result each reports.
int RunImmediate(const Invocation& run, int timeout) {
    // Only the status that names this id is this command's report: another sender's, or an
    // earlier one's, may come first.
    const QString id = NewMessageId();
    QByteArray message;
    if (run.command == QLatin1String("reset")) {
        const std::optional<int> width = options::WidthChars(run);
        if (!width)
            return kExitUsage;
        message = WriteResetMessage(*width, id);
    } else {
        const std::optional<options::ProgramChoices> choices =
            options::Program(run, str::kEntryModes);
        const std::optional<std::chrono::seconds> length = options::For(run);
        if (!choices || !length)
            return kExitUsage;
        std::string gbk;
        if (const int status = inputs::ProgramText(run.operands[0], gbk))
            return status;
        // The end as a time, not a length, so that it holds however late the agent takes it.
        const QDateTime until = length->count() > 0
                                    ? QDateTime::currentDateTimeUtc().addSecs(length->count())
                                    : QDateTime();
        message = WritePlayMessage(
            gbk::Decode(gbk), options::Settings(*choices, options::kDefaultWidthChars), until, id);
    }
    BrokerSession session;
    if (const int status = session.Open(run))
        return status;
    std::vector<ScreenName> screens;
    if (const int status = AddressedScreens(run, session, screens))
        return status;

    std::map<QString, ScreenStatus> reported;
    session.onNewStatus = [&](const ScreenName& name, const ScreenStatus& status) {
        if (status.command == run.command && status.answers == id)
            reported[name.Text()] = status;
    };
    const QByteArray topicLeaf = run.command.toLatin1();
    for (const ScreenName& name : screens)
        session.client.Publish(name.Topic(topicLeaf.constData()), message, false);
    const auto all = [&] { return reported.size() >= screens.size(); };
    if (timeout > 0)
        session.WaitUntil(all, timeout);
    if (!session.Close())
        return say::Failure(kExitPort, Text(str::kFleetNotTaken));
    if (timeout == 0)
        return kExitDone;
    bool done = true;
    for (const ScreenName& name : screens) {
        const auto it = reported.find(name.Text());
        done = done && it != reported.end() && it->second.result == ScreenStatus::kDone;
        Tell(name, it == reported.end() ? Text(str::kFleetNoReport) : Outcome(it->second));
    }
    return done ? kExitDone
                : say::Failure(kExitScreen, QString::asprintf(str::kFleetNotAll, timeout));
}

int RunStatus(const Invocation& run) {
    const std::optional<std::vector<ScreenPattern>> patterns = TargetPatterns(run);
    if (!patterns)
        return kExitUsage;
    BrokerSession session;
    if (const int status = session.Open(run))
        return status;
    session.Close();
    std::vector<ScreenName> screens;
    for (const ScreenName& name : session.Screens(*patterns))
        if (session.statuses.count(name.Text()))
            screens.push_back(name);

    if (run.IsSet("json")) {
        QJsonArray all;
        for (const ScreenName& name : screens) {
            QJsonObject status =
                QJsonDocument::fromJson(session.statuses[name.Text()].ToJson()).object();
            status["name"] = name.Text();
            all.append(status);
        }
        std::fputs(QJsonDocument(all).toJson(QJsonDocument::Indented).constData(), stdout);
        return kExitDone;
    }
    std::printf("%s\n", str::kFleetStatusHeader);
    for (const ScreenName& name : screens)
        std::printf("%s\n", qUtf8Printable(StatusRow(name.Text(), session.statuses[name.Text()])));
    return kExitDone;
}

} // namespace

int RunOverBroker(const Invocation& run) {
    if (!run.IsSet("broker"))
        return say::Usage(
            QString::asprintf(str::kFleetNeedsOption, "broker", qUtf8Printable(run.command)));
    // The line and the screen number are the agent's to know.
    if (run.IsSet("port") || run.IsSet("screen"))
        return say::Usage(Text(str::kFleetPortAndBroker));
    const std::optional<int> timeout = options::Number(run, "timeout", 0, 3600, kDefaultTimeout);
    if (!timeout)
        return kExitUsage;
    if (run.command == QLatin1String("publish"))
        return RunPublish(run, *timeout);
    if (run.command == QLatin1String("status"))
        return RunStatus(run);
    return RunImmediate(run, *timeout);
}
