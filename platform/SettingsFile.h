#pragma once

#include "platform/SettingsFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What a settings operation came to. The program does not look at it; tests do.
enum class SettingsResult { Ok, NotOpen, CannotOpen, Missing, TooLong, ReadError, WriteError };

// A handle to one settings file, `Korvo/<key>.conf` under the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), written in the form of SettingsFormat.h. It stands
// where the Windows program held a registry key: a plain value that owns nothing, its path
// held inline. Every read loads the file afresh and every write replaces the whole file
// at once (QSaveFile), keeping all other lines as they were.
class SettingsFile {
public:
    // Unset: only Open makes it usable.
    SettingsFile() = default;

    // Where the file of `key` lives; empty when `key` is not a plain file name or there is
    // no configuration folder (neither XDG_CONFIG_HOME nor HOME an absolute path).
    static QString PathFor(QByteArrayView key);

    // Opens the file of `key`, creating it and its folder when missing. Fails when the
    // file cannot be created or is no regular file; the handle then reads nothing.
    SettingsResult Open(QByteArrayView key);
    void Close();
    QString Path() const;

    // The stored value; nothing when it is missing, its line damaged, or the file missing
    // or unreadable.
    std::optional<SettingsValue> Read(QByteArrayView name) const;
    // The stored value's bytes.
    std::optional<QByteArray> Value(QByteArrayView name) const;
    // The stored value's text: its bytes up to the first zero (for Com1 ... Com8, BaudRate).
    std::optional<QByteArray> Text(QByteArrayView name) const;

    // Stores the value. A file that exists but cannot be read is left alone (ReadError),
    // so that a passing read failure never wipes the user's other values.
    SettingsResult Write(QByteArrayView name, const SettingsValue& value) const;

private:
    // The file's path in the file system's bytes, zero-terminated.
    char m_path[4096];
};
