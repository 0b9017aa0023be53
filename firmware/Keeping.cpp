#include "firmware/Keeping.h"

#include <cstring>

namespace keeping {

namespace {

constexpr std::uint16_t kParametersKey = 240;
constexpr std::size_t kSize = 6;

void Encode(const engine::ScreenParameters& p, std::uint8_t* out) {
    const std::uint16_t words[3] = {p.value, p.count, p.width};
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(words[i]);
        out[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
}

} // namespace

void Restore(engine::ProgramStore& store, engine::ScreenCore& screen) {
    store.Load();
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!store.Get(kParametersKey, data, size) || size != kSize)
        return;
    engine::ScreenParameters p = screen.Parameters();
    p.value = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    p.count = static_cast<std::uint16_t>(data[2] | data[3] << 8);
    p.width = static_cast<std::uint16_t>(data[4] | data[5] << 8);
    screen.Restore(p);
}

void Keep(engine::ProgramStore& store, const engine::ScreenCore& screen) {
    std::uint8_t now[kSize];
    Encode(screen.Parameters(), now);
    const std::uint8_t* kept = nullptr;
    std::size_t size = 0;
    if (store.Get(kParametersKey, kept, size) && size == kSize &&
        std::memcmp(kept, now, kSize) == 0)
        return;
    // A batch the flash refuses leaves the kept state as it was; the screen plays on.
    if (store.Put(kParametersKey, now, kSize))
        store.Commit();
}

} // namespace keeping
