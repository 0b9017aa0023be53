#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The characters the random tester types and writes, with their code-page bytes written out
// here, so that the model never asks the program's codec what a text is. The Chinese ones
// were picked so that a text file holding any of them in GBK is no valid UTF-8.
namespace model {

struct Glyph {
    char32_t cp;
    std::string gbk; // empty: the character has no GBK form
};

const std::vector<Glyph>& AsciiGlyphs();   // the printable ASCII characters
const std::vector<Glyph>& ChineseGlyphs(); // a dozen two-byte characters
const std::vector<Glyph>& ForeignGlyphs(); // characters without a GBK form

// A text as the edit holds it: one code-page character a unit (one or two bytes).
using Units = std::vector<std::string>;

// Splits code-page bytes into characters: a lead byte takes the byte after it.
Units SplitUnits(const std::string& bytes);
std::string JoinUnits(const Units& units, std::size_t from = 0, std::size_t to = SIZE_MAX);
// Bytes before unit `index`.
int BytePosition(const Units& units, int index);

// The code-page bytes of a character of the tables above; empty when it has none.
std::string GbkOf(char32_t cp);
// The text of code-page bytes made of the tables' characters and control bytes, as the list
// shows it: a lead byte without its trail byte (a line cut after byte 40) shows as U+FFFD.
QString Shown(const std::string& bytes);
// The same text as the edit shows it: a control byte as a placeholder of its own, U+F700
// plus the byte, so that it comes back as it was.
QString EditShown(const std::string& bytes);
// The UTF-8 bytes of the tables' characters.
std::string Utf8Of(const std::u32string& text);

} // namespace model
