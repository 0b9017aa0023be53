#pragma once

#include <cstdint>

// The line's receive buffer: 256 bytes, filled by the interrupt, emptied by the main loop.
// A byte that comes while it is full is lost (an overrun); those after it are kept as usual.
namespace engine {

class RxBuffer {
public:
    static constexpr std::uint32_t kSize = 256;

    void Push(std::uint8_t byte) {
        if (head_ - tail_ == kSize)
            return;
        bytes_[head_ % kSize] = byte;
        head_ = head_ + 1;
    }

    bool Pop(std::uint8_t& byte) {
        if (head_ == tail_)
            return false;
        byte = bytes_[tail_ % kSize];
        tail_ = tail_ + 1;
        return true;
    }

private:
    std::uint8_t bytes_[kSize] = {};
    volatile std::uint32_t head_ = 0; // written by the interrupt only
    volatile std::uint32_t tail_ = 0; // written by the main loop only
};

} // namespace engine
