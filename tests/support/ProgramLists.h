#pragma once

#include "data/ProgramSlots.h"
#include "support/ProgramText.h"

#include <QString>

// The lists the sending tests send: programs "P0", "P1", ... in the first `count` program
// slots, the other program slots empty.
inline void PutPrograms(ProgramRecord (&records)[ProgramSlots::kSlots], int count) {
    for (int k = 0; k < ProgramSlots::kMaxPrograms; ++k) {
        records[k].Clear();
        if (k < count)
            PutText(records[k], QString("P%1").arg(k));
    }
}

// "ON" as the power-on program.
inline void PutPowerOnProgram(ProgramRecord (&records)[ProgramSlots::kSlots]) {
    records[ProgramSlots::kSlotPowerOn].Clear();
    PutText(records[ProgramSlots::kSlotPowerOn], "ON");
}

// The core's list of PutPrograms, the first line selected; with `powerOn` the power-on
// program is sent too.
inline void LoadPrograms(ProgramSlots& p, int count, bool powerOn = false) {
    PutPrograms(p.m_slots, count);
    if (powerOn)
        PutPowerOnProgram(p.m_slots);
    p.m_bPowerOn = powerOn ? 1 : 0;
    p.RebuildList(0);
}
