/*
 * Runs the simulated screen and the agent as child processes with temporary folders of their own,
 * and learns what they did from the log files there. StatusWatcher looks from the other side: its
 * MQTT client subscribes to the status topics and sorts what arrives into two maps. A constructor
 * that cannot start its part records a test failure and still returns. The last two functions make
 * the program lists that tests hand to these processes.
 */
#include "support/FleetRig.h"

#include "data/QsdFile.h"
#include "fleet/ClientWait.h"
#include "fleet/ScreenName.h"
#include "support/Loopback.h"
#include "support/ScreenLink.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <sys/resource.h>

SimScreen::SimScreen(std::uint16_t port, const QStringList& more) : m_port(port) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(BARSCREEN_SIM,
                    QStringList{"--headless", "--tcp", "127.0.0.1:" + QString::number(port),
                                "--log", m_dir.filePath("screen.log")} +
                        more);
    // A started process does not listen yet, so this waits until a connection succeeds. That probe
    // is a real connection, opened and closed at once, before the test makes its own.
    if (!m_process.waitForStarted() || !WaitUntilListening(port, std::chrono::seconds(30)))
        ADD_FAILURE() << "the simulated screen did not listen on " << port;
}

SimScreen::~SimScreen() {
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    // Collects the process after a kill; returns at once when it has already ended.
    m_process.waitForFinished();
}

QString SimScreen::Address() const {
    return "tcp://127.0.0.1:" + QString::number(m_port);
}

int SimScreen::ListsApplied() const {
    return Applied("ResetScreen");
}

int SimScreen::Count(const char* command, const char* outcome) const {
    const std::vector<Frame> frames = Frames(outcome);
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const Frame& f) {
        return f.command == QLatin1String(command);
    }));
}

// Reads the whole log afresh, one JSON object to a line. A line that does not parse gives an empty
// object and is passed over, and a log that cannot be opened gives no frames, so the counts built
// on this are then 0.
std::vector<SimScreen::Frame> SimScreen::Frames(const char* outcome) const {
    QFile log(m_dir.filePath("screen.log"));
    std::vector<Frame> frames;
    if (!log.open(QIODevice::ReadOnly))
        return frames;
    while (!log.atEnd()) {
        const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
        if (entry["event"] == QLatin1String("frame") && entry["outcome"] == QLatin1String(outcome))
            frames.push_back({entry["command"].toString(), entry["t"].toInteger()});
    }
    return frames;
}

AgentProcess::AgentProcess(QStringList arguments, const QProcessEnvironment& environment,
                           qint64 fileSizeLimit)
    : m_arguments(std::move(arguments)) {
    // Starts from the test's own environment without the variables that systemd sets for a
    // service, or the agent would act on those of whatever runs the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith("BARSCREEN_COM") || name == "STATE_DIRECTORY" ||
            name.startsWith("NOTIFY_") || name.startsWith("WATCHDOG_"))
            env.remove(name);
    // The order matters: the caller's variables come after the removal, so a test may set one of
    // the removed names on purpose, and before the folders, so it cannot lead the agent out of
    // m_home.
    env.insert(environment);
    env.insert("HOME", m_home.path());
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    env.insert("XDG_STATE_HOME", m_home.filePath("state"));
    env.insert("LC_ALL", "C.UTF-8");
    m_process.setProcessEnvironment(env);
    // Appending keeps the log of earlier runs when the same object is started again; Log then
    // returns all of them together.
    m_process.setStandardOutputFile(m_home.filePath("agent.log"), QIODevice::Append);
    m_process.setStandardErrorFile(m_home.filePath("agent.log"), QIODevice::Append);
    if (fileSizeLimit > 0)
        m_process.setChildProcessModifier([fileSizeLimit] {
            // Runs in the child before the agent's program is loaded, so the test's own process
            // keeps its limit. The hard limit is lowered too, which an unprivileged agent cannot
            // raise again. The limit counts for agent.log as well.
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                               static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    Start();
}

AgentProcess::~AgentProcess() {
    Stop();
}

// May be called again after Stop or Kill: the arguments, environment and folders are kept, so the
// new process finds the state the last one left.
void AgentProcess::Start() {
    m_process.start(BARSCREEN_AGENT, m_arguments);
    if (!m_process.waitForStarted())
        ADD_FAILURE() << "barscreen-agent did not start";
}

void AgentProcess::Stop() {
    // Lets the destructor follow an explicit Stop or Kill, or an agent that ended by itself.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(15000))
        Kill();
}

void AgentProcess::Kill() {
    m_process.kill();
    m_process.waitForFinished();
}

int AgentProcess::WaitForExit(int seconds) {
    // waitForFinished also returns false for a process that had ended before the call, so the
    // state decides whether time ran out. A crash gives -1 as well.
    if (!m_process.waitForFinished(seconds * 1000) && m_process.state() != QProcess::NotRunning)
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString AgentProcess::Log() const {
    QFile file(m_home.filePath("agent.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

StatusWatcher::StatusWatcher(const std::string& broker, const QString& credentials)
    : m_client(QStringLiteral("test-watcher-") + credentials.section('/', -1)) {
    // Connected before Start, so no early message is missed. A payload that cannot be read as a
    // status goes to `others` under its full topic and leaves the screen's last good status in
    // place.
    QObject::connect(&m_client, &MqttClient::MessageArrived, &m_client,
                     [this](const QString& topic, const QByteArray& payload, bool) {
                         QString leaf;
                         const std::optional<ScreenName> name = ScreenOfTopic(topic, leaf);
                         const std::optional<ScreenStatus> status = ReadScreenStatus(payload);
                         if (name && leaf == "status" && status)
                             statuses[name->Text()] = *status;
                         else
                             others[topic] = payload;
                     });
    m_client.Subscribe(QString::fromLatin1(kAllStatusTopics));
    QString error;
    const std::optional<BrokerSettings> settings =
        MakeBrokerSettings(QString::fromStdString(broker), credentials, {}, error);
    if (!settings || !m_client.Start(*settings, error))
        ADD_FAILURE() << "the watcher cannot start: " << error.toStdString();
}

StatusWatcher::~StatusWatcher() {
    m_client.Stop();
}

bool StatusWatcher::WaitUntil(const std::function<bool()>& done, int seconds) {
    return WaitOnClient(m_client, done, seconds);
}

QByteArray ListOfPrograms(int count, const QString& text, std::uint16_t screen,
                          std::uint16_t width) {
    // The last argument runs through 0 to 4 and begins again: seven programs get 0, 1, 2, 3, 4, 0,
    // 1.
    std::vector<ProgramRecord> programs;
    for (int i = 0; i < count; ++i)
        programs.push_back(
            MakeProgram(qUtf8Printable(text), {1, 2}, static_cast<std::uint8_t>(i % 5)));
    const qsd::Header header{screen, width, count, 0};
    // Only fills the parameter: the header's last field is 0, which means that the list has no
    // power-on program.
    ProgramRecord none{};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(qsd::Write(buffer, header, programs.data(), none), qsd::Result::Ok);
    return bytes;
}

QString WriteList(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}
