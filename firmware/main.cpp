// The bar screen's firmware: the line's bytes go to the engine and its answers back out.
#include "engine/ProgramStore.h"
#include "engine/ScreenCore.h"
#include "firmware/Board.h"
#include "firmware/Keeping.h"
#include "firmware/StoreFlash.h"

namespace {

engine::ScreenCore g_screen(0);
engine::ProgramStore* g_store = nullptr;

} // namespace

int main() {
    board::StartClocks();
    board::StartPanel();
    board::StartLine();
    board::StartTick();
    static engine::ProgramStore store(storeflash::Open());
    g_store = &store;
    keeping::Restore(store, g_screen);
    std::uint8_t reply[engine::ScreenCore::kMaxReply];
    for (;;) {
        std::uint8_t byte = 0;
        while (board::ReadLine(byte))
            g_screen.Push(byte, board::Millis());
        while (const std::size_t size = g_screen.NextReply(board::Millis(), reply)) {
            board::WriteLine(reply, size);
            keeping::Keep(*g_store, g_screen);
        }
        board::Wait();
    }
}
