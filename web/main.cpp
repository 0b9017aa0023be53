// barscreen-web: the fleet in a browser, over the same broker as the agents and the CLI.
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "sim/screen/DotFont.h"
#include "web/FleetView.h"
#include "web/ListLibrary.h"
#include "web/PasswordInput.h"
#include "web/Secrets.h"
#include "web/SendRecord.h"
#include "web/UsersWatch.h"
#include "web/WebOptions.h"
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Filled by socketpair in main before the handlers go in: OnSignal writes to end 1 and the
// notifier watches end 0. Global because a signal handler is passed nothing but the signal number.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed and Qt's
// are not. So it only sends a byte, and the notifier in main does the quitting from the event
// loop.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Returns the process's exit status, 0 only once the file is saved. A users file that does not
// exist yet is no error, but one that exists and fails to load stops here, before Save can touch
// it.
int AddUser(const WebOptions& options) {
    UsersFile users;
    QString error;
    if (QFileInfo::exists(options.usersFile) && !users.Load(options.usersFile, error)) {
        WebSay(error);
        return 1;
    }
    const std::optional<QByteArray> password = ReadNewPassword(error);
    if (!password) {
        WebSay(error);
        return 1;
    }
    const QByteArray hash = secrets::HashPassword(*password);
    // An empty hash means hashing failed. It is caught before Set, so that no user is stored with
    // one.
    if (hash.isEmpty()) {
        WebSay(Text(str::kWebNoRandom));
        return 1;
    }
    users.Set({options.addUser, options.role, hash});
    if (!users.Save(options.usersFile, error)) {
        WebSay(error);
        return 1;
    }
    WebSay(QString::asprintf(str::kWebUserSaved, qUtf8Printable(options.addUser),
                             qUtf8Printable(RoleName(options.role)),
                             qUtf8Printable(options.usersFile)));
    return 0;
}

std::optional<QSslConfiguration> Tls(const WebOptions& options, QString& error) {
    QFile cert(options.certFile);
    QFile key(options.keyFile);
    if (!cert.open(QIODevice::ReadOnly)) {
        error = WithPath(str::kWebNoCert, QFile::encodeName(options.certFile));
        return std::nullopt;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&cert, QSsl::Pem);
    QSslKey privateKey;
    if (key.open(QIODevice::ReadOnly)) {
        const QByteArray pem = key.readAll();
        // QSslKey must be told the algorithm, so each is tried until one parses. For an EC key,
        // Rsa yields null, Ec succeeds and Opaque is skipped. A key file that did not open leaves
        // the key null for the check below.
        for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Opaque})
            if (privateKey.isNull())
                privateKey = QSslKey(pem, algorithm, QSsl::Pem);
    }
    if (chain.isEmpty() || privateKey.isNull()) {
        // With both unusable the message names the certificate file; the key file is named only
        // when the chain was read.
        error = WithPath(str::kWebNoCert,
                         QFile::encodeName(chain.isEmpty() ? options.certFile : options.keyFile));
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(privateKey);
    return tls;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("barscreen-web"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
    int status = 0;
    const std::optional<WebOptions> options = ReadWebOptions(QCoreApplication::arguments(), status);
    if (!options)
        return status;
    // Comes before AddUser as well, since that hashes a password.
    if (!secrets::Init()) {
        WebSay(Text(str::kWebNoRandom));
        return 1;
    }
    // Adding a user is a run of its own: it needs no font, send record, port or broker.
    if (!options->addUser.isEmpty())
        return AddUser(*options);

    QString error;
    UsersFile users;
    if (!users.Load(options->usersFile, error)) {
        WebSay(error);
        return 1;
    }
    DotFont font;
    std::string fontError;
    if (!font.Load(DotFont::kDefaultPath, fontError)) {
        WebSay(QString::asprintf(str::kSenderNoFont, DotFont::kDefaultPath));
        return 1;
    }
    SendRecord record(options->recordFile);
    if (!record.Load()) {
        WebSay(WithPath(str::kWebRecordDamaged, QFile::encodeName(options->recordFile)));
        return 1;
    }
    std::optional<QSslConfiguration> tls;
    // Without a certificate file tls stays empty and the server listens without TLS. With one, a
    // failure ends the start rather than falling back to that.
    if (!options->certFile.isEmpty() && !(tls = Tls(*options, error))) {
        WebSay(error);
        return 1;
    }
    ListLibrary lists(options->listsFolder);
    // The server keeps references to api and fleet, so both are declared before it: locals are
    // destroyed in reverse order, and the server goes first.
    FleetView fleet;
    WebApi api(users, lists, fleet, record, font,
               {options->secureCookie, std::chrono::minutes(options->idleMinutes)});
    UsersWatch usersWatch(options->usersFile, users, api.Sessions(), WebSay);
    WebServer server(api, fleet, record);
    if (options->trustedProxy)
        server.TrustProxy(*options->trustedProxy);
    const QString where = options->address.toString() + ':' + QString::number(options->port);
    // Listening comes before the broker, so a port already in use ends the run before fleet is
    // started.
    if (!server.Listen(options->address, options->port, tls)) {
        WebSay(QString::asprintf(str::kWebCannotListen, qUtf8Printable(where)));
        return 1;
    }
    if (!fleet.Start(options->broker, error)) {
        WebSay(error);
        return 1;
    }
    WebSay(QString::asprintf(str::kWebListening, qUtf8Printable(where)));

    // SIGTERM (systemd's stop) and SIGINT end the loop, so that the broker is told goodbye.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    // Installed last, when the pair and the notifier exist. A signal arriving before exec is not
    // lost: its byte waits in the socket until the loop runs, whereas a quit called that early
    // would have no effect.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    const int result = QCoreApplication::exec();
    fleet.Stop();
    return result;
}
