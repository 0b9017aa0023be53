// The firmware's receive buffer: 256 bytes; a byte that comes while it is full is lost and
// those after it are kept, as on a screen whose controller falls behind.
#include "engine/RxBuffer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RxBuffer, AByteThatFindsItFullIsLostAndTheNextAreKept) {
    engine::RxBuffer rx;
    for (int i = 0; i < 300; ++i)
        rx.Push(static_cast<std::uint8_t>(i));
    std::uint8_t byte = 0;
    ASSERT_TRUE(rx.Pop(byte));
    EXPECT_EQ(byte, 0);
    rx.Push(0xEE); // room for one again
    std::vector<std::uint8_t> read;
    while (rx.Pop(byte))
        read.push_back(byte);
    ASSERT_EQ(read.size(), engine::RxBuffer::kSize);
    EXPECT_EQ(read.front(), 1);
    EXPECT_EQ(read[254], 255);
    EXPECT_EQ(read.back(), 0xEE);
    EXPECT_FALSE(rx.Pop(byte));
}
