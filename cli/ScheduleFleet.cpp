// schedule publish and schedule show --to: a schedule with its lists to the fleet's screens
// by way of the broker, and what each screen has due by the schedule the broker keeps for it.
#include "cli/BrokerSession.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/ScheduleText.h"
#include "cli/StatusRow.h"
#include "fleet/ListDigest.h"
#include "fleet/ScheduleMessage.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ScheduleFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kDefaultTimeout = 30;

// The schedule of `path` as its topic carries it, with its lists by digest; nothing, every
// mistake said, when a line or a list cannot be used.
std::optional<ScheduleMessage> ReadSchedule(const QString& path, const QString& library,
                                            std::map<QString, QByteArray>& lists) {
    const std::optional<schedule::Schedule> schedule = schedule_text::Checked(path, library);
    if (!schedule)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt; // read a moment ago: its reason was said then, were it gone
    ScheduleMessage message;
    message.text = QString::fromUtf8(file.readAll());
    std::vector<QString> named{schedule->defaultList};
    for (const schedule::Entry& entry : schedule->entries)
        named.push_back(entry.list);
    const QDir folder(schedule::ListFolder(path, library));
    bool usable = true;
    for (const QString& name : named) {
        if (name.isEmpty() || message.lists.count(name))
            continue;
        QByteArray qsd;
        // Each list as publish would take it: a data file a screen can take.
        if (inputs::ReadListBytes(folder.filePath(name), qsd) != kExitDone) {
            usable = false;
            continue;
        }
        message.lists[name] = ListDigest(qsd);
        lists[message.lists[name]] = qsd;
    }
    if (!usable)
        return std::nullopt;
    qint64 bytes = 0;
    for (const auto& [digest, qsd] : lists)
        bytes += qsd.size();
    if (bytes > kMaxScheduleListsBytes) {
        say::Line(QString::asprintf(str::kScheduleListsTooLarge, qUtf8Printable(path), bytes,
                                    int(kMaxScheduleListsBytes >> 20)));
        return std::nullopt;
    }
    return message;
}

int Publish(const Invocation& run, int timeout) {
    if (run.operands.size() < 2)
        return say::Usage(QString::asprintf(str::kScheduleNeedsFile, "publish"));
    if (run.IsSet("at"))
        return say::Usage(Text(str::kScheduleAtOnlyShow));
    if (!run.IsSet("to"))
        return say::Usage(QString::asprintf(str::kFleetNeedsOption, "to", "schedule publish"));
    std::map<QString, QByteArray> lists;
    std::optional<ScheduleMessage> message =
        ReadSchedule(run.operands[1], run.Value("library"), lists);
    if (!message)
        return kExitInput;
    BrokerSession session;
    session.WantSchedules();
    if (const int status = session.Open(run))
        return status;
    std::vector<ScreenName> screens;
    if (const int status = AddressedScreens(run, session, screens))
        return status;

    // Stamped as a list is, so that the newer of a list and a schedule is what a screen follows.
    message->stamp = StampList({}, session.ReportedStamps(screens)).stamp;
    const QByteArray payload = WriteScheduleMessage(*message);
    std::set<QString> digests;
    for (const auto& [digest, qsd] : lists)
        digests.insert(digest);
    for (const ScreenName& name : screens) {
        session.ClearSchedule(name, &digests);
        // The lists before the schedule: an agent takes the schedule once it has them all.
        for (const auto& [digest, qsd] : lists)
            session.client.Publish(ScheduleListTopic(name, digest), qsd, true);
        session.client.Publish(name.Topic("schedule"), payload, true);
        // A list kept for the screen would be refused as older at each reconnect.
        session.client.Publish(name.Topic("list"), {}, true);
    }
    // Done once the schedule is in force and the screen holds the list it has due.
    const auto follows = [&](const ScreenName& name) {
        const auto it = session.statuses.find(name.Text());
        if (it == session.statuses.end() || it->second.schedule.stamp != message->stamp)
            return false;
        const auto due = message->lists.find(it->second.schedule.list);
        return due == message->lists.end() || it->second.digest == due->second;
    };
    const auto all = [&] { return std::all_of(screens.begin(), screens.end(), follows); };
    if (timeout > 0)
        session.WaitUntil(all, timeout);
    return CloseAndTell(session, screens, timeout, follows,
                        {QStringLiteral("schedule"), QStringLiteral("list")});
}

int ShowOnScreens(const Invocation& run) {
    if (run.operands.size() > 1)
        return say::Usage(Text(str::kScheduleShowNeedsNoFile));
    BrokerSession session;
    session.WantSchedules();
    if (const int status = session.Open(run))
        return status;
    session.Close();
    std::vector<ScreenName> screens;
    if (const int status = AddressedScreens(run, session, screens))
        return status;
    for (const ScreenName& name : screens) {
        const auto kept = session.schedules.find(name.Text());
        if (kept == session.schedules.end()) {
            std::printf(str::kScheduleNoneOnScreen, qUtf8Printable(name.Text()));
            continue;
        }
        const std::optional<ScheduleMessage> message = ReadScheduleMessage(kept->second);
        std::vector<schedule::Mistake> mistakes;
        const schedule::Schedule schedule =
            message ? schedule::Parse(message->text, mistakes) : schedule::Schedule{};
        if (!message || !mistakes.empty()) {
            std::printf(str::kScheduleUnreadableOnScreen, qUtf8Printable(name.Text()));
            continue;
        }
        // By the wall clock the screen's agent runs it by, when it has said.
        const auto status = session.statuses.find(name.Text());
        QTimeZone zone = QTimeZone::systemTimeZone();
        if (status != session.statuses.end() && !status->second.schedule.zone.isEmpty())
            if (const QTimeZone its(status->second.schedule.zone.toUtf8()); its.isValid())
                zone = its;
        const std::optional<QDateTime> at = schedule_text::Moment(run, zone);
        if (!at)
            return kExitUsage;
        std::printf(str::kScheduleOfScreen, qUtf8Printable(name.Text()),
                    qUtf8Printable(message->stamp.published.toString(Qt::ISODate)),
                    zone.id().constData());
        std::fputs(qUtf8Printable(schedule_text::Outlook(schedule::Look(schedule, *at, zone), *at)),
                   stdout);
    }
    return kExitDone;
}

} // namespace

int RunScheduleOverBroker(const Invocation& run) {
    const QString action = run.operands[0];
    if (run.IsSet("port") || run.IsSet("screen"))
        return say::Usage(Text(str::kFleetPortAndBroker));
    const std::optional<int> timeout = options::Number(run, "timeout", 0, 3600, kDefaultTimeout);
    if (!timeout)
        return kExitUsage;
    if (action == QLatin1String("publish"))
        return Publish(run, *timeout);
    if (action == QLatin1String("show"))
        return ShowOnScreens(run);
    if (action == QLatin1String("check"))
        return say::Usage(Text(str::kScheduleCheckNoBroker));
    return say::Usage(QString::asprintf(str::kScheduleNoSuchAction, qUtf8Printable(action)));
}
