#pragma once

#include "data/ProgramRecord.h"
#include "engine/Playback.h"
#include "sim/screen/ScreenState.h"

#include <cstdint>
#include <string>
#include <vector>

// What the bar shows at one moment.
struct BarView {
    enum class Kind { Blank, Text, Date, Time };
    Kind kind = Kind::Blank;
    int program = -1;   // program number (0-221, 223), -1 for an inserted or live program
    std::string source; // "power-on", "loop", "insert", "live", empty when blank
    std::vector<std::uint8_t> chars;   // the page: character bytes
    std::vector<std::uint8_t> colours; // and their colours
    int x = 0;                         // dot column of the page's first column (may be off the bar)
    int y = 0;                         // dot rows the page is moved down (negative: up)
    bool lit = true;                   // false while a flashing page is dark
};

// The screen's play-out (docs/protocol.md, "How the screen plays"), the engine's, over the
// simulator's state and records.
class Playback {
public:
    using Millis = engine::Millis;
    static constexpr Millis kForever = engine::kForever;

    void Reset(Millis now) { m_core.Reset(now); }
    void Insert(const ProgramRecord& record, int width, Millis now);
    void Live(const ProgramRecord& record, int width, Millis now);
    // Any other command the screen applied: a live program ends.
    void Command(Millis now) { m_core.Command(now); }

    // Moves the play-out on to `now` and tells what is on the bar then.
    BarView View(const ScreenState& state, Millis now);

    // The program on show and where it came from (for the log); -1 and "" when blank.
    int ShownProgram() const { return m_core.ShownProgram(); }
    const std::string& ShownSource() const;

    // The engine's play-out, which the engine's screen drives.
    engine::Playback& Core() { return m_core; }

private:
    engine::Playback m_core;
};

// The log's name of where a program on show came from.
const std::string& SourceName(engine::Source source);
