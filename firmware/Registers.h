#pragma once

#include <cstdint>

// The addresses of the few registers the firmware uses, from the STM32F405 reference manual
// (RM0090) and the Cortex-M4 generic user guide.
namespace reg {

// A register by its address.
inline volatile std::uint32_t& At(std::uint32_t address) {
    return *reinterpret_cast<volatile std::uint32_t*>(address);
}

// Reset and clock control.
inline constexpr std::uint32_t kRcc = 0x40023800;
inline constexpr std::uint32_t RCC_CR = kRcc + 0x00;
inline constexpr std::uint32_t RCC_PLLCFGR = kRcc + 0x04;
inline constexpr std::uint32_t RCC_CFGR = kRcc + 0x08;
inline constexpr std::uint32_t RCC_AHB1ENR = kRcc + 0x30;
inline constexpr std::uint32_t RCC_APB1ENR = kRcc + 0x40;
inline constexpr std::uint32_t RCC_APB2ENR = kRcc + 0x44;

// Flash interface: wait states and caches; erasing and programming.
inline constexpr std::uint32_t FLASH_ACR = 0x40023C00;
inline constexpr std::uint32_t FLASH_KEYR = 0x40023C04;
inline constexpr std::uint32_t FLASH_SR = 0x40023C0C;
inline constexpr std::uint32_t FLASH_CR = 0x40023C10;
inline constexpr std::uint32_t kFlashBusy = 1u << 16;
inline constexpr std::uint32_t kFlashErrors = 0xF0; // WRPERR, PGAERR, PGPERR, PGSERR
inline constexpr std::uint32_t kFlashLock = 1u << 31;

// GPIO ports A (the line) and B (the panel).
inline constexpr std::uint32_t kGpioA = 0x40020000;
inline constexpr std::uint32_t kGpioB = 0x40020400;
inline constexpr std::uint32_t GpioModer(std::uint32_t port) {
    return port + 0x00;
}
inline constexpr std::uint32_t GpioSpeed(std::uint32_t port) {
    return port + 0x08;
}
inline constexpr std::uint32_t GpioBsrr(std::uint32_t port) {
    return port + 0x18;
}
inline constexpr std::uint32_t GpioAfrl(std::uint32_t port) {
    return port + 0x20;
}
inline constexpr std::uint32_t GpioAfrh(std::uint32_t port) {
    return port + 0x24;
}

// USART1 on APB2.
inline constexpr std::uint32_t kUsart1 = 0x40011000;
inline constexpr std::uint32_t USART1_SR = kUsart1 + 0x00;
inline constexpr std::uint32_t USART1_DR = kUsart1 + 0x04;
inline constexpr std::uint32_t USART1_BRR = kUsart1 + 0x08;
inline constexpr std::uint32_t USART1_CR1 = kUsart1 + 0x0C;
inline constexpr std::uint32_t kUsartRxne = 1u << 5;
inline constexpr std::uint32_t kUsartTxe = 1u << 7;
inline constexpr std::uint32_t kUsartOre = 1u << 3;
inline constexpr unsigned kUsart1Irq = 37;
// USART2 on APB1: the test hook's line.
inline constexpr std::uint32_t kUsart2 = 0x40004400;
inline constexpr std::uint32_t USART2_SR = kUsart2 + 0x00;
inline constexpr std::uint32_t USART2_DR = kUsart2 + 0x04;
inline constexpr std::uint32_t USART2_BRR = kUsart2 + 0x08;
inline constexpr std::uint32_t USART2_CR1 = kUsart2 + 0x0C;

// SysTick and the NVIC.
// PM0214 4.6.1: the coprocessor access control register; CP10 and CP11 are the FPU.
inline constexpr std::uint32_t SCB_CPACR = 0xE000ED88;
inline constexpr std::uint32_t kFpuFullAccess = 0xFu << 20;
inline constexpr std::uint32_t SYST_CSR = 0xE000E010;
inline constexpr std::uint32_t SYST_RVR = 0xE000E014;
inline constexpr std::uint32_t SYST_CVR = 0xE000E018;
inline constexpr std::uint32_t NvicIser(unsigned irq) {
    return 0xE000E100 + 4 * (irq / 32);
}

} // namespace reg
