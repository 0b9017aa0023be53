/*
 * Runs action sequences in fresh sessions and turns a failing one into a short report. RunActions
 * turns an exception into a RunFailure, and Shrink calls it again and again to judge shorter
 * candidates. Describe writes the shrunk sequence with ";" between actions and ParseSequence
 * splits on the same sign, so the two must change together.
 */
#include "model/Runner.h"

#include <QElapsedTimer>

#include <sstream>

namespace model {

std::optional<RunFailure> RunActions(const std::vector<Action>& actions, Coverage& coverage) {
    std::optional<Session> session;
    // Stays -1 while the session is being built, so a failure there is told apart from one at
    // action 0. Shrink then resizes to -1 + 1 = 0 actions.
    int index = -1;
    std::optional<RunFailure> failure;
    try {
        session.emplace();
        for (index = 0; index < static_cast<int>(actions.size()); ++index)
            session->Step(actions[static_cast<std::size_t>(index)]);
    } catch (const std::exception& e) {
        failure = RunFailure{index, e.what()};
    }
    // A failing run still adds the coverage it reached; there is none only when the constructor
    // threw.
    if (session)
        coverage.Add(session->coverage);
    return failure;
}

std::vector<Action> Shrink(std::vector<Action> failing, double seconds) {
    QElapsedTimer clock;
    clock.start();
    Coverage ignored;
    auto fails = [&](const std::vector<Action>& candidate) -> std::optional<RunFailure> {
        return RunActions(candidate, ignored);
    };
    // With fewer than two actions the half is 0, and the sequence comes back unchanged.
    std::size_t chunk = failing.size() / 2;
    while (chunk >= 1 && clock.elapsed() < seconds * 1000) {
        bool removed = false;
        // After a removal `at` stays, because the next actions have slid into its place; it moves
        // on only when the chunk proved necessary.
        for (std::size_t at = 0; at < failing.size() && clock.elapsed() < seconds * 1000;) {
            std::vector<Action> candidate = failing;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(at),
                            candidate.begin() +
                                static_cast<std::ptrdiff_t>(std::min(at + chunk, candidate.size())));
            if (const auto f = fails(candidate)) {
                // Whatever follows the failing action is not needed either.
                candidate.resize(static_cast<std::size_t>(f->index) + 1);
                failing = candidate;
                removed = true;
            } else {
                at += chunk;
            }
        }
        // The size is halved only after a pass that removed nothing. At 1 this gives 0 and ends
        // the search.
        if (!removed)
            chunk /= 2;
    }
    return failing;
}

std::string Describe(std::uint32_t seed, const RunFailure& failure,
                     const std::vector<Action>& shrunk, const RunFailure& shrunkFailure) {
    std::ostringstream out;
    out << "seed " << seed << ": action " << failure.index << " failed: " << failure.message
        << "\nshrunk to " << shrunk.size() << " actions, failing at action "
        << shrunkFailure.index << ": " << shrunkFailure.message << "\n";
    std::string replay;
    for (std::size_t i = 0; i < shrunk.size(); ++i) {
        out << "  " << i << ": " << Format(shrunk[i]) << "\n";
        replay += (i ? ";" : "") + Format(shrunk[i]);
    }
    out << "replay: MODEL_REPLAY='" << replay << "'\n";
    return out.str();
}

std::vector<Action> ParseSequence(const std::string& text) {
    std::vector<Action> actions;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        Action a{};
        if (Parse(item, a))
            actions.push_back(a);
    }
    return actions;
}

} // namespace model
