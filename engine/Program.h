#pragma once

#include <cstddef>
#include <cstdint>

// One program as the screen plays it: four attribute bytes, then 510 cells of a colour byte
// and a character byte, the text up to its first zero. The layout is the editor's record's,
// so that the host copies one into the other whole.
namespace engine {

struct Program {
    static constexpr std::uint16_t kCells = 510;

    struct Cell {
        std::uint8_t colour;
        std::uint8_t ch;
    };

    std::uint8_t mode;
    std::uint8_t speed;
    std::uint8_t delay;
    std::uint8_t dateTime;
    Cell cells[kCells];

    void Clear();
    std::uint16_t TextLength() const;
    bool IsEmpty() const { return cells[0].ch == 0; }
};

// The compact form in which a program travels (docs/protocol.md, "Compact program"):
//   mode, speed, delay, date/time flag | text length L (16 bits, low first) | colour form |
//   L text bytes | colours: packed 2 bits a cell (form 0), one byte a cell (form 1), or runs
//   of cells of one colour, a byte a run (form 2)
inline constexpr std::size_t kImageFixedSize = 7;
inline constexpr std::size_t kMaxImageSize = kImageFixedSize + 2 * Program::kCells;
inline constexpr std::uint8_t kColoursPacked = 0;
inline constexpr std::uint8_t kColoursPlain = 1;
inline constexpr std::uint8_t kColoursRuns = 2;
// A run byte holds the colour (0-3) in its low two bits and the run's length less one in the
// six above: a run covers 1 to 64 cells.
inline constexpr std::size_t kLongestRun = 64;

// The program an image describes, every cell after the text zero; false when the image is
// malformed (`out` is then undefined).
bool DecodeImage(const std::uint8_t* image, std::size_t size, Program& out);

} // namespace engine
