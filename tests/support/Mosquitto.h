#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

// Debian's mosquitto as the fleet's broker on loopback ports, with a configuration, password
// file, ACL, certificates and store of its own (no system service). Ends with the object.
class Mosquitto {
public:
    struct Account {
        std::string user;
        std::string password;
    };
    struct Options {
        std::vector<Account> accounts; // none: anyone may connect
        std::string acl;               // the ACL file's text; empty: no ACL
        bool tls = false;              // a second listener with certificates made for it
        std::string settings;          // more lines for each listener, as mosquitto.conf has them
        std::string bridgeTo;          // HOST:PORT of a broker to bridge barscreen/# with
    };

    explicit Mosquitto(const Options& options);
    Mosquitto() : Mosquitto(Options{}) {}
    ~Mosquitto();
    Mosquitto(const Mosquitto&) = delete;
    Mosquitto& operator=(const Mosquitto&) = delete;

    // mqtt://127.0.0.1:PORT, and mqtts://127.0.0.1:PORT on the TLS listener.
    std::string Address() const;
    std::string TlsAddress() const;
    // The authority that signed the broker's certificate, and one that did not.
    QString CaFile() const { return m_dir.filePath("ca.crt"); }
    QString OtherCaFile() const { return m_dir.filePath("other-ca.crt"); }
    // A file of mode 0600 with the account's user name and password, as the programs read it.
    QString CredentialsFile(const Account& account) const;

    bool Running() const { return m_process.state() == QProcess::Running; }
    // Stopped as a service is (its store written), and started again on the same ports; true
    // once it listens.
    void Stop();
    bool Start();
    qint64 Pid() const { return m_process.processId(); }
    std::string Log() const;

private:
    bool Prepare(const Options& options);
    bool WriteConfiguration();

    QTemporaryDir m_dir;
    QProcess m_process;
    std::uint16_t m_port = 0;
    std::uint16_t m_tlsPort = 0;
    Options m_options;
};

// Runs a program to its end with the given arguments; true on exit status 0.
bool RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);
