#pragma once

#include "comm/protocol/Frame.h"
#include "engine/Program.h"

#include <optional>

struct ProgramRecord;

// The compact form in which a program travels: what the screen needs of a record and no
// more (docs/protocol.md, "Compact program").
//   mode, speed, delay, date/time flag | text length L (16 bits, low first) | colour form |
//   L text bytes | colours: packed 2 bits a cell (form 0), one byte a cell (form 1), or runs
//   of cells of one colour, a byte a run (form 2)
namespace program_image {

inline constexpr std::size_t kFixedSize = engine::kImageFixedSize;
// The largest image: 510 bytes of text, a colour byte each.
inline constexpr std::size_t kMaxSize = engine::kMaxImageSize;
inline constexpr std::uint8_t kPacked = engine::kColoursPacked;
inline constexpr std::uint8_t kPlain = engine::kColoursPlain;
inline constexpr std::uint8_t kRuns = engine::kColoursRuns;
inline constexpr std::size_t kLongestRun = engine::kLongestRun;

// Colours 0-3 travel packed or in runs, whichever is smaller (runs when both are the same
// size, so that a text of one colour always goes in runs); any colour above 3 makes the
// image plain.
frame::Bytes Encode(const ProgramRecord& record);

// The record the image describes: attributes, the text and its colours; every cell after
// the text is zero. Nothing when the image is malformed.
std::optional<ProgramRecord> Decode(const frame::Bytes& image);

// The same program in the screen's engine and in the editor's record: one layout.
engine::Program ToProgram(const ProgramRecord& record);
ProgramRecord ToRecord(const engine::Program& program);

// The record as the screen keeps it after receiving `record`: cells after the text zeroed.
ProgramRecord AsReceived(const ProgramRecord& record);

} // namespace program_image
