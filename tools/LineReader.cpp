#include "tools/LineReader.h"

#include "platform/Gbk.h"

#include <cstring>

namespace textconv {

std::size_t ReadLine(TextSource& source, LineBuffer& line) {
    std::memset(line, 0, sizeof line);
    std::size_t length = 0;
    bool trailNext = false; // the byte before was the first half of a character
    for (;;) {
        const int byte = source.Peek();
        if (byte < 0)
            return length;
        if (byte < 32) {
            source.Skip();
            if (length == 0)
                continue;
            return length;
        }
        const bool lead = !trailNext && gbk::IsLeadByte(static_cast<unsigned char>(byte));
        if (lead && length == kLineBytes - 1 && source.Peek(1) >= 32)
            return length; // the character begins the next line
        source.Skip();
        line[length++] = static_cast<char>(byte);
        trailNext = lead;
        if (length == kLineBytes)
            return length;
    }
}

} // namespace textconv
