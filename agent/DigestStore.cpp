/*
 * Keeps a screen's HeldList in a small text file of two lines: the digest or the word for unknown,
 * then the stamp. Load checks what kind of file it has opened before reading it, and takes
 * doubtful content as unknown, so that the list is sent again rather than assumed present. Save
 * goes through ReplaceFile, whose temporary files RemoveLeftovers finds by name.
 */
#include "agent/DigestStore.h"

#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxFile = 256;
constexpr char kUnknown[] = "unknown";

} // namespace

// Percent-encoding keeps the name's slash from making a subfolder: "hall/left" becomes
// "hall%2Fleft.digest".
DigestStore::DigestStore(const QString& folder, const QString& name)
    : m_path(QDir(folder).filePath(QString::fromLatin1(QUrl::toPercentEncoding(name)) +
                                   QStringLiteral(".digest"))) {}

std::optional<HeldList> DigestStore::Load() const {
    // Without blocking: opening a pipe for reading would wait for a writer before the agent's
    // event loop runs, deaf to a stop.
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Only a missing file means nothing is known yet; another error, such as a denied permission,
    // gives no answer at all.
    if (fd < 0)
        return errno == ENOENT ? std::optional<HeldList>(HeldList{}) : std::nullopt;
    // The type is asked of the open descriptor, not the path, so the file checked is the one read.
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QStringList lines = QString::fromLatin1(file.read(kMaxFile)).split('\n');
    HeldList held;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const QString first = lines.value(0).trimmed();
    if (hex.match(first).hasMatch())
        held.digest = first;
    else
        held.unknown = true; // "unknown", or a file a write damaged
    // Read whatever the first line held: an unknown list still keeps its stamp.
    if (const std::optional<ListStamp> stamp = ListStamp::FromText(lines.value(1).trimmed()))
        held.stamp = *stamp;
    return held;
}

bool DigestStore::Save(const HeldList& held) const {
    if (!QDir().mkpath(QFileInfo(m_path).path()))
        return false;
    // Unknown wins over a digest, which is then not written.
    QByteArray text = held.unknown ? QByteArray(kUnknown) : held.digest.toLatin1();
    text += '\n';
    if (held.stamp.IsSet())
        text += held.stamp.ToText().toLatin1() + '\n';
    return ReplaceFile(m_path, [&](QIODevice& out) { return out.write(text) == text.size(); });
}

void DigestStore::RemoveLeftovers() const {
    // QSaveFile writes beside the file under its name and six random letters or digits.
    const QFileInfo info(m_path);
    // Escaped, since the name's dots would otherwise match any character.
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    QDir folder = info.dir();
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (leftover.match(entry.fileName()).hasMatch() && !entry.isSymLink())
            folder.remove(entry.fileName());
}

QString DigestStore::DefaultFolder() {
    // systemd separates several folders with colons; the first is used.
    const QString systemd = qEnvironmentVariable("STATE_DIRECTORY").section(':', 0, 0);
    if (!systemd.isEmpty())
        return systemd;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("barscreen"));
}
