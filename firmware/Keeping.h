#pragma once

#include "engine/ProgramStore.h"
#include "engine/Screen.h"

// What the screen keeps through a power loss, in the program store: each program's compact
// image under its number, the parameters (value, count, width) as one record, the screen
// number it answers to as another. A program is
// read back from the store each time it plays, so that the programs take no RAM.
namespace keeping {

class StoreState final : public engine::IScreenState {
public:
    // Loads the store and the parameters kept in it.
    explicit StoreState(engine::ProgramStore& store);

    bool Get(std::uint16_t number, engine::Program& out) const override;
    bool Put(std::uint16_t number, const engine::Program& program, const std::uint8_t* image,
             std::size_t size) override;
    engine::Parameters Params() const override { return params_; }
    // Written to the store when they differ from those kept.
    void SetParams(const engine::Parameters& params) override;

    // The screen number kept, 0 when none is.
    std::uint8_t Number() const { return number_; }
    // Kept when it differs from the number kept; the screen answers to it even when the
    // flash refuses it.
    void SetNumber(std::uint8_t number);

private:
    engine::ProgramStore& store_;
    engine::Parameters params_;
    std::uint8_t number_ = 0;
};

} // namespace keeping
