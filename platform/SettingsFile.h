#pragma once

#include "platform/SettingsFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// What a settings operation came to. The program does not look at it; tests do.
enum class SettingsResult { Ok, NotOpen, CannotOpen, Missing, TooLong, ReadError, WriteError };

// A file larger than this is no settings file: it is neither read nor written.
inline constexpr qsizetype kSettingsMaxFile = 1024 * 1024;

// A handle to one settings file, `Korvo/<key>.conf` under the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), written in the form of SettingsFormat.h. It stands
// where the Windows program held a registry key, its path held inline. Open reads the file
// once and every read answers from that; writes are held until Close, which puts them all
// into the file as it then stands on disk in one replacement (ReplaceFile), keeping every
// other line, so that a failed write never costs what the file held.
class SettingsFile {
public:
    // Unset: only Open makes it usable.
    SettingsFile() = default;
    // A handle still open closes, so that no write is lost, as none is from a registry key.
    ~SettingsFile() { Close(); }
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Where the file of `key` lives; empty when `key` is not a plain file name or there is
    // no configuration folder (neither XDG_CONFIG_HOME nor HOME an absolute path).
    static QString PathFor(QByteArrayView key);

    // Opens the file of `key` and reads it, creating it and its folder when missing (unless
    // not `create`: a program that only reads the settings leaves them missing, Missing).
    // Fails when the file cannot be created or read, is no regular file or is larger than
    // kSettingsMaxFile; the handle then reads nothing and takes no writes.
    SettingsResult Open(QByteArrayView key, bool create = true);
    // Puts the values written since Open into the file. A file that has since become
    // unreadable, no regular file or too large is left alone (ReadError).
    SettingsResult Close();
    QString Path() const;

    // The stored value; nothing when it is missing, its line damaged or the handle not open.
    std::optional<SettingsValue> Read(QByteArrayView name) const;
    // The stored value's bytes.
    std::optional<QByteArray> Value(QByteArrayView name) const;
    // The stored value's text: its bytes up to the first zero (for Com1 ... Com8, BaudRate).
    std::optional<QByteArray> Text(QByteArrayView name) const;

    // Stores the value; it reaches the file at Close.
    SettingsResult Write(QByteArrayView name, const SettingsValue& value);

private:
    // The file's path in the file system's bytes, zero-terminated; empty while not open.
    char m_path[4096] = {};
    // The file as read at Open, with the writes since.
    SettingsDocument m_document;
    // The writes since Open, in their order.
    QList<SettingsEntry> m_written;
};
