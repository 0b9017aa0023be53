// The bar screen's firmware: the line's bytes go to the engine and its answers back out; the
// play-out is drawn into the panel's frame buffer as it moves on, the date and time from the
// screen's own clock.
#include "engine/Draw.h"
#include "engine/LineScreen.h"
#include "engine/ProgramStore.h"
#include "firmware/Board.h"
#include "firmware/Keeping.h"
#include "firmware/Panel.h"
#include "firmware/Probe.h"
#include "firmware/StoreFlash.h"

namespace {

// The bar is drawn again this often: a dot column of the fastest movement each time.
constexpr std::uint32_t kDrawMs = 10;

} // namespace

int main() {
    board::StartClocks();
    board::StartPanel();
    board::StartLine();
    board::StartTick();
    probe::Start();
    static engine::ProgramStore store(storeflash::Open());
    static keeping::StoreState state(store);
    static engine::LineScreen screen(state.Number(), state);
    static engine::FrameBuffer back;
    static const engine::TableGlyphs glyphs(engine::kGlyphs);
    std::uint8_t reply[engine::LineScreen::kMaxReply];
    std::uint32_t drawn = board::Millis() - kDrawMs;
    for (;;) {
        std::uint8_t byte = 0;
        while (board::ReadLine(byte))
            screen.Push(byte, board::Millis());
        while (const std::size_t size = screen.NextReply(board::Millis(), reply))
            board::WriteLine(reply, size);
        const std::uint32_t now = board::Millis();
        if (now - drawn >= kDrawMs) {
            drawn = now;
            const engine::View view = screen.Look(now);
            back.SetWidth(state.Params().width);
            engine::DrawView(glyphs, view, back.Width(), screen.ClockAt(now), back);
            panel::Frame() = back;
        }
        const probe::Request asked = probe::Next();
        if (asked.kind == probe::Request::Kind::Frame)
            probe::SendFrame(back, drawn, screen.TakenAt());
        if (asked.kind == probe::Request::Kind::Number) {
            if (asked.number <= engine::kMaxScreen) {
                state.SetNumber(asked.number);
                screen.SetNumber(asked.number);
            }
            probe::SendNumber(screen.Number());
        }
        board::Wait();
    }
}
