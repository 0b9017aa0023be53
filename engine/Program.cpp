#include "engine/Program.h"

#include <cstring>

namespace engine {

namespace {

// The colours of `length` cells from the colour bytes of an image in form `form`; false when
// those bytes are not exactly what the form needs.
bool ReadColours(std::uint8_t form, const std::uint8_t* colours, std::size_t size,
                 std::size_t length, Program& program) {
    switch (form) {
    case kColoursPacked:
        if (size != (length + 3) / 4)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            program.cells[i].colour =
                static_cast<std::uint8_t>((colours[i / 4] >> (2 * (i % 4))) & 3);
        return true;
    case kColoursPlain:
        if (size != length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            program.cells[i].colour = colours[i];
        return true;
    case kColoursRuns: {
        std::size_t cell = 0;
        for (std::size_t k = 0; k < size; ++k) {
            const std::size_t n = (colours[k] >> 2) + 1;
            if (cell + n > length)
                return false; // a run past the end of the text
            for (std::size_t i = 0; i < n; ++i)
                program.cells[cell + i].colour = colours[k] & 3;
            cell += n;
        }
        return cell == length;
    }
    default:
        return false;
    }
}

} // namespace

void Program::Clear() {
    std::memset(this, 0, sizeof *this);
}

std::uint16_t Program::TextLength() const {
    std::uint16_t n = 0;
    while (n < kCells && cells[n].ch != 0)
        ++n;
    return n;
}

bool DecodeImage(const std::uint8_t* image, std::size_t size, Program& out) {
    if (size < kImageFixedSize)
        return false;
    const std::size_t length = image[4] | (image[5] << 8);
    if (length > Program::kCells || size < kImageFixedSize + length)
        return false;
    out.Clear();
    out.mode = image[0];
    out.speed = image[1];
    out.delay = image[2];
    out.dateTime = image[3];
    const std::uint8_t* text = image + kImageFixedSize;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == 0)
            return false; // the text ends at its first zero byte
        out.cells[i].ch = text[i];
    }
    return ReadColours(image[6], text + length, size - kImageFixedSize - length, length, out);
}

} // namespace engine
