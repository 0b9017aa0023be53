#pragma once

#include "engine/Flash.h"

// The program store's two sectors. On the board: flash sectors 10 and 11 (128 KB each) through
// the flash controller. Where the controller is not there (QEMU's STM32 has none: its registers
// read as zeros, so the LOCK bit a real controller holds after reset is clear), two 40 KB
// sectors of SRAM that follow the same rules (as large as the 128 KB of SRAM leave room for
// beside the rest; the flash's 128 KB sectors would take twice the SRAM there is, and QEMU
// maps no CCM RAM): the store above them is the same code, and what it keeps lasts as long as
// the RAM does: through a reset, and through a restart of QEMU that loads the RAM it saved before
// (the monitor's pmemsave, then -device loader).
namespace storeflash {

engine::IFlash& Open();

} // namespace storeflash
