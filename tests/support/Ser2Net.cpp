#include "support/Ser2Net.h"

#include "support/Loopback.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Starting takes a few milliseconds; a machine busy with sanitizer builds may take far longer.
constexpr auto kStartLimit = 20s;

QString Ser2NetProgram() {
    QString program = QStandardPaths::findExecutable("ser2net");
    if (program.isEmpty())
        program = QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/local/sbin"});
    return program;
}

} // namespace

Ser2Net::Ser2Net(const std::string& device, Mode mode) : m_device(device), m_mode(mode) {
    // A port another test took between the pick and the start is given up for a new one.
    for (int attempt = 0; attempt < 3 && !Running(); ++attempt) {
        m_port = FreeLoopbackPort();
        if (!WriteConfiguration() || Start())
            return;
        Kill();
    }
    ADD_FAILURE() << "ser2net did not start on 127.0.0.1:" << m_port << ": " << Log();
}

Ser2Net::~Ser2Net() {
    if (Running()) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            Kill();
    }
}

std::string Ser2Net::Address(std::uint16_t port) const {
    return (m_mode == Mode::Raw ? "tcp://127.0.0.1:" : "rfc2217://127.0.0.1:") +
           std::to_string(port);
}

bool Ser2Net::WriteConfiguration() {
    // The device's speed is the line's until the control sets one through RFC 2217; the old
    // connection gives way to a new one at once, as after the control's close and reopen.
    const QByteArray accepter =
        (m_mode == Mode::Raw ? "tcp,127.0.0.1," : "telnet(rfc2217),tcp,127.0.0.1,") +
        QByteArray::number(m_port);
    const QByteArray yaml = "%YAML 1.1\n---\n"
                            "connection: &screen\n"
                            "    accepter: " +
                            accepter +
                            "\n"
                            "    enable: on\n"
                            "    options:\n"
                            "      kickolduser: true\n"
                            "    connector: serialdev," +
                            QByteArray::fromStdString(m_device) + ",9600n81,local\n";
    QFile file(m_dir.filePath("ser2net.yaml"));
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(yaml) != yaml.size()) {
        ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
        return false;
    }
    return true;
}

bool Ser2Net::Start() {
    const QString program = Ser2NetProgram();
    if (program.isEmpty()) {
        ADD_FAILURE() << "ser2net is not installed: scripts/deps.sh installs it";
        return false;
    }
    // -d: in the foreground, the log on standard output; -u: no UUCP lock files, which a
    // killed server would leave behind.
    const std::size_t logged = Log().size(); // what an earlier start wrote
    m_process.setStandardOutputFile(m_dir.filePath("ser2net.log"), QIODevice::Append);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, {"-d", "-u", "-c", m_dir.filePath("ser2net.yaml"), "-P",
                              m_dir.filePath("ser2net.pid")});
    if (!m_process.waitForStarted(5000))
        return false;
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    // Listening itself: when another took the port meanwhile, ser2net says so and runs on.
    // Without an event loop the process's end shows only when asked for.
    while (!m_process.waitForFinished(0) && std::chrono::steady_clock::now() < end) {
        if (ProcessListensOn(m_process.processId(), m_port))
            return true;
        if (Log().find("Unable to startup", logged) != std::string::npos)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

void Ser2Net::Kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

std::string Ser2Net::Log() const {
    QFile file(m_dir.filePath("ser2net.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}
