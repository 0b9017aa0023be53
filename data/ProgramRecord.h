#pragma once

#include <cstdint>
#include <type_traits>

// One program: four attribute bytes, then 510 cells of a colour byte and a character byte.
// The same 1024-byte image is kept in memory, in the data file and towards the control,
// so the layout is a file and wire format. Construction does no work: owners clear or
// load a record before it is read.
struct ProgramRecord {
    static constexpr std::uint16_t kCells = 510;

    struct Cell {
        std::uint8_t colour;
        std::uint8_t ch;
    };

    std::uint8_t m_byMode;
    std::uint8_t m_bySpeed;
    std::uint8_t m_byDelay;
    std::uint8_t m_byDateTime;
    Cell m_cells[kCells];

    void Clear();
    std::uint16_t TextLength() const;
    char* GetText(char* buffer) const;
    void SetText(const char* source);

    std::uint8_t GetCellChar(std::uint16_t cell) const { return m_cells[cell].ch; }
    std::uint8_t GetCellColour(std::uint16_t cell) const { return m_cells[cell].colour; }
    void SetCellColour(std::uint16_t cell, std::uint8_t colour) { m_cells[cell].colour = colour; }
    void FillColour(std::uint8_t colour);

    std::uint8_t GetEntryMode() const { return m_byMode; }
    void SetEntryMode(std::uint8_t mode) { m_byMode = mode; }
    std::uint8_t GetSpeed() const { return m_bySpeed; }
    void SetSpeed(std::uint8_t speed) { m_bySpeed = speed; }
    std::uint8_t GetDelay() const { return m_byDelay; }
    void SetDelay(std::uint8_t delay) { m_byDelay = delay; }
    std::uint8_t GetDateTimeFlag() const { return m_byDateTime; }
    void SetDateTimeFlag(std::uint8_t flag) { m_byDateTime = flag; }

    bool IsEmpty() const { return m_cells[0].ch == 0; }
};

static_assert(sizeof(ProgramRecord) == 1024, "a record is a 1024-byte file and wire image");
static_assert(std::is_trivially_copyable_v<ProgramRecord>);
static_assert(std::is_trivially_default_constructible_v<ProgramRecord>);
static_assert(std::is_standard_layout_v<ProgramRecord>);
