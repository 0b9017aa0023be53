/*
 * Moves text and colours in and out of a record's fixed cells.
 */
#include "data/ProgramRecord.h"

#include <cstring>

void ProgramRecord::Clear() {
    std::memset(this, 0, sizeof(*this));
}

std::uint16_t ProgramRecord::TextLength() const {
    std::uint16_t count = 0;
    // A text filling every cell has no zero, so the bound ends the count at 510.
    while (count < kCells && m_cells[count].ch != 0)
        ++count;
    return count;
}

char* ProgramRecord::GetText(char* buffer) const {
    for (std::uint16_t i = 0; i < kCells; ++i)
        buffer[i] = static_cast<char>(m_cells[i].ch);
    return buffer;
}

// Reads 510 bytes from the source, even past a zero.
void ProgramRecord::SetText(const char* source) {
    for (std::uint16_t i = 0; i < kCells; ++i)
        m_cells[i].ch = static_cast<std::uint8_t>(source[i]);
}

void ProgramRecord::FillColour(std::uint8_t colour) {
    for (Cell& cell : m_cells)
        cell.colour = colour;
}
