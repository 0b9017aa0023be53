#pragma once

#include <cstddef>
#include <cstdint>

// The frames' two checks, shared by the host's frames and the screen's receiver.
namespace engine {

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR).
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0xFFFF);
// CRC-8/SMBUS (polynomial 0x07, initial 0), the header check.
std::uint8_t Crc8(const std::uint8_t* data, std::size_t size);

} // namespace engine
