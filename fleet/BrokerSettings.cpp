/*
 * Checks the broker's address, the credentials file and the CA file in that order, and gathers
 * them into one settings value. The first check that fails sets the error and ends the work, so a
 * caller never gets half-filled settings. An empty file name skips its check.
 */
#include "fleet/BrokerSettings.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Longer than any user name and password a broker takes: a file beyond it is not one.
constexpr qint64 kMaxCredentials = 4096;

bool ReadCredentials(const QString& path, BrokerSettings& settings, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Asked before opening, since opening a named pipe for reading could block until a writer
    // comes.
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = WithPath(str::kFleetNoCredentials, name);
        return false;
    }
    // Any permission bit for group or others refuses the file: 0600 and 0400 pass, 0640 does not.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = WithPath(str::kFleetCredentialsOpen, name);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = WithPath(str::kFleetNoCredentials, name);
        return false;
    }
    // One byte more than the limit is asked for, so that a file that is too long shows as 4097
    // bytes and is not quietly cut.
    const QByteArray data = file.read(kMaxCredentials + 1);
    QList<QByteArray> lines = data.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // Two lines need at least one line break. An empty password is accepted, an empty user name is
    // not, and whatever follows the second line is ignored.
    if (data.size() > kMaxCredentials || lines.size() < 2 || lines[0].isEmpty()) {
        error = WithPath(str::kFleetBadCredentials, name);
        return false;
    }
    settings.username = QString::fromUtf8(lines[0]);
    settings.password = QString::fromUtf8(lines[1]);
    return true;
}

} // namespace

std::optional<BrokerSettings> MakeBrokerSettings(const QString& broker,
                                                 const QString& credentialsFile,
                                                 const QString& caFile, QString& error) {
    BrokerSettings settings;
    const std::optional<BrokerAddress> address = ParseBrokerAddress(broker);
    if (!address) {
        error = QString::asprintf(str::kFleetBadBroker, qUtf8Printable(broker));
        return std::nullopt;
    }
    settings.address = *address;
    if (!credentialsFile.isEmpty() && !ReadCredentials(credentialsFile, settings, error))
        return std::nullopt;
    if (!caFile.isEmpty()) {
        if (!address->tls) {
            error = Text(str::kFleetCaWithoutTls);
            return std::nullopt;
        }
        if (!QFileInfo(caFile).isReadable()) {
            error = WithPath(str::kFleetNoCaFile, QFile::encodeName(caFile));
            return std::nullopt;
        }
        settings.caFile = caFile;
    }
    return settings;
}
