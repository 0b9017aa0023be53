// The bar screen's firmware: the line's bytes go to the engine and its answers back out.
#include "engine/ScreenCore.h"
#include "firmware/Board.h"

namespace {

engine::ScreenCore g_screen(0);

} // namespace

int main() {
    board::StartClocks();
    board::StartPanel();
    board::StartLine();
    board::StartTick();
    std::uint8_t reply[engine::ScreenCore::kMaxReply];
    for (;;) {
        std::uint8_t byte = 0;
        while (board::ReadLine(byte))
            g_screen.Push(byte, board::Millis());
        while (const std::size_t size = g_screen.NextReply(board::Millis(), reply))
            board::WriteLine(reply, size);
        board::Wait();
    }
}
