/*
 * Loads a data file into the program list in two stages: both ReadList overloads hand their reader
 * to TakeInto, which fills temporary storage and copies it over only on success.
 */
#include "data/ListFile.h"

#include "data/ProgramSlots.h"

#include <algorithm>
#include <memory>

namespace qsd {
namespace {

template <typename ReadInto>
Result TakeInto(Header& header, ProgramSlots& programs, ReadInto read) {
    auto list = std::make_unique<ProgramRecord[]>(kMaxPrograms);
    ProgramRecord powerOn{};
    Header fromFile{};
    const Result result = read(fromFile, list.get(), powerOn);
    if (result != Result::Ok)
        return result;
    header = fromFile;
    programs.m_bPowerOn = static_cast<int>(header.powerOn);
    // With the flag at 0 the power-on slot keeps its former contents; m_bPowerOn tells whether it
    // counts.
    if (header.powerOn != 0)
        programs.m_slots[ProgramSlots::kSlotPowerOn] = powerOn;
    std::copy_n(list.get(), kMaxPrograms, programs.m_slots);
    programs.m_bModified = 0;
    // Must follow the copy, because the rows are counted from the slots' texts.
    programs.RebuildList(0);
    return Result::Ok;
}

} // namespace

Result ReadList(const char* path, Header& header, ProgramSlots& programs) {
    return TakeInto(header, programs, [&](Header& h, ProgramRecord* list, ProgramRecord& powerOn) {
        return ReadFile(path, h, list, powerOn);
    });
}

Result ReadList(QIODevice& in, Header& header, ProgramSlots& programs) {
    return TakeInto(header, programs, [&](Header& h, ProgramRecord* list, ProgramRecord& powerOn) {
        return Read(in, h, list, powerOn);
    });
}

} // namespace qsd
