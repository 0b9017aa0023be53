#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

// Debian's ser2net in front of a serial device: a serial device server on a loopback port,
// in raw TCP mode or speaking Telnet with RFC 2217. It runs in the foreground with a
// configuration, pid file and log of its own (no system service), and ends with the object.
class Ser2Net {
public:
    enum class Mode { Raw, Rfc2217 };

    // Writes the configuration for `device` on a free loopback port and starts the server;
    // Running() tells whether it came up.
    Ser2Net(const std::string& device, Mode mode);
    ~Ser2Net();
    Ser2Net(const Ser2Net&) = delete;
    Ser2Net& operator=(const Ser2Net&) = delete;

    // The port mapping's text for it: tcp://127.0.0.1:PORT or rfc2217://127.0.0.1:PORT.
    std::string Address() const { return Address(m_port); }
    // The same on another loopback port: a relay's in front of it.
    std::string Address(std::uint16_t port) const;
    std::uint16_t Port() const { return m_port; }
    bool Running() const { return m_process.state() == QProcess::Running; }

    // Killed, as a crash or a power cut ends it: its connections close at once.
    void Kill();
    // Its process, for a kill from another thread (Kill() then reaps it).
    qint64 Pid() const { return m_process.processId(); }
    // Started again on the same port; true once it accepts connections.
    bool Start();
    // What it logged, for a failure's message.
    std::string Log() const;

private:
    bool WriteConfiguration();

    std::string m_device;
    Mode m_mode;
    std::uint16_t m_port = 0;
    QTemporaryDir m_dir;
    QProcess m_process;
};
