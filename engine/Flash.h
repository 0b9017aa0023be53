#pragma once

#include <cstddef>
#include <cstdint>

// Two flash sectors as the program store sees them: read as memory, erased whole (every byte
// 0xFF), programmed a word (4 bytes, aligned) at a time over erased bytes only. The board's
// flash controller, a RAM sector pair under QEMU and the tests' model all take this form.
namespace engine {

class IFlash {
public:
    static constexpr std::size_t kWord = 4;

    virtual std::size_t SectorSize() const = 0;
    virtual const std::uint8_t* Sector(int sector) const = 0; // sector 0 or 1
    virtual bool Erase(int sector) = 0;
    // `offset` and `size` are multiples of kWord; false when the flash refused.
    virtual bool Program(int sector, std::size_t offset, const std::uint8_t* data,
                         std::size_t size) = 0;

protected:
    ~IFlash() = default;
};

} // namespace engine
