#include "agent/Agent.h"

#include "agent/Discovery.h"
#include "agent/Log.h"
#include "comm/control/ScreenControl.h"
#include "comm/protocol/ListFit.h"
#include "comm/sending/SendList.h"
#include "data/ListFile.h"
#include "data/ProgramSlots.h"
#include "data/ScreenWidth.h"
#include "fleet/BrokerClient.h"
#include "fleet/ListDigest.h"
#include "fleet/ScreenMessage.h"
#include "platform/AnsweringPrompt.h"
#include "platform/Gbk.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ProgramText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>

#include <algorithm>
#include <utility>

namespace {

// The screen's topics the agent takes commands from.
constexpr const char* kCommands[] = {"list", "live", "insert", "reset"};
// And the schedule's: the schedule, and its lists by digest.
constexpr const char* kScheduleTopics[] = {"schedule", "schedule/+"};

constexpr char kExpire[] = "expire";

bool IsReset(const QString& command) {
    return command == QLatin1String("reset");
}

// The kinds of which only the newest waits: a reset, a play (live or insert), a take-down.
int KindOf(const QString& command) {
    return IsReset(command) ? 0 : command == QLatin1String(kExpire) ? 2 : 1;
}

} // namespace

Agent::Agent(const AgentOptions& options, IBrokerClient& client, IScreenControl& control,
             AgentClock* clock)
    : m_options(options), m_ownClock(clock ? nullptr : std::make_unique<SystemClock>()),
      m_alarms(clock ? *clock : *m_ownClock), m_clock(m_alarms.Add()), m_client(client),
      m_clockKeeping(control, m_alarms.Add(), options.port.port,
                     static_cast<std::uint16_t>(std::max(options.screen, 0)), options.timeZone,
                     options.name.Text()),
      m_control(m_clockKeeping.Watched()), m_store(options.stateFolder, options.name.Text()),
      m_takeDownStore(options.stateFolder, options.name.Text()),
      m_schedule(options.stateFolder, options.name.Text(), options.timeZone, m_alarms.Add()),
      m_takeDown(m_takeDownStore.Load()) {
    m_store.RemoveLeftovers();
    if (const std::optional<HeldList> held = m_store.Load()) {
        m_held = *held;
    } else {
        agentlog::Say(WithPath(str::kAgentStateNotAFile, QFile::encodeName(m_store.Path())));
        m_held.unknown = true;
    }
    m_status.online = true;
    m_status.digest = m_held.unknown ? QString() : m_held.digest;
    m_status.stamp = m_held.stamp;
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Agent::ApplyList);
    m_play.setSingleShot(true);
    connect(&m_play, &QTimer::timeout, this, [this] { PlayWaiting(false); });
    connect(&m_client, &IBrokerClient::Connected, this, &Agent::OnConnected);
    connect(&m_client, &IBrokerClient::MessageArrived, this, &Agent::OnMessage);
    connect(&m_clock, &AgentClock::Alarm, this, &Agent::OnAlarm);
    connect(&m_clockKeeping, &ClockKeeping::Changed, this, [this] {
        m_status.clock = m_clockKeeping.LastSet().toString(Qt::ISODate);
        m_status.clockRefused = m_clockKeeping.Refused();
        PublishStatus();
    });
    connect(&m_schedule, &ScheduleRunner::Started, this, &Agent::StartSchedule);
    connect(&m_schedule, &ScheduleRunner::Due, this, [this](const ListMessage& list) {
        ShowSchedule();
        Pend(list);
    });
    connect(&m_schedule, &ScheduleRunner::NothingDue, this, &Agent::ShowSchedule);
}

void Agent::Start() {
    m_client.SetWill(m_options.name.Topic("status"), OfflineStatus());
    // One subscription a topic, so that an ACL of the screen's own topics allows each.
    for (const char* command : kCommands)
        m_client.Subscribe(m_options.name.Topic(command));
    for (const char* topic : kScheduleTopics)
        m_client.Subscribe(m_options.name.Topic(topic));
    // A take-down and a schedule kept from before: the screen is reached without the broker.
    m_clock.SetAlarm(m_takeDown);
    m_clockKeeping.Start();
    m_schedule.Start();
}

void Agent::EndWork() {
    m_ending = true;
    m_retry.stop();
    m_play.stop();
    m_clockKeeping.Stop();
}

void Agent::Stop(int limitMs) {
    // The wait below turns the event loop: no list nor message may start in it.
    EndWork();
    m_status.online = false;
    PublishStatus();
    // Connected before the count is read, so that an acknowledgement in between still ends
    // the wait (it comes queued).
    QEventLoop wait;
    connect(&m_client, &IBrokerClient::AllAcknowledged, &wait, &QEventLoop::quit);
    connect(&m_client, &IBrokerClient::Lost, &wait, &QEventLoop::quit);
    // Away from the broker, no acknowledgement can come: the will speaks for the screen.
    if (m_client.IsConnected() && m_client.Unacknowledged() > 0) {
        QTimer::singleShot(limitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    m_client.Stop();
}

void Agent::OnConnected() {
    agentlog::Say(QString::asprintf(str::kAgentConnected, qUtf8Printable(m_options.name.Text()),
                                    qUtf8Printable(m_options.broker.address.Text())));
    PublishStatus();
    if (m_options.discovery)
        for (const DiscoveryConfig& config : DiscoveryConfigs(m_options.name))
            m_client.Publish(config.topic, config.payload, true);
}

void Agent::OnMessage(const QString& topic, const QByteArray& payload, bool retained) {
    if (const std::optional<QString> digest = DigestOfScheduleListTopic(m_options.name, topic))
        return m_schedule.TakeList(*digest, payload);
    QString command;
    const std::optional<ScreenName> screen = ScreenOfTopic(topic, command);
    if (!screen || *screen != m_options.name)
        return;
    if (command == QLatin1String("list"))
        return TakeList(payload);
    if (command == QLatin1String("schedule"))
        return TakeSchedule(payload);
    // A message kept by the broker is old news on a reconnect: only what comes now is played.
    if (!retained &&
        std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands))
        Queue(command, payload);
}

void Agent::TakeList(const QByteArray& payload) {
    if (payload.isEmpty())
        return; // a retained list cleared: the screen keeps what it has
    const std::optional<ListMessage> list = ReadListMessage(payload);
    if (!list)
        return Refuse(Text(str::kAgentBadStamp));
    // The same message again (a reconnect's retained copy) would meet the same refusal.
    if (m_refused && m_refused->qsd == list->qsd && m_refused->stamp == list->stamp)
        return;
    // Published after the schedule: the operator's latest word is this list.
    if (m_schedule.IsThere() && !list->stamp.IsOlderThan(m_schedule.Newest())) {
        agentlog::Say(
            QString::asprintf(str::kAgentScheduleEnded, qUtf8Printable(m_options.name.Text())));
        m_schedule.End();
        ShowSchedule();
    }
    Pend(*list);
}

void Agent::Pend(const ListMessage& list) {
    m_pendingList = list;
    m_retrySeconds = kRetryFirst;
    // A list that comes during a send waits for its end.
    if (!m_sending)
        m_retry.start(0);
}

void Agent::ApplyList() {
    if (!m_pendingList || m_sending || m_ending)
        return;
    const ListMessage list = *m_pendingList;
    if (list.stamp.IsOlderThan(m_held.stamp)) {
        m_pendingList.reset();
        return Refuse(QString::asprintf(
            str::kAgentOlderList, qUtf8Printable(list.stamp.published.toString(Qt::ISODateWithMs)),
            qUtf8Printable(m_held.stamp.published.toString(Qt::ISODateWithMs))));
    }
    const QString digest = ListDigest(list.qsd);
    if (!m_held.unknown && digest == m_held.digest) {
        m_pendingList.reset();
        if (list.stamp.IsSet() && list.stamp != m_held.stamp) {
            HeldList held = m_held;
            held.stamp = list.stamp;
            Hold(held);
            PublishStatus();
        }
        return;
    }
    qsd::Header header{};
    ProgramSlots programs;
    QBuffer buffer;
    buffer.setData(list.qsd);
    buffer.open(QIODevice::ReadOnly);
    if (qsd::ReadList(buffer, header, programs) != qsd::Result::Ok) {
        m_pendingList.reset();
        return Refuse(Text(str::kNotValid));
    }
    const SendTarget target{
        m_options.port.port,
        static_cast<std::uint16_t>(m_options.screen >= 0 ? m_options.screen : header.screenNo),
        header.width};
    // No resend would make a screen take it.
    if (const ListFit fit = ListFitsScreen(target.screen, target.width); fit != ListFit::Fits) {
        m_pendingList.reset();
        return Refuse(QString::fromStdString(ListFitMessage(fit, target.screen, target.width)));
    }

    // Unknown from the first program on, until the screen has the whole list.
    const HeldList before = m_held;
    Hold({before.digest, true, list.stamp.IsSet() ? list.stamp : before.stamp});
    m_status.digest.clear();
    m_sending = true;
    m_clockKeeping.SetSending(true);
    SendOptions options;
    // What came meanwhile is taken in between two programs: a live or an insert is played.
    options.onStep = [this](const SendStep&) {
        QCoreApplication::processEvents();
        PlayWaiting(true);
    };
    options.stop = [this] { return m_ending; };
    const SendReport report = SendList(m_control, programs, target, options);
    m_sending = false;
    m_clockKeeping.SetSending(false);
    // Left unknown, with nothing said of it: the goodbye follows.
    if (report.result == SendReport::Stopped)
        return;
    EndSend(list, digest, report, before);
    if (!m_waiting.empty())
        m_play.start(0);
}

void Agent::EndSend(const ListMessage& list, const QString& digest, const SendReport& report,
                    const HeldList& before) {
    // The list sent is done with unless a newer one came while it went out.
    const bool newer =
        m_pendingList && (m_pendingList->qsd != list.qsd || m_pendingList->stamp != list.stamp);
    if (!newer)
        m_pendingList.reset();
    if (report.result == SendReport::Done && report.failed.empty()) {
        m_retrySeconds = kRetryFirst;
        Hold({digest, false, m_held.stamp});
        m_status.digest = digest;
    } else if (report.result == SendReport::PortFailed && report.sent == 0) {
        // Nothing reached the screen: it still holds what it held.
        Hold({before.digest, before.unknown, m_held.stamp});
        m_status.digest = before.unknown ? QString() : before.digest;
    }
    ReportList(report);
    if (newer) {
        m_retrySeconds = kRetryFirst;
        m_retry.start(0);
        return;
    }
    if (report.result == SendReport::Done && report.failed.empty())
        return;
    if (report.call.Final()) {
        m_refused = list; // sent again, it would be refused again: reported once
        return;
    }
    m_pendingList = list;
    agentlog::Say(
        QString::asprintf(str::kAgentRetry, qUtf8Printable(m_options.name.Text()), m_retrySeconds));
    m_retry.start(m_retrySeconds * 1000);
    m_retrySeconds = std::min(m_retrySeconds * 2, kRetryCap);
}

void Agent::ReportList(const SendReport& report) {
    m_status.failed.clear();
    for (const SendReport::Failure& failure : report.failed)
        m_status.failed.push_back(failure.program + 1);
    const char* result = report.result == SendReport::Done && report.failed.empty()
                             ? ScreenStatus::kDone
                         : report.result == SendReport::PortFailed ? ScreenStatus::kUnreachable
                         : report.call.Final()                     ? ScreenStatus::kRefused
                                                                   : ScreenStatus::kFailed;
    Report("list", result, QString::fromStdString(report.message),
           QString::fromStdString(report.reason));
}

void Agent::Queue(const QString& command, const QByteArray& payload) {
    // A newer message of the same kind replaces one still waiting: the newest live wins.
    std::erase_if(m_waiting, [&](const Immediate& waiting) {
        return KindOf(waiting.command) == KindOf(command);
    });
    // A take-down is of what the screen shows now, not of a live still waiting to be played.
    if (command == QLatin1String(kExpire))
        m_waiting.insert(m_waiting.begin(), {command, payload});
    else
        m_waiting.push_back({command, payload});
    if (!m_sending)
        m_play.start(0);
}

void Agent::PlayWaiting(bool betweenPrograms) {
    if ((m_sending && !betweenPrograms) || m_ending)
        return; // the send takes it between two programs
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        // A reset in the middle of a list would show the screen half of it: it waits.
        if (betweenPrograms && IsReset(it->command)) {
            ++it;
            continue;
        }
        const Immediate message = *it;
        it = m_waiting.erase(it);
        PlayNow(message.command, message.payload);
    }
}

void Agent::PlayNow(const QString& command, const QByteArray& payload) {
    m_answering = MessageId(payload);
    AnsweringPrompt prompt(false);
    SendingRun run(m_control, prompt);
    const SendTarget screen{m_options.port.port,
                            static_cast<std::uint16_t>(std::max(m_options.screen, 0)), 0};
    if (command == QLatin1String(kExpire)) {
        if (!run.EndLive(screen)) {
            // The screen away: the live stays up until it takes the take-down.
            m_clock.SetAlarm(m_clock.Now().addSecs(kTakeDownRetry));
            return ReportFailure(command, run);
        }
        TakeDownAt({});
        m_status.shown.clear();
        m_status.failed.clear();
        return Report(command, ScreenStatus::kDone);
    }
    QString error;
    const bool reset = IsReset(command);
    const std::optional<ScreenMessage> message =
        reset ? ReadResetMessage(payload, error) : ReadPlayMessage(payload, error);
    // A message whose end came before it did would only flash up: it is not shown.
    if (message && message->until.isValid() && message->until <= m_clock.Now())
        error = QString::asprintf(str::kAgentMessageOver,
                                  qUtf8Printable(message->until.toString(Qt::ISODate)));
    if (!error.isEmpty()) {
        m_status.failed.clear();
        return Report(command, ScreenStatus::kRefused, error);
    }
    const SendTarget target{screen.port, screen.screen, WidthOfEntry(message->settings.widthIndex)};
    const bool live = command == QLatin1String("live");
    bool done = false;
    if (reset) {
        done = run.ResetScreen(target);
    } else {
        const ProgramRecord program = textconv::ProgramOfText(message->gbk, message->settings);
        done = live ? run.LivePlay(program, target) : run.InsertPlay(program, target);
    }
    m_status.failed.clear();
    if (done) {
        // What the screen shows now is this message: it comes down at its own end, or never.
        TakeDownAt(message->until);
        if (live)
            m_status.shown = gbk::Decode(message->gbk);
        return Report(command, ScreenStatus::kDone);
    }
    ReportFailure(command, run);
}

void Agent::ReportFailure(const QString& command, const SendingRun& run) {
    m_status.failed.clear();
    const RunFailure* failure = run.LastFailure();
    const bool unreachable = failure != nullptr && failure->kind == RunFailure::PortNotOpened;
    // Refused by the screen for what it holds: the same message again would be refused too.
    const bool refused = failure != nullptr && failure->call.Final();
    Report(command,
           unreachable ? ScreenStatus::kUnreachable
           : refused   ? ScreenStatus::kRefused
                       : ScreenStatus::kFailed,
           failure ? QString::fromStdString(failure->message) : QString(),
           failure ? QString::fromStdString(failure->reason) : QString());
}

void Agent::OnAlarm() {
    if (!m_takeDown.isValid())
        return;
    if (m_takeDown > m_clock.Now())
        return m_clock.SetAlarm(m_takeDown);
    Queue(QString::fromLatin1(kExpire), {});
}

void Agent::TakeDownAt(const QDateTime& when) {
    m_takeDown = when;
    m_clock.SetAlarm(when);
    if (!m_takeDownStore.Save(when))
        agentlog::Say(
            WithPath(str::kAgentStateNotSaved, QFile::encodeName(m_takeDownStore.Path())));
}

void Agent::Refuse(const QString& message) {
    m_status.failed.clear();
    Report("list", ScreenStatus::kRefused, message);
}

void Agent::Report(const QString& command, const char* result, const QString& message,
                   const QString& reason) {
    m_status.command = command;
    m_status.result = QString::fromLatin1(result);
    m_status.message = message;
    m_status.reason = reason;
    m_status.answers = std::exchange(m_answering, {});
    m_status.time = m_clock.Now().toString(Qt::ISODate);
    if (m_status.result != QLatin1String(ScreenStatus::kDone))
        agentlog::Say(QStringLiteral("%1: %2 %3 %4 %5")
                          .arg(m_options.name.Text(), command, m_status.result, message, reason)
                          .trimmed());
    PublishStatus();
}

void Agent::Hold(const HeldList& held) {
    m_held = held;
    m_status.stamp = held.stamp;
    if (!m_store.Save(held))
        agentlog::Say(WithPath(str::kAgentStateNotSaved, QFile::encodeName(m_store.Path())));
}

void Agent::PublishStatus() {
    m_client.Publish(m_options.name.Topic("status"), m_status.ToJson(), true);
}
