/*
 * Converts between the stored records and the engine's programs, reading and writing the
 * ScreenState in place.
 */
#include "sim/screen/ScreenState.h"

#include "comm/protocol/ProgramImage.h"

bool StatePrograms::Get(std::uint16_t number, engine::Program& out) const {
    const ProgramRecord* record = m_state.Program(number);
    // An empty record reads as no program, and `out` is left untouched.
    if (record == nullptr || record->IsEmpty())
        return false;
    out = program_image::ToProgram(*record);
    return true;
}

bool EngineState::Put(std::uint16_t number, const engine::Program& program, const std::uint8_t*,
                      std::size_t) {
    ProgramRecord* record = m_state.Program(number);
    if (record == nullptr)
        return false;
    *record = program_image::ToRecord(program);
    return true;
}
