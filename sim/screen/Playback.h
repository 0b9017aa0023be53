#pragma once

#include "data/ProgramRecord.h"
#include "sim/screen/ScreenState.h"

#include <cstdint>
#include <limits>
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

// The screen's play-out (docs/protocol.md, "How the screen plays"): after a reset the
// power-on program once, then programs 0 to count - 1 in a loop; an inserted program once;
// a live program until the next command. Time is given by the caller in milliseconds.
class Playback {
public:
    using Millis = std::int64_t;
    static constexpr Millis kForever = std::numeric_limits<Millis>::max() / 4;

    void Reset(Millis now);
    void Insert(const ProgramRecord& record, int width, Millis now);
    void Live(const ProgramRecord& record, int width, Millis now);
    // Any other command the screen applied: a live program ends.
    void Command(Millis now);

    // Moves the play-out on to `now` and tells what is on the bar then.
    BarView View(const ScreenState& state, Millis now);

    // The program on show and where it came from (for the log); -1 and "" when blank.
    int ShownProgram() const { return m_show.program; }
    const std::string& ShownSource() const { return m_show.source; }

    // One phase of a show: an entry movement, a hold, a flash, the date or the time.
    struct Phase {
        enum class Kind { ScrollLeft, Vertical, Hold, Flash, Date, Time };
        Kind kind = Kind::Hold;
        std::size_t from = 0, to = 0; // bytes of the page
        Millis duration = 0;
        Millis step = 0; // per dot column or row, for movements
        int startX = 0;  // ScrollLeft: from here to endX
        int endX = 0;
        int startY = 0; // Vertical: from here to 0
    };
    // The phases in which `record` plays on a bar `width` dots wide.
    static std::vector<Phase> PhasesOf(const ProgramRecord& record, int width);

private:
    enum class Mode { Loop, Insert, Live };
    struct Show {
        int program = -1;
        std::string source;
        ProgramRecord record;
        std::vector<Phase> phases;
        int width = 0;
        Millis start = 0;
        Millis length = 0;
        bool active = false;
    };

    void Start(int program, const std::string& source, const ProgramRecord& record, int width,
               Millis now);
    // Picks what plays after the show that just ended (or when nothing plays).
    void Next(const ScreenState& state, Millis now);

    Mode m_mode = Mode::Loop;
    bool m_powerOnPending = true;
    int m_loopNext = 0;
    Millis m_resumeAt = 0; // when nothing is on show: the time the next show starts, or -1
    Show m_show;
};
