#include "firmware/StoreFlash.h"

#include "firmware/Registers.h"

#include <cstring>

using reg::At;

namespace storeflash {

namespace {

constexpr std::uint32_t kSectorBase[2] = {0x080C0000, 0x080E0000};
constexpr unsigned kSectorNumber[2] = {10, 11};
constexpr std::size_t kFlashSector = 128 * 1024;
constexpr std::size_t kRamSector = 40 * 1024;
constexpr std::uint32_t kPsize32 = 2u << 8;

bool Idle() {
    while (At(reg::FLASH_SR) & reg::kFlashBusy) {
    }
    const bool sound = (At(reg::FLASH_SR) & reg::kFlashErrors) == 0;
    At(reg::FLASH_SR) = reg::kFlashErrors; // cleared by writing ones
    return sound;
}

// RM0090 3.6: unlocked once with the two keys, sector erase with SER, word programming with PG
// at a 32-bit parallelism (2.7-3.6 V).
class ControllerFlash final : public engine::IFlash {
public:
    void Unlock() {
        At(reg::FLASH_KEYR) = 0x45670123;
        At(reg::FLASH_KEYR) = 0xCDEF89AB;
    }
    std::size_t SectorSize() const override { return kFlashSector; }
    const std::uint8_t* Sector(int sector) const override {
        return reinterpret_cast<const std::uint8_t*>(kSectorBase[sector]);
    }
    bool Erase(int sector) override {
        Idle();
        At(reg::FLASH_CR) = kPsize32 | kSectorNumber[sector] << 3 | 1u << 1;
        At(reg::FLASH_CR) = At(reg::FLASH_CR) | 1u << 16;
        const bool sound = Idle();
        At(reg::FLASH_CR) = 0;
        return sound;
    }
    bool Program(int sector, std::size_t offset, const std::uint8_t* data,
                 std::size_t size) override {
        bool sound = Idle();
        At(reg::FLASH_CR) = kPsize32 | 1u << 0;
        for (std::size_t i = 0; i < size && sound; i += kWord) {
            std::uint32_t word;
            std::memcpy(&word, data + i, kWord);
            At(kSectorBase[sector] + offset + i) = word;
            sound = Idle() && At(kSectorBase[sector] + offset + i) == word;
        }
        At(reg::FLASH_CR) = 0;
        return sound;
    }
};

// Where the start clears nothing: a reset with the RAM powered, or QEMU started again with a
// copy of the RAM it saved, finds the store as it was. The mark tells such a store from RAM
// that has just come up.
struct RamSectors {
    std::uint32_t mark;
    std::uint8_t memory[2][kRamSector];
};
constexpr std::uint32_t kKeptMark = 0x4B455054;
__attribute__((section(".noinit"))) RamSectors g_sectors;

class RamFlash final : public engine::IFlash {
public:
    RamFlash() {
        if (g_sectors.mark == kKeptMark)
            return;
        std::memset(g_sectors.memory, 0xFF, sizeof g_sectors.memory);
        g_sectors.mark = kKeptMark;
    }
    std::size_t SectorSize() const override { return kRamSector; }
    const std::uint8_t* Sector(int sector) const override { return g_sectors.memory[sector]; }
    bool Erase(int sector) override {
        std::memset(g_sectors.memory[sector], 0xFF, kRamSector);
        return true;
    }
    bool Program(int sector, std::size_t offset, const std::uint8_t* data,
                 std::size_t size) override {
        // As flash: only erased bytes take a value.
        std::uint8_t* to = g_sectors.memory[sector] + offset;
        for (std::size_t i = 0; i < size; ++i)
            if (to[i] != 0xFF)
                return false;
        std::memcpy(to, data, size);
        return true;
    }
};

ControllerFlash g_controller;
RamFlash g_ram;

} // namespace

engine::IFlash& Open() {
    if (At(reg::FLASH_CR) & reg::kFlashLock) {
        g_controller.Unlock();
        return g_controller;
    }
    return g_ram;
}

} // namespace storeflash
