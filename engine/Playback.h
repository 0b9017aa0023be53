#pragma once

#include "engine/Program.h"
#include "engine/TextLayout.h"

#include <cstddef>
#include <cstdint>

// The screen's play-out (docs/protocol.md, "How the screen plays"): after a reset the
// power-on program once, then programs 0 to count - 1 in a loop; an inserted program once;
// a live program until the next command. Time is given by the caller in milliseconds.
namespace engine {

using Millis = std::int64_t;
inline constexpr Millis kForever = INT64_MAX / 4;
inline constexpr std::uint16_t kListSize = 222;
inline constexpr std::uint16_t kPowerOn = 223;

// The programs the screen keeps, as the play-out reads them.
class IPrograms {
public:
    // Program `number` (0-221, or kPowerOn); false when there is none or it is empty.
    virtual bool Get(std::uint16_t number, Program& out) const = 0;

protected:
    ~IPrograms() = default;
};

enum class Source : std::uint8_t { None, PowerOn, Loop, Insert, Live };

// What the bar shows at one moment.
struct View {
    enum class Kind : std::uint8_t { Blank, Text, Date, Time };
    Kind kind = Kind::Blank;
    int program = -1; // program number (0-221, 223), -1 for an inserted or live program
    Source source = Source::None;
    const Program* show = nullptr; // the program on show; its cells from..to are the page
    std::uint16_t from = 0, to = 0;
    int x = 0;       // dot column of the page's first column (may be off the bar)
    int y = 0;       // dot rows the page is moved down (negative: up)
    bool lit = true; // false while a flashing page is dark
};

// One phase of a show: an entry movement, a hold, a flash, the date or the time.
struct Phase {
    enum class Kind : std::uint8_t { ScrollLeft, Vertical, Hold, Flash, Date, Time };
    Kind kind = Kind::Hold;
    std::uint16_t from = 0, to = 0; // bytes of the page
    Millis duration = 0;            // 0: the phase is passed over
    Millis step = 0;                // per dot column or row, for movements
    int startX = 0;                 // ScrollLeft: from here to endX
    int endX = 0;
    int startY = 0; // Vertical: from here to 0
};

class Playback {
public:
    void Reset(Millis now);
    void Insert(const Program& program, int width, Millis now);
    void Live(const Program& program, int width, Millis now);
    // Any other command the screen applied: a live program ends.
    void Command(Millis now);

    // Moves the play-out on to `now` and tells what is on the bar then; the view points into
    // the play-out, valid until its next call.
    View Look(const IPrograms& programs, std::uint16_t count, int width, Millis now);

    // The program on show and where it came from; -1 and Source::None when blank.
    int ShownProgram() const { return show_.program; }
    Source ShownSource() const { return show_.source; }

private:
    enum class Mode : std::uint8_t { Loop, Insert, Live };
    // A show's phases are made one at a time from its program and pages when they are needed,
    // so that a program of many pages takes no table: two slots a page (its entry and its
    // hold; "左移" has one page, the whole text), then the date and the time.
    struct Show {
        int program = -1;
        Source source = Source::None;
        Program record = {};
        TextPage pages[kMaxPages] = {};
        std::size_t pageCount = 0;
        int width = 0;
        Millis start = 0;
        Millis length = 0;
        bool active = false;
        bool live = false;        // no date and time; the last phase of the text lasts
        std::size_t lastText = 0; // the slot of that phase
    };

    void Start(int program, Source source, int width, Millis now);
    std::size_t Slots() const { return 2 * show_.pageCount + 2; }
    // The phase in `slot` (below Slots()) of the show on the bar.
    Phase PhaseAt(std::size_t slot) const;
    // Picks what plays after the show that just ended (or when nothing plays).
    void Next(const IPrograms& programs, std::uint16_t count, int width, Millis now);

    Mode mode_ = Mode::Loop;
    bool powerOnPending_ = true;
    int loopNext_ = 0;
    Millis resumeAt_ = 0; // when nothing is on show: the time the next show starts, or -1
    Show show_;
};

} // namespace engine
