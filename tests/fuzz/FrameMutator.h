#pragma once

// The mutator of the frame fuzzers; include it in one file of a target. A mutation seldom
// keeps a frame's checks sound, so that most inputs would stop at the CRC: after the usual
// mutation, three times in four, every frame start in the input gets its checks made right
// again, so that what lies behind them is reached too.
#include "comm/protocol/Frame.h"

#include <cstddef>
#include <cstdint>

// libFuzzer's own mutation; absent (and not called) when a harness replays in the ordinary build.
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                                              std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 4 == 0)
        return size;
    // From the end, so that a frame's CRC covers the repairs of the frames inside it.
    for (std::size_t i = size; i-- > 0;) {
        if (i + frame::kHeaderSize > size)
            continue;
        std::uint8_t* h = data + i;
        if (h[0] != frame::kSync1 || h[1] != frame::kSync2)
            continue;
        h[2] &= static_cast<std::uint8_t>(~0x40);
        h[6] = frame::Crc8(h + 2, 4);
        const std::size_t total = frame::WireSize(h[5]);
        if (i + total <= size) {
            const std::uint16_t crc = frame::Crc16(h + 2, total - 4);
            h[total - 2] = static_cast<std::uint8_t>(crc >> 8);
            h[total - 1] = static_cast<std::uint8_t>(crc & 0xFF);
        }
    }
    return size;
}
