/*
 * Works out which programs a text file should become and where they are saved. The bytes are first
 * brought into the code page, then cut into lines of at most 510 bytes, and each line fills one
 * Record with the chosen attributes.
 */
#include "model/TextConversion.h"

#include "model/Glyphs.h"

#include <QList>
#include <QStringDecoder>

namespace model {

namespace {

// The code-page bytes of a file as the conversion reads them.
std::string CodePageBytes(const std::string& file) {
    const std::string bom = "\xEF\xBB\xBF";
    const bool marked = file.compare(0, bom.size(), bom) == 0;
    const std::string body = marked ? file.substr(bom.size()) : file;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    // Without a mark, a file that is not valid UTF-8 is taken as code-page bytes already. With a
    // mark it is converted even when some sequences are damaged.
    if (!marked && utf8.hasError())
        return file;
    std::string out;
    for (char32_t cp : text.toUcs4())
        out += cp < 0x80 ? std::string(1, static_cast<char>(cp)) : GbkOf(cp);
    return out;
}

} // namespace

std::vector<Record> ConvertText(const std::string& fileBytes, const ConvertChoice& c) {
    const std::string bytes = CodePageBytes(fileBytes);
    std::vector<std::string> lines;
    std::string line;
    auto endLine = [&] {
        // Dropping empty lines also makes "\r\n" end a line just once.
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    };
    for (std::size_t i = 0; i < bytes.size() && lines.size() < 222;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 32) {
            endLine();
            ++i;
            continue;
        }
        // A lead byte takes the next byte with it whatever its value, even one below 32; as the
        // last byte of the file it stands alone.
        const std::size_t n = b >= 0x81 && b <= 0xFE && i + 1 < bytes.size() ? 2 : 1;
        // With 509 bytes in the line, a two-byte character does not fit, so the line ends at 509
        // and the character opens the next.
        if (line.size() + n > 510)
            endLine();
        line += bytes.substr(i, n);
        i += n;
        if (line.size() == 510)
            endLine();
    }
    if (lines.size() < 222)
        endLine();

    std::vector<Record> records;
    for (const std::string& text : lines) {
        Record r = Cleared();
        r[0] = static_cast<std::uint8_t>(c.mode);
        r[1] = static_cast<std::uint8_t>(c.speed);
        // A delay of 3 is stored as 30.
        r[2] = static_cast<std::uint8_t>(c.delay * 10);
        r[3] = static_cast<std::uint8_t>(c.date);
        for (int cell = 0; cell < kCells; ++cell)
            Colour(r, cell) = static_cast<std::uint8_t>(c.colour);
        PutText(r, text);
        records.push_back(r);
    }
    return records;
}

std::string OutputPath(const std::string& textPath) {
    const std::size_t slash = textPath.rfind('/');
    const std::size_t dot = textPath.rfind('.');
    // A dot counts only after the last slash: "a.b/c" becomes "a.b/c.qsd", not "a.qsd".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? textPath.substr(0, dot) : textPath) + ".qsd";
}

} // namespace model
