/*
 * Works out what the bar shows from the time a show started and the durations of its phases, with
 * no timer of its own. Start lays out the program already put in show_.record and sums its phases.
 * Look steps past shows that have ended, has Next pick the one that follows, then walks the slots
 * to the phase that holds the moment. loopNext_ and resumeAt_ carry over where and when the loop
 * goes on after an interruption.
 */
#include "engine/Playback.h"

namespace engine {

namespace {

constexpr Millis kDateTimeShow = 2000;
constexpr Millis kFlashHalf = 500;
constexpr Millis kMinFlash = 3000;
constexpr Millis kMinDirect = 1000;
constexpr Millis kStillPage = 3000; // pages before the last of a still program
constexpr int kRows = 16;

template <typename T> T Max(T a, T b) {
    return a < b ? b : a;
}
template <typename T> T Min(T a, T b) {
    return a < b ? a : b;
}

} // namespace

// Slot 2p is the entry of page p and 2p + 1 its hold; the date and the time follow. With three
// pages slot 5 is the last hold, 6 the date and 7 the time.
Phase Playback::PhaseAt(std::size_t slot) const {
    const Program& program = show_.record;
    const std::size_t textSlots = 2 * show_.pageCount;
    if (slot >= textSlots) {
        // An empty text plays nothing, not even the date and time.
        const bool shown =
            textSlots > 0 && program.dateTime != 0 && program.delay < 250 && !show_.live;
        const Phase::Kind kind = slot == textSlots ? Phase::Kind::Date : Phase::Kind::Time;
        return {kind, 0, 0, shown ? kDateTimeShow : 0, 0, 0, 0, 0};
    }
    // Speed 0 gives 100 ms a dot and 9 gives 10 ms. Greater speeds count as 9, so a movement's
    // step is never 0 and Look can divide by it.
    const Millis step = (10 - Min<int>(program.speed, 9)) * 10;
    // From 250 on, the delay means a hold without end; below that it counts tenths of a second, so
    // 30 holds for 3000 ms.
    const bool still = program.delay >= 250;
    const Millis hold = still ? kForever : program.delay * Millis{100};
    const std::size_t page = slot / 2;
    const bool entry = slot % 2 == 0;
    const TextPage text = show_.pages[page];
    Phase phase;
    if (program.mode == 0) { // 左移: one continuous movement
        const int textWidth = static_cast<int>(text.end) * 8;
        // A text that fits stops at column 0, a longer one when its end reaches the right edge: 40
        // bytes are 320 dots, so on a bar of 128 they go from x = 128 to -192 in 320 steps.
        const int endX = textWidth <= show_.width ? 0 : show_.width - textWidth;
        phase = entry ? Phase{Phase::Kind::ScrollLeft,
                              0,
                              text.end,
                              (show_.width - endX) * step,
                              step,
                              show_.width,
                              endX,
                              0}
                      : Phase{Phase::Kind::Hold, 0, text.end, hold, 0, endX, endX, 0};
    } else {
        // Only the last page of a still program may hold for ever, or the pages after it would
        // never come.
        const Millis pageHold = still && page + 1 < show_.pageCount ? kStillPage : hold;
        switch (program.mode) {
        case 1: // 下移: comes down from above the bar
        case 2: // 上移: comes up from below
            phase = entry ? Phase{Phase::Kind::Vertical,
                                  text.first,
                                  text.end,
                                  kRows * step,
                                  step,
                                  0,
                                  0,
                                  program.mode == 1 ? -kRows : kRows}
                          : Phase{Phase::Kind::Hold, text.first, text.end, pageHold, 0, 0, 0, 0};
            break;
        case 4: // 闪烁
            // The minimum keeps a page with delay 0 from being passed over; 3000 ms are three lit
            // and three dark halves.
            phase = {
                Phase::Kind::Flash, text.first, text.end, Max(pageHold, kMinFlash), 0, 0, 0, 0};
            break;
        default: // 直接显示, and any entry mode the screen does not know
            phase = {
                Phase::Kind::Hold, text.first, text.end, Max(pageHold, kMinDirect), 0, 0, 0, 0};
            break;
        }
        // Both slots of such a page were given the same phase above, so without this it would last
        // twice as long.
        if (entry && program.mode != 1 && program.mode != 2)
            phase.duration = 0; // shown at once: no entry
    }
    if (show_.live && slot == show_.lastText)
        phase.duration = kForever;
    return phase;
}

void Playback::Start(int program, Source source, int width, Millis now) {
    show_.program = program;
    show_.source = source;
    show_.width = width;
    show_.live = false;
    const std::uint16_t length = show_.record.TextLength();
    if (length == 0) {
        show_.pageCount = 0;
    } else if (show_.record.mode == 0) {
        show_.pages[0] = {0, length};
        show_.pageCount = 1;
    } else {
        std::uint8_t chars[Program::kCells];
        for (std::uint16_t i = 0; i < length; ++i)
            chars[i] = show_.record.cells[i].ch;
        show_.pageCount = LayOutPages(chars, length, width, show_.pages);
    }
    show_.start = now;
    show_.length = 0;
    // The sum is capped at each slot. As kForever is a quarter of the largest value, adding one
    // more endless phase cannot overflow.
    for (std::size_t slot = 0; slot < Slots(); ++slot)
        show_.length = Min(kForever, show_.length + PhaseAt(slot).duration);
    show_.active = true;
    resumeAt_ = -1;
}

void Playback::Reset(Millis now) {
    mode_ = Mode::Loop;
    powerOnPending_ = true;
    loopNext_ = 0;
    show_.active = false;
    resumeAt_ = now;
}

void Playback::Insert(const Program& program, int width, Millis now) {
    // Only a show from the loop gives a number to return to: an inserted or live one has -1 and
    // the power-on program 223, and then loopNext_ stays as it was.
    if (mode_ == Mode::Loop && show_.active && show_.source == Source::Loop)
        loopNext_ = show_.program; // the interrupted program plays again afterwards
    mode_ = Mode::Insert;
    show_.record = program;
    Start(-1, Source::Insert, width, now);
}

void Playback::Live(const Program& program, int width, Millis now) {
    if (mode_ == Mode::Loop && show_.active && show_.source == Source::Loop)
        loopNext_ = show_.program;
    mode_ = Mode::Live;
    show_.record = program;
    Start(-1, Source::Live, width, now);
    // The program stays until the next command: no date and time, the last phase lasts.
    show_.lastText = 0;
    // live is still false here, so PhaseAt gives the plain durations. With delay 0 a vertical
    // movement's hold is 0 long, and its entry becomes the phase that lasts.
    for (std::size_t slot = 0; slot < 2 * show_.pageCount; ++slot)
        if (PhaseAt(slot).duration > 0)
            show_.lastText = slot;
    show_.live = true;
    show_.length = kForever;
}

void Playback::Command(Millis now) {
    if (mode_ != Mode::Live)
        return;
    mode_ = Mode::Loop;
    show_.active = false;
    resumeAt_ = now;
}

void Playback::Next(const IPrograms& programs, std::uint16_t count, int width, Millis now) {
    show_.active = false;
    mode_ = Mode::Loop;
    if (powerOnPending_) {
        // Cleared before the program is looked for, so it gets one chance a reset, found or not. A
        // program inserted before the first look leaves the flag set, and the power-on program
        // follows it.
        powerOnPending_ = false;
        if (programs.Get(kPowerOn, show_.record)) {
            Start(kPowerOn, Source::PowerOn, width, now);
            return;
        }
    }
    const int n = Min<int>(count, kListSize);
    // Asks for each number once, starting at loopNext_: with n = 5 and loopNext_ = 3 the order is
    // 3, 4, 0, 1, 2. The remainder also brings loopNext_ back into range after the count has
    // shrunk, and with n = 0 it is never taken.
    for (int k = 0; k < n; ++k) {
        const int at = (loopNext_ + k) % n;
        if (programs.Get(static_cast<std::uint16_t>(at), show_.record)) {
            loopNext_ = (at + 1) % n;
            Start(at, Source::Loop, width, now);
            return;
        }
    }
    show_.program = -1;
    show_.source = Source::None;
}

View Playback::Look(const IPrograms& programs, std::uint16_t count, int width, Millis now) {
    if (show_.active && show_.width != width)
        Start(show_.program, show_.source, width, now);
    // Shows that ended since the last look are followed by the next one, on time.
    while (show_.active && now - show_.start >= show_.length) {
        // The next show starts where the last one ended, not at the look: a look 50 ms late finds
        // it 50 ms in.
        const Millis end = show_.start + show_.length;
        Next(programs, count, width, end);
        if (show_.active && show_.length == 0)
            break; // nothing playable: avoid a loop over empty shows
    }
    if (!show_.active) {
        // The start is the time of the reset or command, even when the look comes later; Min keeps
        // it from lying ahead of now.
        Next(programs, count, width, resumeAt_ >= 0 ? Min(resumeAt_, now) : now);
        resumeAt_ = -1;
    }

    View view;
    if (!show_.active)
        return view;
    view.program = show_.program;
    view.source = show_.source;
    Millis t = now - show_.start;
    for (std::size_t slot = 0; slot < Slots(); ++slot) {
        const Phase p = PhaseAt(slot);
        // t is what is left after the phases passed: with an entry of 1600 ms and a hold of 3000
        // ms, 2000 ms into the show is 400 ms into the hold. A phase of duration 0 is passed over
        // here too.
        if (t >= p.duration) {
            t -= p.duration;
            continue;
        }
        switch (p.kind) {
        case Phase::Kind::Date:
            view.kind = View::Kind::Date;
            return view;
        case Phase::Kind::Time:
            view.kind = View::Kind::Time;
            return view;
        case Phase::Kind::ScrollLeft:
            view.x = Max(p.endX, p.startX - static_cast<int>(t / p.step));
            break;
        case Phase::Kind::Vertical: {
            // Capped at 16 rows because a live program's entry can last for ever; the page then
            // rests at y = 0, whichever side it came from.
            const int moved = static_cast<int>(Min<Millis>(t / p.step, kRows));
            view.y = p.startY < 0 ? p.startY + moved : p.startY - moved;
            break;
        }
        case Phase::Kind::Hold:
            view.x = p.startX;
            break;
        case Phase::Kind::Flash:
            view.lit = (t / kFlashHalf) % 2 == 0;
            break;
        }
        view.kind = View::Kind::Text;
        view.show = &show_.record;
        view.from = p.from;
        view.to = p.to;
        return view;
    }
    return view;
}

} // namespace engine
