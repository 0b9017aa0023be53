#pragma once

#include <cstddef>
#include <cstdint>

// The board's few peripherals: the clocks, the line on USART1 (PA9 TX, PA10 RX), the
// millisecond tick, the panel's port (PB0-PB8).
namespace board {

// 168 MHz from the internal oscillator through the PLL; APB2 (USART1) at 84 MHz.
void StartClocks();
// SysTick every millisecond; each tick also scans one of the panel's rows.
void StartTick();
std::uint32_t Millis();
// 9600 8N1, no flow control; received bytes go into a 256-byte buffer from the interrupt.
void StartLine();
// The next byte received, false when the buffer is empty.
bool ReadLine(std::uint8_t& byte);
void WriteLine(const std::uint8_t* data, std::size_t size);
void StartPanel();
// Sleeps until the next interrupt.
inline void Wait() {
    asm volatile("wfi");
}

} // namespace board
