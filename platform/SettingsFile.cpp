/*
 * Finds, loads and rewrites one settings file under the user's configuration folder. Open turns a
 * key into a path, loads the text or starts a new file, and parses it into m_document, which
 * answers the reads. Write changes that document and also queues the entry in m_written; Close
 * loads the file afresh, applies the queue and saves the result. A non-empty m_path marks the
 * handle as open.
 */
#include "platform/SettingsFile.h"

#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// What a new file starts with, so that a user who opens it sees how to edit it.
constexpr QByteArrayView kNewFileText =
    "# Settings of the bar screen program, one value a line:  Name = \"text\"\n"
    "# In the text \\\" is a quote, \\\\ a backslash and \\xHH any byte. \"size N\" after the\n"
    "# text makes the value N bytes long, zeros after the text; without it the value is\n"
    "# the text and one zero byte. Serial port 1 on another device:  Com1 = \"/dev/ttyUSB0\"\n";

// A key with a separator could name a file outside the Korvo folder, as "../x" would, and a zero
// byte would cut the path short where it is used as a C string.
bool IsPlainFileName(QByteArrayView key) {
    return !key.isEmpty() && key != "." && key != ".." && !key.contains('/') &&
           !key.contains('\\') && !key.contains('\0');
}

// An unset, empty or relative variable fails the absolute-path test, so XDG_CONFIG_HOME falls back
// to HOME, and HOME to an empty result that PathFor passes on.
QString ConfigHome() {
    const QString xdg = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (QDir::isAbsolutePath(home))
        return home + QStringLiteral("/.config");
    return {};
}

enum class Load { Ok, Missing, Unusable };

// The whole file, read only when it is a regular file within the size bound.
Load LoadText(const QString& path, QByteArray& text) {
    const QFileInfo info(path);
    if (!info.exists())
        return Load::Missing;
    // Checked before the open, because opening a pipe could block.
    if (!info.isFile() || info.size() > kSettingsMaxFile)
        return Load::Unusable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Load::Unusable;
    // Bounded again: the file may have grown since it was looked at.
    text = file.read(kSettingsMaxFile + 1);
    // The read asks for one byte beyond the bound: a file of exactly 1048576 bytes passes, while a
    // larger one yields 1048577 and is refused.
    return file.error() == QFileDevice::NoError && text.size() <= kSettingsMaxFile ? Load::Ok
                                                                                   : Load::Unusable;
}

bool SaveText(const QString& path, QByteArrayView text) {
    return ReplaceFile(path, [text](QIODevice& out) {
        return out.write(text.data(), text.size()) == text.size();
    });
}

} // namespace

QString SettingsFile::PathFor(QByteArrayView key) {
    const QString home = ConfigHome();
    if (home.isEmpty() || !IsPlainFileName(key))
        return {};
    return home + QStringLiteral("/Korvo/") + QString::fromUtf8(key) + QStringLiteral(".conf");
}

// The Close at the start sends writes queued for an earlier key to that key's file, before m_path
// can name the new one.
SettingsResult SettingsFile::Open(QByteArrayView key, bool create) {
    // A failed Open leaves a handle that reads nothing and takes no writes.
    Close();
    const QString path = PathFor(key);
    const QByteArray encoded = QFile::encodeName(path);
    // m_path has 4096 bytes and needs one for the zero, so the longest path that fits is 4095
    // bytes.
    if (path.isEmpty() || encoded.size() >= qsizetype(sizeof m_path))
        return SettingsResult::CannotOpen;

    QByteArray text;
    switch (LoadText(path, text)) {
    case Load::Unusable:
        return SettingsResult::CannotOpen;
    case Load::Missing:
        if (!create)
            return SettingsResult::Missing;
        text = kNewFileText.toByteArray();
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !SaveText(path, text))
            return SettingsResult::CannotOpen;
        break;
    case Load::Ok:
        break;
    }
    m_document = SettingsDocument::Parse(text);
    // Copied with its terminating zero, and only after every step that can fail: from here on the
    // handle counts as open.
    std::memcpy(m_path, encoded.constData(), encoded.size() + 1);
    return SettingsResult::Ok;
}

SettingsResult SettingsFile::Close() {
    if (m_path[0] == '\0')
        return SettingsResult::NotOpen;
    SettingsResult result = SettingsResult::Ok;
    if (!m_written.isEmpty()) {
        // Into the file as it is now, so that lines a user added meanwhile stay.
        QByteArray text;
        switch (LoadText(Path(), text)) {
        case Load::Unusable:
            result = SettingsResult::ReadError;
            break;
        case Load::Missing: // removed since Open: start it again
            text = kNewFileText.toByteArray();
            [[fallthrough]];
        case Load::Ok: {
            SettingsDocument document = SettingsDocument::Parse(text);
            // Replayed in order, so of two writes to one name the later one stands.
            for (const SettingsEntry& entry : m_written)
                document.Set(entry.name, entry.value);
            if (!SaveText(Path(), document.Serialize()))
                result = SettingsResult::WriteError;
            break;
        }
        }
    }
    // Reached after a failed save too: the handle closes and the queue is emptied whatever the
    // result.
    m_path[0] = '\0';
    m_document = {};
    m_written.clear();
    return result;
}

QString SettingsFile::Path() const {
    return QFile::decodeName(m_path);
}

std::optional<SettingsValue> SettingsFile::Read(QByteArrayView name) const {
    if (m_path[0] == '\0')
        return std::nullopt;
    return m_document.Find(name);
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

SettingsResult SettingsFile::Write(QByteArrayView name, const SettingsValue& value) {
    if (m_path[0] == '\0')
        return SettingsResult::NotOpen;
    if (value.data.size() > kSettingsMaxData)
        return SettingsResult::TooLong;
    // Stored twice: the document lets a later Read see the value at once, the queue carries it to
    // the file at Close.
    m_document.Set(name, value);
    m_written.append({name.toByteArray(), value});
    return SettingsResult::Ok;
}
