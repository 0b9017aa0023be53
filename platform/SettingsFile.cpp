#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace {

// What a new file starts with, so that a user who opens it sees how to edit it.
constexpr QByteArrayView kNewFileText =
    "# Settings of the bar screen program, one value a line:  Name = \"text\"\n"
    "# In the text \\\" is a quote, \\\\ a backslash and \\xHH any byte. \"size N\" after the\n"
    "# text makes the value N bytes long, zeros after the text; without it the value is\n"
    "# the text and one zero byte. Serial port 1 on another device:  Com1 = \"/dev/ttyUSB0\"\n";

bool IsPlainFileName(QByteArrayView key) {
    return !key.isEmpty() && key != "." && key != ".." && !key.contains('/') &&
           !key.contains('\\') && !key.contains('\0');
}

QString ConfigHome() {
    const QString xdg = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (QDir::isAbsolutePath(home))
        return home + QStringLiteral("/.config");
    return {};
}

enum class Load { Ok, Missing, Unreadable };

Load LoadText(const QString& path, QByteArray& text) {
    QFile file(path);
    if (!file.exists())
        return Load::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return Load::Unreadable;
    text = file.readAll();
    return file.error() == QFileDevice::NoError ? Load::Ok : Load::Unreadable;
}

bool SaveText(const QString& path, QByteArrayView text) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), text.size()) == text.size() &&
           file.commit();
}

} // namespace

QString SettingsFile::PathFor(QByteArrayView key) {
    const QString home = ConfigHome();
    if (home.isEmpty() || !IsPlainFileName(key))
        return {};
    return home + QStringLiteral("/Korvo/") + QString::fromUtf8(key) + QStringLiteral(".conf");
}

SettingsResult SettingsFile::Open(QByteArrayView key) {
    m_path[0] = '\0'; // a failed Open leaves a handle that reads nothing and takes no writes
    const QString path = PathFor(key);
    const QByteArray encoded = QFile::encodeName(path);
    if (path.isEmpty() || encoded.size() >= qsizetype(sizeof m_path))
        return SettingsResult::CannotOpen;

    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile())
            return SettingsResult::CannotOpen;
    } else if (!QDir().mkpath(info.absolutePath()) || !SaveText(path, kNewFileText)) {
        return SettingsResult::CannotOpen;
    }
    std::memcpy(m_path, encoded.constData(), encoded.size() + 1);
    return SettingsResult::Ok;
}

void SettingsFile::Close() {
    m_path[0] = '\0';
}

QString SettingsFile::Path() const {
    return QFile::decodeName(m_path);
}

std::optional<SettingsValue> SettingsFile::Read(QByteArrayView name) const {
    QByteArray text;
    if (m_path[0] == '\0' || LoadText(Path(), text) != Load::Ok)
        return std::nullopt;
    return SettingsDocument::Parse(text).Find(name);
}

std::optional<QByteArray> SettingsFile::Value(QByteArrayView name) const {
    std::optional<SettingsValue> value = Read(name);
    if (!value)
        return std::nullopt;
    return std::move(value->data);
}

std::optional<QByteArray> SettingsFile::Text(QByteArrayView name) const {
    std::optional<QByteArray> data = Value(name);
    if (data) {
        const qsizetype zero = data->indexOf('\0');
        if (zero >= 0)
            data->truncate(zero);
    }
    return data;
}

SettingsResult SettingsFile::Write(QByteArrayView name, const SettingsValue& value) const {
    if (m_path[0] == '\0')
        return SettingsResult::NotOpen;
    if (value.data.size() > kSettingsMaxData)
        return SettingsResult::TooLong;
    QByteArray text;
    switch (LoadText(Path(), text)) {
    case Load::Unreadable:
        return SettingsResult::ReadError;
    case Load::Missing: // removed since Open: start it again
        text = kNewFileText.toByteArray();
        break;
    case Load::Ok:
        break;
    }
    SettingsDocument document = SettingsDocument::Parse(text);
    document.Set(name, value);
    return SaveText(Path(), document.Serialize()) ? SettingsResult::Ok : SettingsResult::WriteError;
}
