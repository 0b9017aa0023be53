#pragma once

#include "fleet/MqttClient.h"
#include "fleet/ScreenStatus.h"
#include "support/Mosquitto.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The pieces of a fleet on this machine: simulated screens offering their line on TCP,
// agents beside them, and a watcher of the screens' status topics. Each ends with its object.

// barscreen-sim, headless, on a loopback TCP port, with `more` options; its log counts what it
// applied.
class SimScreen {
public:
    explicit SimScreen(std::uint16_t port, const QStringList& more = {});
    ~SimScreen();
    SimScreen(const SimScreen&) = delete;
    SimScreen& operator=(const SimScreen&) = delete;

    // tcp://127.0.0.1:PORT, for an agent's --port.
    QString Address() const;
    // Lists the screen took: each ends with a reset.
    int ListsApplied() const;
    // Frames of `command` the screen applied, and refused.
    int Applied(const char* command) const { return Count(command, "applied"); }
    int Refused(const char* command) const { return Count(command, "refused"); }
    // Every frame the screen applied, in order: its command and when (the screen's clock, ms).
    struct Frame {
        QString command;
        qint64 t;
    };
    std::vector<Frame> AppliedFrames() const { return Frames("applied"); }
    qint64 Pid() const { return m_process.processId(); }

private:
    std::vector<Frame> Frames(const char* outcome) const;
    int Count(const char* command, const char* outcome) const;

    std::uint16_t m_port;
    QTemporaryDir m_dir;
    QProcess m_process;
};

// barscreen-agent with a state folder and a settings folder of its own, and `environment`
// added to the test's.
class AgentProcess {
public:
    // With `fileSizeLimit` (bytes), started under that limit, as a shell's ulimit -f sets it.
    explicit AgentProcess(QStringList arguments, const QProcessEnvironment& environment = {},
                          qint64 fileSizeLimit = 0);
    ~AgentProcess();
    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    void Start();
    // Stopped as systemd stops it, or killed as a power cut would.
    void Stop();
    void Kill();
    // Waits for its end; its exit status, -1 when it did not end in time.
    int WaitForExit(int seconds);
    QString Log() const;
    qint64 Pid() const { return m_process.processId(); }

private:
    QStringList m_arguments;
    QTemporaryDir m_home;
    QProcess m_process;
};

// Every screen's status as its agent publishes it, seen by a client of the test's own.
class StatusWatcher {
public:
    StatusWatcher(const std::string& broker, const QString& credentials = {});
    ~StatusWatcher();

    // Handles what the broker sends until `done` holds, or `seconds` pass; true when it holds.
    bool WaitUntil(const std::function<bool()>& done, int seconds);
    // The latest status of each screen by name (SITE/SCREEN).
    std::map<QString, ScreenStatus> statuses;
    // Every other topic's latest payload.
    std::map<QString, QByteArray> others;
    void Subscribe(const QString& topic) { m_client.Subscribe(topic); }
    MqttClient& Client() { return m_client; }

private:
    MqttClient m_client;
};

// The bytes of a data file of `count` programs with `text`, for screen `screen` of `width`.
QByteArray ListOfPrograms(int count, const QString& text, std::uint16_t screen = 0,
                          std::uint16_t width = 160);
// Written to `path`.
QString WriteList(const QString& path, const QByteArray& bytes);
