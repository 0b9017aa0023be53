/*
 * Keeps programs, parameters and the screen number as records of one flash store, each written as
 * a batch of its own. The constructor loads the store and copies parameters and number into RAM,
 * from where they are served; their setters change that copy first, then the store. Programs go
 * straight to the store and are decoded at every Get.
 */
#include "firmware/Keeping.h"

#include "engine/Codes.h"

#include <cstring>

namespace keeping {

namespace {

// These share the store's keys, below 256, with the program numbers and must not meet one; the
// list ends at 221.
constexpr std::uint16_t kParametersKey = 240;
constexpr std::uint16_t kNumberKey = 241;
constexpr std::size_t kSize = 6;

bool Keep(engine::ProgramStore& store, std::uint16_t key, const std::uint8_t* data,
          std::size_t size) {
    // A batch the flash refuses leaves the kept state as it was.
    if (!store.Put(key, data, size)) {
        // Drops what the batch holds, so that the next one starts empty.
        store.Discard();
        return false;
    }
    return store.Commit();
}

// Written unless the store holds these bytes under `key` already.
void KeepChanged(engine::ProgramStore& store, std::uint16_t key, const std::uint8_t* data,
                 std::size_t size) {
    const std::uint8_t* kept = nullptr;
    std::size_t keptSize = 0;
    // Equal bytes are not written again, which spares the log a record.
    if (store.Get(key, kept, keptSize) && keptSize == size && std::memcmp(kept, data, size) == 0)
        return;
    Keep(store, key, data, size);
}

} // namespace

StoreState::StoreState(engine::ProgramStore& store) : store_(store) {
    store_.Load();
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (store_.Get(kNumberKey, data, size) && size == 1 && data[0] <= engine::kMaxScreen)
        number_ = data[0];
    // Without a record of the right size the defaults stay, such as width 160.
    if (!store_.Get(kParametersKey, data, size) || size != kSize)
        return;
    params_.value = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    params_.count = static_cast<std::uint16_t>(data[2] | data[3] << 8);
    params_.width = static_cast<std::uint16_t>(data[4] | data[5] << 8);
}

bool StoreState::Get(std::uint16_t number, engine::Program& out) const {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    return store_.Get(number, data, size) && engine::DecodeImage(data, size, out) && !out.IsEmpty();
}

bool StoreState::Put(std::uint16_t number, const engine::Program&, const std::uint8_t* image,
                     std::size_t size) {
    return Keep(store_, number, image, size);
}

void StoreState::SetParams(const engine::Parameters& params) {
    params_ = params;
    const std::uint16_t words[3] = {params.value, params.count, params.width};
    std::uint8_t now[kSize];
    for (int i = 0; i < 3; ++i) {
        // Low byte first, as the constructor reads it: width 160 is 160, 0 in the last two bytes.
        now[2 * i] = static_cast<std::uint8_t>(words[i]);
        now[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    // The screen plays on with the new parameters even when the flash refuses them.
    KeepChanged(store_, kParametersKey, now, kSize);
}

void StoreState::SetNumber(std::uint8_t number) {
    number_ = number;
    KeepChanged(store_, kNumberKey, &number, 1);
}

} // namespace keeping
