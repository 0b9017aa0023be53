#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The text form of the settings file, kept apart from the disk so that it can be tested
// and fuzzed on its own. One value a line:
//
//     Name = [type] "text" [size N]
//
// The text is the value's bytes; \" \\ and \xHH stand for a quote, a backslash and any
// byte. Without "size" the value is the text and one zero byte (what a hand-written
// `Com1 = "/dev/ttyUSB0"` means); with it the value is N bytes, zeros after the text.
// The type is one of sz (the default), expand_sz, binary, dword, multi_sz. A name of
// other characters than letters, digits and _ . - is written in quotes. Blank lines and
// lines starting with # or ; are comments. Names match without regard to ASCII case,
// and of several lines for one name the last one counts.
//
// A line that does not follow this form gives no value but is kept as it stands, so
// that a write never loses what a user typed.

// The registry's value types, with their numbers there. A value of any other number is
// written as sz.
enum class SettingsType : unsigned { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct SettingsValue {
    SettingsType type = SettingsType::Sz;
    QByteArray data;

    friend bool operator==(const SettingsValue&, const SettingsValue&) = default;
};

struct SettingsEntry {
    QByteArray name;
    SettingsValue value;

    friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};

// A value larger than this makes its line damaged, so that a stray "size" cannot make
// the program allocate without bound (the registry's own recommended ceiling).
inline constexpr qsizetype kSettingsMaxData = 1024 * 1024;

class SettingsDocument {
public:
    static SettingsDocument Parse(QByteArrayView text);
    QByteArray Serialize() const;

    std::optional<SettingsValue> Find(QByteArrayView name) const;
    // Replaces the line that holds the value, or adds one at the end.
    void Set(QByteArrayView name, const SettingsValue& value);
    // The values in effect, in the order their names first appear.
    QList<SettingsEntry> Values() const;

    // The one line that stands for an entry.
    static QByteArray FormatLine(const SettingsEntry& entry);
    // The entry of one line, or nothing for a comment or a damaged line.
    static std::optional<SettingsEntry> ParseLine(QByteArrayView line);

private:
    struct Line {
        QByteArray text;
        std::optional<SettingsEntry> entry;
    };
    qsizetype IndexOf(QByteArrayView name) const;

    QList<Line> m_lines;
};
