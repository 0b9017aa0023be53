/*
 * Turns a program record into a byte image and back. The image is a fixed head, the text up to its
 * length, then the colours, either packed four to a byte or plain. Decode checks the head and the
 * exact size before it reads any cell, so both functions must agree on the layout.
 */
#include "comm/ProgramImage.h"

#include "data/ProgramRecord.h"

namespace program_image {

// The largest image is the plain form with every cell used: a character byte and a colour byte
// each.
static_assert(kMaxSize == kFixedSize + 2 * ProgramRecord::kCells);

frame::Bytes Encode(const ProgramRecord& record) {
    const std::uint16_t length = record.TextLength();
    bool packable = true;
    // Two bits hold 0 to 3, so a single higher colour makes the whole image plain.
    for (std::uint16_t i = 0; i < length && packable; ++i)
        packable = record.GetCellColour(i) <= 3;

    frame::Bytes out{record.GetEntryMode(),
                     record.GetSpeed(),
                     record.GetDelay(),
                     record.GetDateTimeFlag(),
                     static_cast<std::uint8_t>(length & 0xFF),
                     static_cast<std::uint8_t>(length >> 8),
                     packable ? kPacked : kPlain};
    for (std::uint16_t i = 0; i < length; ++i)
        out.push_back(record.GetCellChar(i));
    if (packable) {
        // Four cells a byte, the first cell in the lowest two bits.
        for (std::uint16_t i = 0; i < length; i += 4) {
            // Colours 1, 2, 3, 0 give 1 + 8 + 48 + 0 = 57. A short last group leaves its upper
            // bits zero.
            std::uint8_t byte = 0;
            for (std::uint16_t k = 0; k < 4 && i + k < length; ++k)
                byte |= static_cast<std::uint8_t>(record.GetCellColour(i + k) << (2 * k));
            out.push_back(byte);
        }
    } else {
        for (std::uint16_t i = 0; i < length; ++i)
            out.push_back(record.GetCellColour(i));
    }
    return out;
}

std::optional<ProgramRecord> Decode(const frame::Bytes& image) {
    if (image.size() < kFixedSize)
        return std::nullopt;
    const std::size_t length = image[4] | (image[5] << 8);
    const std::uint8_t form = image[6];
    if (length > ProgramRecord::kCells || (form != kPacked && form != kPlain))
        return std::nullopt;
    // Rounded up: 5 cells need 2 packed bytes.
    const std::size_t colourBytes = form == kPacked ? (length + 3) / 4 : length;
    // Missing or surplus bytes are refused, which also keeps the reads below inside the image.
    if (image.size() != kFixedSize + length + colourBytes)
        return std::nullopt;

    ProgramRecord record;
    record.Clear();
    record.SetEntryMode(image[0]);
    record.SetSpeed(image[1]);
    record.SetDelay(image[2]);
    record.SetDateTimeFlag(image[3]);
    const std::uint8_t* text = image.data() + kFixedSize;
    const std::uint8_t* colours = text + length;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == 0)
            return std::nullopt; // the text ends at its first zero byte
        record.m_cells[i].ch = text[i];
        record.m_cells[i].colour =
            form == kPacked ? static_cast<std::uint8_t>((colours[i / 4] >> (2 * (i % 4))) & 3)
                            : colours[i];
    }
    return record;
}

ProgramRecord AsReceived(const ProgramRecord& record) {
    ProgramRecord copy = record;
    // Encode leaves out the cells after the text, so whatever they held is zeroed here.
    for (std::uint16_t i = record.TextLength(); i < ProgramRecord::kCells; ++i)
        copy.m_cells[i] = {0, 0};
    return copy;
}

} // namespace program_image
