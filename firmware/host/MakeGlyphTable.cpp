// Writes the firmware's glyph table (engine/Glyphs.h) as C++: every GBK character's glyph from
// a Unifont .hex file, found by its code point as the simulator finds it.
//   make-glyph-table unifont.hex GlyphTable.cpp
#include "engine/Glyphs.h"
#include "platform/Gbk.h"
#include "sim/screen/DotFont.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The glyph of one character of `bytes` (1 or 2 GBK bytes), or nothing.
const DotFont::Glyph* GlyphOf(const DotFont& font, const std::string& bytes) {
    const QList<uint> codes = gbk::Decode(bytes).toUcs4();
    if (codes.size() != 1 || codes[0] == 0xFFFD)
        return nullptr;
    return font.Find(codes[0]);
}

void SetBit(std::vector<std::uint8_t>& bits, int at) {
    bits[at / 8] = static_cast<std::uint8_t>(bits[at / 8] | 1 << (at % 8));
}

template <typename T>
std::string Array(const char* type, const char* name, const std::vector<T>& values) {
    std::string out = std::string("const ") + type + " " + name + "[] = {";
    char hex[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%s0x%X,", i % 16 == 0 ? "\n    " : "",
                      static_cast<unsigned>(values[i]));
        out += hex;
    }
    return out + "\n};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-glyph-table unifont.hex GlyphTable.cpp\n");
        return 2;
    }
    DotFont font;
    std::string error;
    if (!font.Load(argv[1], error)) {
        std::fprintf(stderr, "make-glyph-table: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> singlePresent(32), singleRows;
    for (int b = 0x20; b < 0x100; ++b) {
        const DotFont::Glyph* glyph = GlyphOf(font, std::string(1, static_cast<char>(b)));
        if (glyph == nullptr || glyph->width != 8)
            continue;
        SetBit(singlePresent, b);
        for (int row = 0; row < 16; ++row)
            singleRows.push_back(static_cast<std::uint8_t>(glyph->rows[row] >> 8));
    }
    std::vector<std::uint8_t> widePresent(engine::kLeadBytes * engine::kTrailRowBytes), wideRows;
    std::vector<std::uint16_t> wideStart;
    int glyphs = 0;
    for (int lead = 0; lead < engine::kLeadBytes; ++lead) {
        wideStart.push_back(static_cast<std::uint16_t>(glyphs));
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const int at = engine::TrailIndex(static_cast<std::uint8_t>(trail));
            if (at < 0)
                continue;
            const std::string bytes{static_cast<char>(0x81 + lead), static_cast<char>(trail)};
            const DotFont::Glyph* glyph = GlyphOf(font, bytes);
            if (glyph == nullptr)
                continue;
            SetBit(widePresent, lead * engine::kTrailRowBytes * 8 + at);
            const int offset = (16 - glyph->width) / 2; // a narrow glyph centred
            for (int row = 0; row < 16; ++row) {
                const std::uint16_t bits = static_cast<std::uint16_t>(glyph->rows[row] >> offset);
                wideRows.push_back(static_cast<std::uint8_t>(bits >> 8));
                wideRows.push_back(static_cast<std::uint8_t>(bits));
            }
            ++glyphs;
        }
    }
    std::string out = "// Made by make-glyph-table from " + std::string(argv[1]) +
                      "; do not edit.\n#include \"engine/Glyphs.h\"\n\nnamespace {\n\n";
    out += Array("std::uint8_t", "kSinglePresent", singlePresent);
    out += Array("std::uint8_t", "kSingleRows", singleRows);
    out += Array("std::uint8_t", "kWidePresent", widePresent);
    out += Array("std::uint16_t", "kWideStart", wideStart);
    out += Array("std::uint8_t", "kWideRows", wideRows);
    out +=
        "\n} // namespace\n\n__attribute__((section(\".glyphs\"), used)) const engine::GlyphTable "
        "engine::kGlyphs = {\n    kSinglePresent, kSingleRows, kWidePresent,\n"
        "    reinterpret_cast<const std::uint16_t*>(kWideStart), kWideRows};\n";
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(out.data(), static_cast<qint64>(out.size())) !=
            static_cast<qint64>(out.size()) ||
        !file.commit()) {
        std::fprintf(stderr, "make-glyph-table: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("make-glyph-table: %d double-byte glyphs, %zu bytes of table\n", glyphs,
                singlePresent.size() + singleRows.size() + widePresent.size() +
                    2 * wideStart.size() + wideRows.size());
    return 0;
}
