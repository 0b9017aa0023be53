/*
 * Converts program records to the compact image that is sent and back. Encode writes a fixed head,
 * the characters of the used cells and then their colours in one of three forms; Decode leaves the
 * parsing to the engine and copies its program into a record. Both directions deal only with the
 * text's length, so AsReceived gives the record as it looks after the trip.
 */
#include "comm/protocol/ProgramImage.h"

#include "data/ProgramRecord.h"

#include <cstddef>
#include <cstring>

namespace program_image {

// The longest image is the plain form, with one character byte and one colour byte for each cell.
static_assert(kMaxSize == kFixedSize + 2 * ProgramRecord::kCells);
// ToProgram and ToRecord copy raw bytes between the two types, so a change to one layout must be
// made in the other.
static_assert(sizeof(engine::Program) == sizeof(ProgramRecord) &&
                  offsetof(engine::Program, cells) == offsetof(ProgramRecord, m_cells) &&
                  engine::Program::kCells == ProgramRecord::kCells,
              "the engine's program and the record are one layout");

namespace {

// The run bytes of the first `length` cells' colours, all of them 0-3.
frame::Bytes Runs(const ProgramRecord& record, std::uint16_t length) {
    frame::Bytes runs;
    for (std::uint16_t i = 0; i < length;) {
        const std::uint8_t colour = record.GetCellColour(i);
        std::size_t n = 1;
        while (n < kLongestRun && i + n < length && record.GetCellColour(i + n) == colour)
            ++n;
        // The colour takes the low two bits and the run's length less one the upper six: five
        // cells of colour 2 give 4 << 2 | 2 = 18.
        runs.push_back(static_cast<std::uint8_t>((n - 1) << 2 | colour));
        i = static_cast<std::uint16_t>(i + n);
    }
    return runs;
}

// Four cells a byte, the first cell in the lowest two bits.
frame::Bytes Packed(const ProgramRecord& record, std::uint16_t length) {
    frame::Bytes packed;
    for (std::uint16_t i = 0; i < length; i += 4) {
        std::uint8_t byte = 0;
        // Colours 1, 2, 3, 0 give 1 + 8 + 48 + 0 = 57; a last group of fewer than four leaves its
        // upper bits zero.
        for (std::uint16_t k = 0; k < 4 && i + k < length; ++k)
            byte |= static_cast<std::uint8_t>(record.GetCellColour(i + k) << (2 * k));
        packed.push_back(byte);
    }
    return packed;
}

} // namespace

frame::Bytes Encode(const ProgramRecord& record) {
    const std::uint16_t length = record.TextLength();
    // A single colour above 3 fits neither short form and sends the whole text as plain.
    bool twoBits = true;
    for (std::uint16_t i = 0; i < length && twoBits; ++i)
        twoBits = record.GetCellColour(i) <= 3;

    frame::Bytes colours;
    std::uint8_t form = kPlain;
    if (twoBits) {
        frame::Bytes runs = Runs(record, length);
        frame::Bytes packed = Packed(record, length);
        // The shorter form wins and a tie goes to runs. Eight cells alternating between two
        // colours make 8 run bytes but 2 packed ones, so they are packed.
        form = runs.size() <= packed.size() ? kRuns : kPacked;
        colours = form == kRuns ? std::move(runs) : std::move(packed);
    } else {
        for (std::uint16_t i = 0; i < length; ++i)
            colours.push_back(record.GetCellColour(i));
    }

    // The length goes low byte first: 300 is sent as 44, 1.
    frame::Bytes out{record.GetEntryMode(),
                     record.GetSpeed(),
                     record.GetDelay(),
                     record.GetDateTimeFlag(),
                     static_cast<std::uint8_t>(length & 0xFF),
                     static_cast<std::uint8_t>(length >> 8),
                     form};
    for (std::uint16_t i = 0; i < length; ++i)
        out.push_back(record.GetCellChar(i));
    out.insert(out.end(), colours.begin(), colours.end());
    return out;
}

std::optional<ProgramRecord> Decode(const frame::Bytes& image) {
    engine::Program program;
    if (!engine::DecodeImage(image.data(), image.size(), program))
        return std::nullopt;
    return ToRecord(program);
}

engine::Program ToProgram(const ProgramRecord& record) {
    engine::Program program;
    std::memcpy(&program, &record, sizeof program);
    return program;
}

ProgramRecord ToRecord(const engine::Program& program) {
    ProgramRecord record;
    std::memcpy(&record, &program, sizeof record);
    return record;
}

ProgramRecord AsReceived(const ProgramRecord& record) {
    ProgramRecord copy = record;
    // Encode leaves out the cells behind the text, so whatever the record holds there is cleared.
    for (std::uint16_t i = record.TextLength(); i < ProgramRecord::kCells; ++i)
        copy.m_cells[i] = {0, 0};
    return copy;
}

} // namespace program_image
