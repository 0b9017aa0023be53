#pragma once

#include "engine/ProgramStore.h"
#include "engine/ScreenCore.h"

// What the screen keeps through a power loss, in the program store: its parameters (value,
// count, width) as one record, written whenever a frame taken changes them.
namespace keeping {

void Restore(engine::ProgramStore& store, engine::ScreenCore& screen);
// Writes the parameters when they differ from those last kept.
void Keep(engine::ProgramStore& store, const engine::ScreenCore& screen);

} // namespace keeping
