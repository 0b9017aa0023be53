/*
 * Maps between characters, their code-page bytes and the text shown for them, by linear search in
 * three fixed tables. SplitUnits cuts bytes into units; Shown and EditShown both pass through
 * ShownAs, which looks each unit up and differs only in the code given to control bytes. GbkOf and
 * ShownAs throw std::logic_error for what the tables lack.
 */
#include "model/Glyphs.h"

#include <algorithm>
#include <stdexcept>

namespace model {

namespace {

bool IsLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// The pointer returned stays valid, since the tables are function statics that do not change once
// built.
const Glyph* Find(char32_t cp) {
    for (const auto* table : {&AsciiGlyphs(), &ChineseGlyphs(), &ForeignGlyphs()})
        for (const Glyph& g : *table)
            if (g.cp == cp)
                return &g;
    return nullptr;
}

// The foreign table is left out: its byte strings are empty and identify no character.
const Glyph* FindBytes(const std::string& unit) {
    for (const auto* table : {&AsciiGlyphs(), &ChineseGlyphs()})
        for (const Glyph& g : *table)
            if (g.gbk == unit)
                return &g;
    return nullptr;
}

} // namespace

const std::vector<Glyph>& AsciiGlyphs() {
    static const std::vector<Glyph> table = [] {
        std::vector<Glyph> t;
        for (char32_t c = 0x20; c < 0x7F; ++c)
            t.push_back({c, std::string(1, static_cast<char>(c))});
        return t;
    }();
    return table;
}

const std::vector<Glyph>& ChineseGlyphs() {
    static const std::vector<Glyph> table = {
        {U'中', "\xD6\xD0"}, {U'文', "\xCE\xC4"}, {U'条', "\xCC\xF5"}, {U'屏', "\xC6\xC1"},
        {U'节', "\xBD\xDA"}, {U'甲', "\xBC\xD7"}, {U'乙', "\xD2\xD2"}, {U'红', "\xBA\xEC"},
        {U'绿', "\xC2\xCC"}, {U'黄', "\xBB\xC6"}, {U'字', "\xD7\xD6"}, {U'好', "\xBA\xC3"},
    };
    return table;
}

const std::vector<Glyph>& ForeignGlyphs() {
    static const std::vector<Glyph> table = {{U'\U0000D55C', ""}, {U'\U0001F600', ""}};
    return table;
}

Units SplitUnits(const std::string& bytes) {
    Units units;
    for (std::size_t i = 0; i < bytes.size();) {
        // A lead byte at the very end becomes a one-byte unit; otherwise it takes the next byte
        // whatever its value.
        const std::size_t n = IsLead(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        units.push_back(bytes.substr(i, n));
        i += n;
    }
    return units;
}

std::string JoinUnits(const Units& units, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < std::min(to, units.size()); ++i)
        out += units[i];
    return out;
}

int BytePosition(const Units& units, int index) {
    // With units of 1, 2 and 1 bytes, index 2 gives 3.
    return static_cast<int>(JoinUnits(units, 0, static_cast<std::size_t>(index)).size());
}

std::string GbkOf(char32_t cp) {
    const Glyph* g = Find(cp);
    // An unknown character throws, while a foreign one is found and yields an empty string.
    if (!g)
        throw std::logic_error("a character outside the tester's tables");
    return g->gbk;
}

namespace {

QString ShownAs(const std::string& bytes, char16_t controlBase) {
    QString out;
    for (const std::string& unit : SplitUnits(bytes)) {
        const auto first = static_cast<unsigned char>(unit[0]);
        // With base 0 the byte 0x0D becomes U+000D, with base 0xF700 it becomes U+F70D. A byte
        // such as 0x7F matches no branch and throws.
        if (const Glyph* g = FindBytes(unit))
            out += QString::fromUcs4(&g->cp, 1);
        else if (unit.size() == 1 && first < 0x20)
            out += QChar(static_cast<char16_t>(controlBase + first));
        else if (unit.size() == 1 && IsLead(first))
            out += QChar(0xFFFD);
        else
            throw std::logic_error("bytes outside the tester's tables");
    }
    return out;
}

} // namespace

QString Shown(const std::string& bytes) {
    return ShownAs(bytes, 0);
}

QString EditShown(const std::string& bytes) {
    return ShownAs(bytes, 0xF700);
}

std::string Utf8Of(const std::u32string& text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString();
}

} // namespace model
