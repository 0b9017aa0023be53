/*
 * Runs a real mosquitto broker for a test, out of a temporary folder that holds its configuration,
 * passwords, ACL, certificates, store and log. Construction first prepares the files that do not
 * depend on ports, then picks ports, writes the configuration and starts the process, trying again
 * with new ports if the broker does not come up. Stop and Start may then be called in turn to play
 * an outage: ports, configuration and store stay as they were. Failures of setup are reported as
 * GoogleTest failures, not thrown, so a test can check Running.
 */
#include "support/Mosquitto.h"

#include "support/Loopback.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Bounds the wait for the listeners in one Start; the constructor may go through it three times.
constexpr auto kStartLimit = 20s;

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An ordinary user's PATH often lacks the sbin folders, where a broker may be installed. The
// result is empty when the program is in none of these places.
QString Program(const char* name) {
    QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin"});
    return program;
}

// The certificates of a test: an authority, and the broker's for 127.0.0.1 signed by it; a
// second authority that signed nothing here.
bool MakeCertificates(const QTemporaryDir& dir) {
    const auto path = [&](const char* name) { return dir.filePath(name); };
    const QString openssl = Program("openssl");
    // With -x509, req writes a self-signed certificate instead of a signing request; the server's
    // call leaves it out to get a request the first authority can sign.
    const QStringList x509 = {"req", "-x509"};
    // -nodes leaves the private keys unencrypted, so the broker can load its key without asking
    // for a passphrase.
    const QStringList key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The && chain keeps the order: the last step reads san.ext, ca.crt, ca.key and server.csr,
    // and the first failure ends it. The address goes into subjectAltName because TLS clients
    // check an IP address there.
    return WriteFile(path("san.ext"), "subjectAltName=IP:127.0.0.1\n") &&
           RunTool(openssl,
                   x509 + key +
                       QStringList{"-keyout", path("ca.key"), "-out", path("ca.crt"), "-days", "2",
                                   "-subj", "/CN=barscreen test authority"}) &&
           RunTool(openssl,
                   x509 + key +
                       QStringList{"-keyout", path("other-ca.key"), "-out", path("other-ca.crt"),
                                   "-days", "2", "-subj", "/CN=another authority"}) &&
           RunTool(openssl, QStringList{"req"} + key +
                                QStringList{"-keyout", path("server.key"), "-out",
                                            path("server.csr"), "-subj", "/CN=127.0.0.1"}) &&
           RunTool(openssl, {"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.crt"),
                             "-CAkey", path("ca.key"), "-CAcreateserial", "-out",
                             path("server.crt"), "-days", "2", "-extfile", path("san.ext")});
}

} // namespace

bool RunTool(const QString& program, const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False on a timeout and also when the program could not be started, as with the empty path
    // Program gives for a missing one.
    const bool ended = process.waitForFinished(60000);
    const QString said = QString::fromUtf8(process.readAll());
    // Set before the result is checked, so the caller has the output of a failed run too.
    if (output)
        *output = said;
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << said.toStdString();
        return false;
    }
    return true;
}

Mosquitto::Mosquitto(const Options& options) : m_options(options) {
    if (!Prepare(options))
        return;
    // A port another test took between the pick and the start is given up for a new one.
    for (int attempt = 0; attempt < 3 && !Running(); ++attempt) {
        m_port = FreeLoopbackPort();
        m_tlsPort = options.tls ? FreeLoopbackPort() : 0;
        if (!WriteConfiguration() || Start())
            return;
        // A start that timed out may leave the process alive; it has to end before the same
        // QProcess can start again.
        Stop();
    }
    ADD_FAILURE() << "mosquitto did not start on 127.0.0.1:" << m_port << ": " << Log();
}

Mosquitto::~Mosquitto() {
    // Ends the broker in an orderly way while its folder still exists; QProcess's own destructor
    // would kill it.
    Stop();
}

std::string Mosquitto::Address() const {
    return "mqtt://127.0.0.1:" + std::to_string(m_port);
}

std::string Mosquitto::TlsAddress() const {
    return "mqtts://127.0.0.1:" + std::to_string(m_tlsPort);
}

QString Mosquitto::CredentialsFile(const Account& account) const {
    // User and password are both in the name, so a right and a wrong password for one user get
    // separate files: "ann" with "x" gives ann-x.auth.
    const QString path =
        m_dir.filePath(QString::fromStdString(account.user + "-" + account.password + ".auth"));
    if (!WriteFile(path, QByteArray::fromStdString(account.user + "\n" + account.password + "\n")))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

bool Mosquitto::Prepare(const Options& options) {
    if (!m_dir.isValid() || Program("mosquitto").isEmpty()) {
        ADD_FAILURE() << "mosquitto is not installed: scripts/deps.sh installs it";
        return false;
    }
    const QString passwords = m_dir.filePath("passwords");
    for (std::size_t i = 0; i < options.accounts.size(); ++i) {
        QStringList arguments = {"-b", passwords, QString::fromStdString(options.accounts[i].user),
                                 QString::fromStdString(options.accounts[i].password)};
        // -c creates the file anew, so it goes with the first account only; on a later one it
        // would wipe the accounts before it.
        if (i == 0)
            arguments.prepend("-c");
        if (!RunTool(Program("mosquitto_passwd"), arguments))
            return false;
    }
    if (!options.acl.empty() &&
        !WriteFile(m_dir.filePath("acl"), QByteArray::fromStdString(options.acl)))
        return false;
    return !options.tls || MakeCertificates(m_dir);
}

bool Mosquitto::WriteConfiguration() {
    // Run as root, mosquitto would change to its own user, which cannot read this folder.
    const passwd* user = ::getpwuid(::getuid());
    QByteArray conf = "user " + QByteArray(user ? user->pw_name : "root") + "\n" +
                      "persistence true\npersistence_location " + QFile::encodeName(m_dir.path()) +
                      "/\n" + "log_dest stderr\nlog_type all\n" + "listener " +
                      QByteArray::number(m_port) + " 127.0.0.1\n";
    // With per_listener_settings, access rules belong to the listener above them, so this block is
    // repeated after each. Non-empty `settings` must end in a newline, as the next directive is
    // appended directly. The ACL is used only when there are accounts.
    const auto shared = [&] {
        QByteArray settings = QByteArray::fromStdString(m_options.settings);
        if (m_options.accounts.empty())
            return settings + "allow_anonymous true\n";
        settings += "allow_anonymous false\npassword_file " +
                    QFile::encodeName(m_dir.filePath("passwords")) + "\n";
        if (!m_options.acl.empty())
            settings += "acl_file " + QFile::encodeName(m_dir.filePath("acl")) + "\n";
        return settings;
    };
    conf = "per_listener_settings true\n" + conf + shared();
    if (m_options.tls)
        conf += "listener " + QByteArray::number(m_tlsPort) + " 127.0.0.1\n" + shared() +
                "cafile " + QFile::encodeName(m_dir.filePath("ca.crt")) + "\ncertfile " +
                QFile::encodeName(m_dir.filePath("server.crt")) + "\nkeyfile " +
                QFile::encodeName(m_dir.filePath("server.key")) + "\n";
    // Both ways, as a site's broker and a desk's are; back within a second or two of an outage.
    if (!m_options.bridgeTo.empty())
        conf += "connection desk\naddress " + QByteArray::fromStdString(m_options.bridgeTo) +
                "\ntopic barscreen/# both 1\nrestart_timeout 1 2\n";
    if (!WriteFile(m_dir.filePath("mosquitto.conf"), conf)) {
        ADD_FAILURE() << "cannot write the broker's configuration";
        return false;
    }
    return true;
}

bool Mosquitto::Start() {
    // Appending keeps the output of earlier attempts and runs, so Log returns all of it.
    m_process.setStandardErrorFile(m_dir.filePath("mosquitto.log"), QIODevice::Append);
    m_process.start(Program("mosquitto"), {"-c", m_dir.filePath("mosquitto.conf")});
    if (!m_process.waitForStarted(5000))
        return false;
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    // waitForFinished(0) polls without blocking: a broker that exits at once, say on a taken port,
    // ends the wait early.
    while (!m_process.waitForFinished(0) && std::chrono::steady_clock::now() < end) {
        if (ProcessListensOn(m_process.processId(), m_port) &&
            (m_tlsPort == 0 || ProcessListensOn(m_process.processId(), m_tlsPort)))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

void Mosquitto::Stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets the broker shut down by itself; the kill is for one still running after ten
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::string Mosquitto::Log() const {
    QFile file(m_dir.filePath("mosquitto.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}
