#include "comm/protocol/ProgramImage.h"

#include "data/ProgramRecord.h"

namespace program_image {

static_assert(kMaxSize == kFixedSize + 2 * ProgramRecord::kCells);

namespace {

// The run bytes of the first `length` cells' colours, all of them 0-3.
frame::Bytes Runs(const ProgramRecord& record, std::uint16_t length) {
    frame::Bytes runs;
    for (std::uint16_t i = 0; i < length;) {
        const std::uint8_t colour = record.GetCellColour(i);
        std::size_t n = 1;
        while (n < kLongestRun && i + n < length && record.GetCellColour(i + n) == colour)
            ++n;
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
        for (std::uint16_t k = 0; k < 4 && i + k < length; ++k)
            byte |= static_cast<std::uint8_t>(record.GetCellColour(i + k) << (2 * k));
        packed.push_back(byte);
    }
    return packed;
}

// The colours of `length` cells from the colour bytes of an image in form `form`; false when
// those bytes are not exactly what the form needs.
bool ReadColours(std::uint8_t form, const std::uint8_t* colours, std::size_t size,
                 std::size_t length, ProgramRecord& record) {
    switch (form) {
    case kPacked:
        if (size != (length + 3) / 4)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            record.m_cells[i].colour =
                static_cast<std::uint8_t>((colours[i / 4] >> (2 * (i % 4))) & 3);
        return true;
    case kPlain:
        if (size != length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            record.m_cells[i].colour = colours[i];
        return true;
    case kRuns: {
        std::size_t cell = 0;
        for (std::size_t k = 0; k < size; ++k) {
            const std::size_t n = (colours[k] >> 2) + 1;
            if (cell + n > length)
                return false; // a run past the end of the text
            for (std::size_t i = 0; i < n; ++i)
                record.m_cells[cell + i].colour = colours[k] & 3;
            cell += n;
        }
        return cell == length;
    }
    default:
        return false;
    }
}

} // namespace

frame::Bytes Encode(const ProgramRecord& record) {
    const std::uint16_t length = record.TextLength();
    bool twoBits = true;
    for (std::uint16_t i = 0; i < length && twoBits; ++i)
        twoBits = record.GetCellColour(i) <= 3;

    frame::Bytes colours;
    std::uint8_t form = kPlain;
    if (twoBits) {
        frame::Bytes runs = Runs(record, length);
        frame::Bytes packed = Packed(record, length);
        form = runs.size() <= packed.size() ? kRuns : kPacked;
        colours = form == kRuns ? std::move(runs) : std::move(packed);
    } else {
        for (std::uint16_t i = 0; i < length; ++i)
            colours.push_back(record.GetCellColour(i));
    }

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
    if (image.size() < kFixedSize)
        return std::nullopt;
    const std::size_t length = image[4] | (image[5] << 8);
    if (length > ProgramRecord::kCells || image.size() < kFixedSize + length)
        return std::nullopt;

    ProgramRecord record;
    record.Clear();
    record.SetEntryMode(image[0]);
    record.SetSpeed(image[1]);
    record.SetDelay(image[2]);
    record.SetDateTimeFlag(image[3]);
    const std::uint8_t* text = image.data() + kFixedSize;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == 0)
            return std::nullopt; // the text ends at its first zero byte
        record.m_cells[i].ch = text[i];
    }
    if (!ReadColours(image[6], text + length, image.size() - kFixedSize - length, length, record))
        return std::nullopt;
    return record;
}

ProgramRecord AsReceived(const ProgramRecord& record) {
    ProgramRecord copy = record;
    for (std::uint16_t i = record.TextLength(); i < ProgramRecord::kCells; ++i)
        copy.m_cells[i] = {0, 0};
    return copy;
}

} // namespace program_image
