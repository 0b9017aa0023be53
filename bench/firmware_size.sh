#!/bin/sh
# The firmware's flash and RAM use as a row of the benchmarks' tables, from its sections.
set -eu
arm-none-eabi-size -A "$1" | awk '
    $1 == ".isr_vector" || $1 == ".text" || $1 == ".init_array" || $1 == ".ARM.exidx" { flash += $2 }
    $1 == ".data" { flash += $2; ram += $2 }
    $1 == ".bss" || $1 == ".noinit" || $1 == "._stack" { ram += $2 }
    END {
        print "| what | measured | baseline | goal | |"
        print "|---|---|---|---|---|"
        printf "| flash | %d bytes | 786432 bytes (sectors 0-9) | fits | %s |\n", flash, flash <= 786432 ? "met" : "**not met**"
        printf "| RAM | %d bytes | 131072 bytes (SRAM) | fits | %s |\n", ram, ram <= 131072 ? "met" : "**not met**"
    }'
