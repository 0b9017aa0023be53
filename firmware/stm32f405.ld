/* STM32F405: 1 MB of flash at 0x08000000, 128 KB of SRAM at 0x20000000 (SRAM1 and SRAM2);
   the 64 KB of CCM RAM at 0x10000000 are left unused (QEMU's machine does not map them).
   The last two 128 KB sectors of the flash (10 and 11) are the program store's and stay out
   of the image. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 768K
    STORE (r)  : ORIGIN = 0x080C0000, LENGTH = 256K
    RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 128K
}

ENTRY(Reset_Handler)
_stack_top = ORIGIN(RAM) + LENGTH(RAM);
_store_start = ORIGIN(STORE);

SECTIONS
{
    .isr_vector : { KEEP(*(.isr_vector)) } > FLASH
    .text : {
        /* The glyphs stay for the bar's drawing, whoever reaches them. */
        KEEP(*(.glyphs))
        *(.text*)
        *(.rodata*)
        . = ALIGN(4);
    } > FLASH
    .ARM.exidx : { *(.ARM.exidx*) } > FLASH
    .init_array : {
        _init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        _init_array_end = .;
    } > FLASH
    .data : {
        _data_start = .;
        *(.data*)
        . = ALIGN(4);
        _data_end = .;
    } > RAM AT > FLASH
    _data_load = LOADADDR(.data);
    .bss (NOLOAD) : {
        _bss_start = .;
        *(.bss*)
        *(COMMON)
        . = ALIGN(4);
        _bss_end = .;
    } > RAM
    /* Left as it is at a reset: the RAM store under QEMU. */
    .noinit (NOLOAD) : { *(.noinit*) } > RAM
    /* Room the stack must keep below its top. */
    ._stack (NOLOAD) : { . = ALIGN(8); . = . + 8K; } > RAM
}
