#include "agent/Agent.h"

#include "agent/Discovery.h"
#include "agent/Log.h"
#include "comm/control/ScreenControl.h"
#include "comm/sending/SendList.h"
#include "data/ListFile.h"
#include "data/ProgramSlots.h"
#include "data/ScreenWidth.h"
#include "fleet/ListDigest.h"
#include "fleet/MqttClient.h"
#include "fleet/ScreenMessage.h"
#include "platform/AnsweringPrompt.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ProgramText.h"

#include <QBuffer>
#include <QDateTime>
#include <QEventLoop>

#include <algorithm>

namespace {

// The screen's topics the agent takes commands from.
constexpr const char* kCommands[] = {"list", "live", "insert", "reset"};

} // namespace

Agent::Agent(const AgentOptions& options, MqttClient& client, IScreenControl& control)
    : m_options(options), m_client(client), m_control(control),
      m_store(options.stateFolder, options.name.Text()) {
    m_status.online = true;
    m_status.digest = m_store.Load();
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Agent::ApplyList);
    connect(&m_client, &MqttClient::Connected, this, &Agent::OnConnected);
    connect(&m_client, &MqttClient::MessageArrived, this, &Agent::OnMessage);
}

void Agent::Start() {
    m_client.SetWill(m_options.name.Topic("status"), OfflineStatus());
    // One subscription a topic, so that an ACL of the screen's own topics allows each.
    for (const char* command : kCommands)
        m_client.Subscribe(m_options.name.Topic(command));
}

void Agent::Stop(int limitMs) {
    m_status.online = false;
    PublishStatus();
    if (m_client.Unacknowledged() > 0) {
        QEventLoop wait;
        connect(&m_client, &MqttClient::AllAcknowledged, &wait, &QEventLoop::quit);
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
    const QString command = topic.section('/', 3);
    if (command == QLatin1String("list")) {
        if (payload.isEmpty())
            return; // a retained list cleared: the screen keeps what it has
        m_pendingList = payload;
        m_retrySeconds = kRetryFirst;
        m_retry.start(0);
        return;
    }
    // A message kept by the broker is old news on a reconnect: only what comes now is played.
    if (!retained)
        PlayNow(command, payload);
}

void Agent::ApplyList() {
    if (!m_pendingList)
        return;
    const QByteArray bytes = *m_pendingList;
    const QString digest = ListDigest(bytes);
    if (digest == m_status.digest) {
        m_pendingList.reset();
        return;
    }
    qsd::Header header{};
    ProgramSlots programs;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (qsd::ReadList(buffer, header, programs) != qsd::Result::Ok) {
        m_pendingList.reset();
        return Report("list", ScreenStatus::kRefused, Text(str::kNotValid));
    }
    const SendTarget target{
        m_options.port.port,
        static_cast<std::uint16_t>(m_options.screen >= 0 ? m_options.screen : header.screenNo),
        header.width};
    const SendReport report = SendList(m_control, programs, target);
    if (report.result == SendReport::Done && report.failed.empty()) {
        m_pendingList.reset();
        m_retrySeconds = kRetryFirst;
        m_status.digest = digest;
        if (!m_store.Save(digest))
            agentlog::Say(WithPath(str::kAgentStateNotSaved, QFile::encodeName(m_store.Path())));
        return ReportList(report);
    }
    // A screen part-way through a new list no longer holds the old one.
    if (report.result != SendReport::PortFailed) {
        m_status.digest.clear();
        m_store.Save({});
    }
    ReportList(report);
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
                                                                   : ScreenStatus::kFailed;
    Report("list", result, QString::fromStdString(report.message),
           QString::fromStdString(report.reason));
}

void Agent::PlayNow(const QString& command, const QByteArray& payload) {
    QString error;
    const bool reset = command == QLatin1String("reset");
    const std::optional<ScreenMessage> message =
        reset ? ReadResetMessage(payload, error) : ReadPlayMessage(payload, error);
    if (!message) {
        m_status.failed.clear();
        return Report(command, ScreenStatus::kRefused, error);
    }
    AnsweringPrompt prompt(false);
    SendingRun run(m_control, prompt);
    const SendTarget target{m_options.port.port,
                            static_cast<std::uint16_t>(std::max(m_options.screen, 0)),
                            WidthOfEntry(message->settings.widthIndex)};
    bool done = false;
    if (reset) {
        done = run.ResetScreen(target);
    } else {
        const ProgramRecord program = textconv::ProgramOfText(message->gbk, message->settings);
        done = command == QLatin1String("live") ? run.LivePlay(program, target)
                                                : run.InsertPlay(program, target);
    }
    m_status.failed.clear();
    if (done)
        return Report(command, ScreenStatus::kDone);
    const RunFailure* failure = run.LastFailure();
    const bool unreachable = failure != nullptr && failure->kind == RunFailure::PortNotOpened;
    Report(command, unreachable ? ScreenStatus::kUnreachable : ScreenStatus::kFailed,
           failure ? QString::fromStdString(failure->message) : QString(),
           failure ? QString::fromStdString(failure->reason) : QString());
}

void Agent::Report(const QString& command, const char* result, const QString& message,
                   const QString& reason) {
    m_status.command = command;
    m_status.result = QString::fromLatin1(result);
    m_status.message = message;
    m_status.reason = reason;
    m_status.time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (m_status.result != QLatin1String(ScreenStatus::kDone))
        agentlog::Say(QStringLiteral("%1: %2 %3 %4 %5")
                          .arg(m_options.name.Text(), command, m_status.result, message, reason)
                          .trimmed());
    PublishStatus();
}

void Agent::PublishStatus() {
    m_client.Publish(m_options.name.Topic("status"), m_status.ToJson(), true);
}
