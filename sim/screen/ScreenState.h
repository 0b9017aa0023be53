#pragma once

#include "comm/protocol/Frame.h"
#include "data/ProgramRecord.h"
#include "engine/Screen.h"

#include <array>
#include <cstdint>

// What a bar screen keeps: the programs of the list, the power-on program and the
// parameters the editor sends after a list.
struct ScreenState {
    static constexpr std::uint16_t kListSize = engine::kListSize;
    static constexpr std::uint16_t kPowerOn = engine::kPowerOn;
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

// The state as the screen's engine reads and changes it.
class StatePrograms : public engine::IPrograms {
public:
    explicit StatePrograms(const ScreenState& state) : m_state(state) {}
    bool Get(std::uint16_t number, engine::Program& out) const override;

private:
    const ScreenState& m_state;
};

class EngineState final : public engine::IScreenState {
public:
    explicit EngineState(ScreenState& state) : m_state(state) {}
    bool Get(std::uint16_t number, engine::Program& out) const override {
        return StatePrograms(m_state).Get(number, out);
    }
    bool Put(std::uint16_t number, const engine::Program& program, const std::uint8_t* image,
             std::size_t size) override;
    engine::Parameters Params() const override {
        return {m_state.value, m_state.count, m_state.width};
    }
    void SetParams(const engine::Parameters& params) override {
        m_state.value = params.value;
        m_state.count = params.count;
        m_state.width = params.width;
    }

private:
    ScreenState& m_state;
};
