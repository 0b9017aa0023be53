#pragma once

#include "comm/protocol/Frame.h"
#include "data/ProgramRecord.h"

#include <array>
#include <cstdint>

// What a bar screen keeps: the programs of the list, the power-on program and the
// parameters the editor sends after a list.
struct ScreenState {
    static constexpr std::uint16_t kListSize = 222;
    static constexpr std::uint16_t kPowerOn = 223;
    static constexpr std::uint16_t kMaxWidth = frame::kMaxWidth;

    ScreenState() {
        for (ProgramRecord& r : programs)
            r.Clear();
        powerOn.Clear();
    }

    std::array<ProgramRecord, kListSize> programs;
    ProgramRecord powerOn;
    std::uint16_t count = 0;
    std::uint16_t width = 160;
    std::uint16_t value = 0;
    std::uint8_t number = 0;

    // Program 0-221 or the power-on program 223; nullptr for any other number.
    ProgramRecord* Program(std::uint16_t n) {
        return n < kListSize ? &programs[n] : n == kPowerOn ? &powerOn : nullptr;
    }
    const ProgramRecord* Program(std::uint16_t n) const {
        return const_cast<ScreenState*>(this)->Program(n);
    }
};
