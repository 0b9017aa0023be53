/*
 * Keeps one time as a line of UTC text in a file whose path is fixed at construction; Load accepts
 * only the form that Save writes.
 */
#include "agent/TakeDownStore.h"

#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

constexpr qint64 kMaxFile = 64;

} // namespace

// Percent-encoding turns the slash of SITE/SCREEN into %2F, so the name stays one file in the
// folder, not a subfolder.
TakeDownStore::TakeDownStore(const QString& folder, const QString& name)
    : m_path(QDir(folder).filePath(QString::fromLatin1(QUrl::toPercentEncoding(name)) +
                                   QStringLiteral(".takedown"))) {}

QDateTime TakeDownStore::Load() const {
    QFile file(m_path);
    if (!QFileInfo(m_path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.read(kMaxFile)).trimmed();
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    // Without the Z the text would be read as local time, so it counts as no time.
    return text.endsWith('Z') ? when : QDateTime();
}

bool TakeDownStore::Save(const QDateTime& when) const {
    // With no file there is nothing to remove, which counts as success.
    if (!when.isValid())
        return !QFileInfo::exists(m_path) || QFile::remove(m_path);
    if (!QDir().mkpath(QFileInfo(m_path).path()))
        return false;
    const QByteArray text = when.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
    return ReplaceFile(m_path, [&](QIODevice& out) { return out.write(text) == text.size(); });
}
