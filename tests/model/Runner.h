#pragma once

#include "model/Actions.h"
#include "model/Session.h"

#include <optional>
#include <string>
#include <vector>

namespace model {

struct RunFailure {
    int index;           // the action at which the window left the model
    std::string message; // what differed
};

// Makes `actions` in a fresh session; the first failure, or nothing when the window kept to
// the model throughout. The session's coverage is added to `coverage`.
std::optional<RunFailure> RunActions(const std::vector<Action>& actions, Coverage& coverage);

// The shortest sequence found within `seconds` that still fails, from a failing one: chunks
// are taken out while the rest still fails, down to single actions.
std::vector<Action> Shrink(std::vector<Action> failing, double seconds);

// A failure as the report shows it: the seed, the failure, and the shrunk sequence one action
// a line, with the line to replay it (MODEL_REPLAY).
std::string Describe(std::uint32_t seed, const RunFailure& failure,
                     const std::vector<Action>& shrunk, const RunFailure& shrunkFailure);

// Actions written as Format gives them, separated by ";".
std::vector<Action> ParseSequence(const std::string& text);

} // namespace model
