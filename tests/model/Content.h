#pragma once

#include "model/DataFile.h"
#include "model/Model.h"
#include "sim/screen/FaultPlan.h"

#include <random>
#include <string>
#include <vector>

// What the tester types, pastes and converts, the line's faults and the steps taken in the
// conversion dialog, each drawn from an action's own generator.
namespace model {

// `count` characters of the tables, ASCII and Chinese mixed; with `foreign`, also characters
// without a code-page form and control characters, which the edit must leave out.
std::u32string RandomChars(std::mt19937& rng, int count, bool foreign = false);
// Characters whose code-page bytes add up to exactly `bytes`.
std::u32string CharsOfBytes(std::mt19937& rng, int bytes);
// A small text file: a few lines of the tables' characters between control bytes, in the
// code page or in UTF-8, now and then a line longer than a program or more lines than a list.
std::string TextFileBytes(std::mt19937& rng);
// A data file no editor writes but a file may hold: attribute bytes outside the lists, colour
// bytes above 3, control bytes in a text, an empty program before others, a power-on flag
// of another value than 1, a count above 222, a screen number or width the screen refuses.
std::string OddDataFile(std::mt19937& rng);
// A clean line, or one that corrupts or drops bytes, loses answers or hangs up.
FaultPlan LineFaults(std::uint32_t seed);
// A few steps in the conversion dialog: choices in its controls, a file chosen, ticks, and
// most often a conversion; it may end any way the dialog can end.
std::vector<DialogStep> DialogSteps(std::mt19937& rng);
// Steps in the bar screen dialog: mostly the width, now and then another screen number (a
// screen that does not answer), ticks, and OK, Cancel or Escape.
std::vector<DialogStep> ScreenDialogSteps(std::mt19937& rng);

} // namespace model
