#include "firmware/Board.h"

#include "engine/PanelStream.h"
#include "engine/RxBuffer.h"
#include "firmware/Panel.h"
#include "firmware/Registers.h"

using reg::At;

namespace board {

namespace {

constexpr std::uint32_t kCoreHz = 168000000;
constexpr std::uint32_t kApb2Hz = 84000000;
constexpr std::uint32_t kBaud = 9600;

volatile std::uint32_t g_millis = 0;
engine::RxBuffer g_rx;

} // namespace

void StartClocks() {
    // Five wait states for 168 MHz at 3.3 V, with prefetch and both caches.
    At(reg::FLASH_ACR) = 5u | 1u << 8 | 1u << 9 | 1u << 10;
    // HSI (16 MHz) / 16 * 336 / 2 = 168 MHz; Q = 7 keeps the 48 MHz domain in range.
    At(reg::RCC_PLLCFGR) = 16u | 336u << 6 | 0u << 16 | 7u << 24;
    // AHB / 1, APB1 / 4, APB2 / 2.
    At(reg::RCC_CFGR) = 5u << 10 | 4u << 13;
    At(reg::RCC_CR) |= 1u << 24;
    // An emulator without the clock controller never says the PLL is ready; its core already
    // runs at 168 MHz, so the wait is bounded and the switch is left out there.
    for (int i = 0; i < 100000; ++i)
        if (At(reg::RCC_CR) & 1u << 25) {
            At(reg::RCC_CFGR) |= 2u;
            break;
        }
    // GPIOA, GPIOB; USART1.
    At(reg::RCC_AHB1ENR) |= 1u << 0 | 1u << 1;
    At(reg::RCC_APB2ENR) |= 1u << 4;
}

void StartTick() {
    At(reg::SYST_RVR) = kCoreHz / 1000 - 1;
    At(reg::SYST_CVR) = 0;
    At(reg::SYST_CSR) = 1u << 0 | 1u << 1 | 1u << 2; // on, interrupt, core clock
}

std::uint32_t Millis() {
    return g_millis;
}

void StartLine() {
    // PA9 and PA10 in alternate function 7.
    At(reg::GpioModer(reg::kGpioA)) |= 2u << 18 | 2u << 20;
    At(reg::GpioAfrh(reg::kGpioA)) |= 7u << 4 | 7u << 8;
    // USARTDIV 84 MHz / (16 * 9600) = 546.875: mantissa 546, fraction 14/16, which is the
    // clock over the baud rate rounded.
    At(reg::USART1_BRR) = (kApb2Hz + kBaud / 2) / kBaud;
    // On, transmitter, receiver, receive interrupt; 8 bits, no parity, 1 stop bit by reset.
    At(reg::USART1_CR1) = 1u << 13 | 1u << 3 | 1u << 2 | 1u << 5;
    At(reg::NvicIser(reg::kUsart1Irq)) = 1u << (reg::kUsart1Irq % 32);
}

bool ReadLine(std::uint8_t& byte) {
    return g_rx.Pop(byte);
}

void WriteLine(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        while (!(At(reg::USART1_SR) & reg::kUsartTxe)) {
        }
        At(reg::USART1_DR) = data[i];
    }
}

void StartPanel() {
    // PB0-PB8 as fast outputs, dark first.
    At(reg::GpioBsrr(reg::kGpioB)) = engine::kPinDark;
    for (unsigned pin = 0; pin < 9; ++pin) {
        At(reg::GpioModer(reg::kGpioB)) |= 1u << (2 * pin);
        At(reg::GpioSpeed(reg::kGpioB)) |= 3u << (2 * pin);
    }
}

} // namespace board

extern "C" void SysTick_Handler() {
    board::g_millis = board::g_millis + 1;
    panel::ScanNextRow();
}

extern "C" void USART1_IRQHandler() {
    // Reading SR then DR clears both the received flag and an overrun.
    const std::uint32_t status = At(reg::USART1_SR);
    if (status & (reg::kUsartRxne | reg::kUsartOre))
        board::g_rx.Push(static_cast<std::uint8_t>(At(reg::USART1_DR)));
}
