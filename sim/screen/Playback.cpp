/*
 * Wraps the engine's play-out for the simulator: records are converted to engine programs on the
 * way in, and the engine's view is copied into a BarView on the way out. View also moves the
 * play-out on, so ShownProgram and ShownSource describe the moment of the latest look.
 */
#include "sim/screen/Playback.h"

#include "comm/protocol/ProgramImage.h"

const std::string& SourceName(engine::Source source) {
    // Indexed by the enumeration's value, so the order must follow engine::Source. Being static,
    // the strings can be returned by reference.
    static const std::string names[] = {"", "power-on", "loop", "insert", "live"};
    return names[static_cast<int>(source)];
}

void Playback::Insert(const ProgramRecord& record, int width, Millis now) {
    m_core.Insert(program_image::ToProgram(record), width, now);
}

void Playback::Live(const ProgramRecord& record, int width, Millis now) {
    m_core.Live(program_image::ToProgram(record), width, now);
}

const std::string& Playback::ShownSource() const {
    return SourceName(m_core.ShownSource());
}

BarView Playback::View(const ScreenState& state, Millis now) {
    const engine::View shown = m_core.Look(StatePrograms(state), state.count, state.width, now);
    BarView view;
    view.kind = static_cast<BarView::Kind>(shown.kind);
    view.program = shown.program;
    view.source = SourceName(shown.source);
    view.x = shown.x;
    view.y = shown.y;
    view.lit = shown.lit;
    // Only a text view has cells to copy. The range excludes its end, and the copy starts at 0:
    // cells 20 to 36 become 16 bytes.
    if (shown.kind == engine::View::Kind::Text)
        for (std::size_t i = shown.from; i < shown.to; ++i) {
            view.chars.push_back(shown.show->cells[i].ch);
            view.colours.push_back(shown.show->cells[i].colour);
        }
    return view;
}
