// The vector table and the reset: copy the initialised data, clear the rest, run the static
// constructors, then main. Every interrupt the firmware does not use stops in a loop.
#include "firmware/Registers.h"

#include <cstdint>

extern "C" {
extern std::uint32_t _stack_top, _data_start, _data_end, _data_load, _bss_start, _bss_end;
extern void (*_init_array_start[])();
extern void (*_init_array_end[])();
int main();
void Reset_Handler();
void SysTick_Handler();
void USART1_IRQHandler();
}

namespace {

[[noreturn]] void Unexpected() {
    for (;;) {
    }
}

using Vector = void (*)();
// 16 system vectors and the STM32F405's 82 interrupts.
constexpr unsigned kVectors = 16 + 82;

struct VectorTable {
    Vector entries[kVectors];
};

constexpr VectorTable MakeTable() {
    VectorTable table{};
    for (Vector& v : table.entries)
        v = Unexpected;
    table.entries[0] = nullptr; // the stack's top, put in below
    table.entries[1] = Reset_Handler;
    table.entries[15] = SysTick_Handler;
    table.entries[16 + 37] = USART1_IRQHandler;
    return table;
}

} // namespace

// The first word is the initial stack pointer, which no function pointer can name: the table
// is laid out as words, with the stack's top from the linker.
struct RawTable {
    std::uint32_t* stack;
    Vector rest[kVectors - 1];
};

namespace {

constexpr RawTable MakeRaw() {
    const VectorTable table = MakeTable();
    RawTable raw{&_stack_top, {}};
    for (unsigned i = 1; i < kVectors; ++i)
        raw.rest[i - 1] = table.entries[i];
    return raw;
}

} // namespace

__attribute__((section(".isr_vector"), used)) const RawTable g_vectors = MakeRaw();

void Reset_Handler() {
    // The code is built for the FPU (hard float): it is enabled before any of it runs, or
    // the first floating-point or wide register move faults.
    reg::At(reg::SCB_CPACR) = reg::At(reg::SCB_CPACR) | reg::kFpuFullAccess;
    asm volatile("dsb; isb");
    std::uint32_t* from = &_data_load;
    for (std::uint32_t* to = &_data_start; to < &_data_end;)
        *to++ = *from++;
    for (std::uint32_t* to = &_bss_start; to < &_bss_end;)
        *to++ = 0;
    for (auto* init = _init_array_start; init < _init_array_end; ++init)
        (*init)();
    main();
    Unexpected();
}
