#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

// Program text is bytes of the system's code page (GBK) whatever the locale; this is the one
// place that converts between those bytes and Qt's strings.
namespace gbk {

// GBK bytes of text. A character without a GBK form becomes `replacement`, or is left
// out when `replacement` is 0.
std::string Encode(QStringView text, char replacement = 0);
// The same for UTF-8 bytes. Each invalid sequence counts as one character without a GBK form.
std::string EncodeUtf8(std::string_view utf8, char replacement = 0);

// Text of GBK bytes; a byte that starts no character (a cut double-byte character included)
// shows as U+FFFD.
QString Decode(std::string_view bytes);

// Text of GBK bytes for editing, one that gives back every byte: a byte that starts no
// character, and a control byte, shows as a placeholder character of its own, which takes
// one byte position and encodes back to that byte.
QString DecodeExact(std::string_view bytes);
// GBK bytes of such text: placeholders give their bytes, a character without a GBK form is
// left out.
std::string EncodeExact(QStringView text);
bool IsPlaceholder(char32_t codePoint);

// True when the character has a GBK form.
bool CanEncode(char32_t codePoint);

// Lead byte of a double-byte character.
constexpr bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// The longest prefix of at most `limit` bytes that does not end inside a double-byte
// character, scanning from the start (trail bytes can look like lead bytes).
std::size_t SafeCut(std::string_view bytes, std::size_t limit);

} // namespace gbk
