#pragma once

#include "engine/Flash.h"

// The program store's two sectors. On the board: flash sectors 10 and 11 (128 KB each) through
// the flash controller. Where the controller is not there (QEMU's STM32 has none: its registers
// read as zeros, so the LOCK bit a real controller holds after reset is clear), two 16 KB
// sectors of SRAM (QEMU maps no CCM RAM) that follow the same rules: the store above them is the
// same code, and what it keeps lasts until the power goes.
namespace storeflash {

engine::IFlash& Open();

} // namespace storeflash
