#include "agent/DigestStore.h"

#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr qint64 kMaxFile = 256;

} // namespace

DigestStore::DigestStore(const QString& folder, const QString& name)
    : m_path(QDir(folder).filePath(QString::fromLatin1(QUrl::toPercentEncoding(name)) +
                                   QStringLiteral(".digest"))) {}

QString DigestStore::Load() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString digest = QString::fromLatin1(file.read(kMaxFile)).trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(digest).hasMatch() ? digest : QString();
}

bool DigestStore::Save(const QString& digest) const {
    if (!QDir().mkpath(QFileInfo(m_path).path()))
        return false;
    const QByteArray line = digest.toLatin1() + '\n';
    return ReplaceFile(m_path, [&](QIODevice& out) { return out.write(line) == line.size(); });
}

QString DigestStore::DefaultFolder() {
    const QString systemd = qEnvironmentVariable("STATE_DIRECTORY").section(':', 0, 0);
    if (!systemd.isEmpty())
        return systemd;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("barscreen"));
}
