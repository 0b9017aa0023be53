/*
 * Turns settings text into a list of lines and back, keeping lines it cannot read as they stand.
 * Parse cuts the text at newlines and gives each line to ParseLine, which walks it with a
 * LineReader and yields an entry or nothing. Line keeps the raw text beside that entry: Serialize
 * writes the raw text, while Find, Set and Values work from the entry. FormatLine writes the form
 * that ParseLine reads, and Set uses it for the lines it adds or replaces.
 */
#include "platform/SettingsFormat.h"

#include <algorithm>

namespace {

struct TypeName {
    SettingsType type;
    QByteArrayView word;
};
// Used in both directions: TakeType looks up the word, FormatLine the type. A type absent here is
// written without a word and so reads back as sz.
constexpr TypeName kTypeNames[] = {
    {SettingsType::Sz, "sz"},
    {SettingsType::ExpandSz, "expand_sz"},
    {SettingsType::Binary, "binary"},
    {SettingsType::Dword, "dword"},
    {SettingsType::MultiSz, "multi_sz"},
};

constexpr char kHex[] = "0123456789ABCDEF";
constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBareNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '.' ||
           c == '-';
}
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only A to Z are folded, so "com1" equals "COM1", but bytes at or above 0x80 must match exactly
// and an accented letter differs from its capital.
bool SameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

int HexDigit(char c) {
    if (IsDigit(c))
        return c - '0';
    c = AsciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Length of the well-formed UTF-8 character starting at `at`, 0 when there is none.
// Such characters are written as they are, so that a path in a user's language stays
// readable; any other byte at or above 0x80 is escaped.
qsizetype Utf8Length(QByteArrayView bytes, qsizetype at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    qsizetype length = 0;
    // Bounds of the second byte, narrowed below for some lead bytes; the loop widens them again
    // for the bytes after it.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[at + i]);
        if (c < low || c > high)
            return 0;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// Control bytes, newline among them, come out as \xHH, so a value cannot break its line in two.
// The byte 0x0A is written \x0A, and a lone 0xE9 is written \xE9.
void AppendQuoted(QByteArray& out, QByteArrayView bytes) {
    out += '"';
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else if (const qsizetype length = u >= 0x80 ? Utf8Length(bytes, i) : 0) {
            out += bytes.sliced(i, length);
            i += length;
            continue;
        } else {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
        ++i;
    }
    out += '"';
}

// Reads a line from left to right; every Take... either consumes what it names and
// succeeds, or fails and leaves the line damaged.
class LineReader {
public:
    explicit LineReader(QByteArrayView line) : m_line(line) {}

    bool AtEnd() const { return m_at == m_line.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_line[m_at]; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(m_line[m_at]))
            ++m_at;
    }
    // Peek gives zero at the end of the line, so AtEnd is checked too; otherwise a zero could be
    // taken where nothing is left.
    bool Take(char c) {
        if (Peek() != c || AtEnd())
            return false;
        ++m_at;
        return true;
    }
    QByteArrayView TakeWhile(bool (*accept)(char)) {
        const qsizetype start = m_at;
        while (!AtEnd() && accept(m_line[m_at]))
            ++m_at;
        return m_line.sliced(start, m_at - start);
    }

    // Undoes AppendQuoted. An unknown escape, a bad hex digit or a missing closing quote gives
    // nothing, which makes ParseLine reject the line.
    std::optional<QByteArray> TakeQuoted() {
        if (!Take('"'))
            return std::nullopt;
        QByteArray bytes;
        while (!AtEnd()) {
            const char c = m_line[m_at++];
            if (c == '"')
                return bytes;
            if (c != '\\') {
                bytes += c;
                continue;
            }
            if (Take('"') || Take('\\')) {
                bytes += m_line[m_at - 1];
            } else if (Take('x') && m_at + 2 <= m_line.size()) {
                const int high = HexDigit(m_line[m_at]), low = HexDigit(m_line[m_at + 1]);
                if (high < 0 || low < 0)
                    return std::nullopt;
                // For \x4B the digits are 4 and 11, giving 4 * 16 + 11 = 75, the letter K.
                bytes += char(high << 4 | low);
                m_at += 2;
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt; // no closing quote
    }

    std::optional<QByteArray> TakeName() {
        if (Peek() == '"')
            return TakeQuoted();
        const QByteArrayView bare = TakeWhile(IsBareNameChar);
        if (bare.isEmpty())
            return std::nullopt;
        return bare.toByteArray();
    }

    // An empty word means the type was left out; an unknown one fails, so that the line is not
    // misread as sz.
    std::optional<SettingsType> TakeType() {
        const QByteArrayView word =
            TakeWhile([](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
        if (word.isEmpty())
            return SettingsType::Sz;
        for (const TypeName& t : kTypeNames)
            if (t.word == word)
                return t.type;
        return std::nullopt;
    }

    std::optional<qsizetype> TakeSize() {
        const QByteArrayView digits = TakeWhile(IsDigit);
        if (digits.isEmpty())
            return std::nullopt;
        qsizetype size = 0;
        // The bound is checked after each digit, so a long run of digits is refused before `size`
        // could overflow.
        for (char d : digits) {
            size = size * 10 + (d - '0');
            if (size > kSettingsMaxData)
                return std::nullopt;
        }
        return size;
    }

private:
    QByteArrayView m_line;
    qsizetype m_at = 0;
};

} // namespace

std::optional<SettingsEntry> SettingsDocument::ParseLine(QByteArrayView line) {
    // Also drops the carriage return of a CRLF file, which would otherwise count as text after the
    // value.
    while (!line.isEmpty() && (IsBlank(line.back()) || line.back() == '\r'))
        line.chop(1);
    LineReader in(line);
    in.SkipBlanks();
    if (in.AtEnd() || in.Peek() == '#' || in.Peek() == ';')
        return std::nullopt;

    const std::optional<QByteArray> name = in.TakeName();
    if (!name)
        return std::nullopt;
    in.SkipBlanks();
    if (!in.Take('='))
        return std::nullopt;
    in.SkipBlanks();
    const std::optional<SettingsType> type = in.TakeType();
    if (!type)
        return std::nullopt;
    in.SkipBlanks();
    std::optional<QByteArray> data = in.TakeQuoted();
    if (!data)
        return std::nullopt;

    qsizetype size = data->size() + 1; // the text and its terminating zero
    in.SkipBlanks();
    if (!in.AtEnd()) {
        if (in.TakeWhile([](char c) { return c >= 'a' && c <= 'z'; }) != "size")
            return std::nullopt;
        in.SkipBlanks();
        const std::optional<qsizetype> given = in.TakeSize();
        if (!given)
            return std::nullopt;
        size = *given;
        in.SkipBlanks();
        if (!in.AtEnd())
            return std::nullopt;
    }
    // The size may equal the text's length, which stores no zero, but may not cut the text: "abc"
    // size 3 holds three bytes, "abc" size 2 is damaged.
    if (size < data->size() || size > kSettingsMaxData)
        return std::nullopt;
    data->resize(size, '\0');
    return SettingsEntry{*name, {*type, *data}};
}

QByteArray SettingsDocument::FormatLine(const SettingsEntry& entry) {
    QByteArray line;
    const QByteArray& name = entry.name;
    // An empty name is quoted too, since TakeName refuses an empty bare one.
    if (!name.isEmpty() && std::all_of(name.begin(), name.end(), IsBareNameChar))
        line += name;
    else
        AppendQuoted(line, name);
    line += " = ";
    for (const TypeName& t : kTypeNames)
        if (t.type == entry.value.type && t.type != SettingsType::Sz)
            line += t.word.toByteArray() + ' ';

    // The zeros at the end are left to "size", so that a 256-byte path stays one short line.
    const QByteArray& data = entry.value.data;
    qsizetype text = data.size();
    while (text > 0 && data[text - 1] == '\0')
        --text;
    AppendQuoted(line, QByteArrayView(data).first(text));
    // A 256-byte value holding /dev/ttyUSB0 has `text` at 12 and is written "/dev/ttyUSB0" size
    // 256. At 13 bytes, the text and one zero, the size is left out because ParseLine assumes it.
    if (data.size() != text + 1)
        line += " size " + QByteArray::number(data.size());
    return line;
}

// A last line without a newline still counts, and a newline at the very end adds no empty line.
// Serialize ends each line with a newline, so a missing last one is added.
SettingsDocument SettingsDocument::Parse(QByteArrayView text) {
    SettingsDocument document;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        // An editor may have put a byte order mark before the first line.
        const bool marked = start == 0 && line.startsWith(kByteOrderMark);
        // The mark is hidden only from ParseLine; the stored text keeps it, so Serialize writes it
        // back unless Set has replaced that line.
        document.m_lines.append(
            {line.toByteArray(), ParseLine(marked ? line.sliced(kByteOrderMark.size()) : line)});
        start = end + 1;
    }
    return document;
}

QByteArray SettingsDocument::Serialize() const {
    QByteArray text;
    for (const Line& line : m_lines)
        text += line.text + '\n';
    return text;
}

// Searched from the end, so that Find and Set both work on the last of several lines for a name.
qsizetype SettingsDocument::IndexOf(QByteArrayView name) const {
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i)
        if (m_lines[i].entry && SameName(m_lines[i].entry->name, name))
            return i;
    return -1;
}

std::optional<SettingsValue> SettingsDocument::Find(QByteArrayView name) const {
    const qsizetype i = IndexOf(name);
    if (i < 0)
        return std::nullopt;
    return m_lines[i].entry->value;
}

void SettingsDocument::Set(QByteArrayView name, const SettingsValue& value) {
    SettingsEntry entry{name.toByteArray(), value};
    // The line is built anew, so the old one's spacing gives way to FormatLine's. The braces
    // evaluate left to right: FormatLine reads the entry before it is moved from.
    Line line{FormatLine(entry), std::move(entry)};
    const qsizetype i = IndexOf(name);
    if (i < 0)
        m_lines.append(std::move(line));
    else
        m_lines[i] = std::move(line);
}

QList<SettingsEntry> SettingsDocument::Values() const {
    QList<SettingsEntry> values;
    for (const Line& line : m_lines) {
        if (!line.entry)
            continue;
        // A repeated name keeps the place of its first line but takes the value of its latest, in
        // step with Find.
        auto same = std::find_if(values.begin(), values.end(), [&](const SettingsEntry& e) {
            return SameName(e.name, line.entry->name);
        });
        if (same == values.end())
            values.append(*line.entry);
        else
            *same = *line.entry;
    }
    return values;
}
