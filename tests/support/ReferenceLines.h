#pragma once

#include "platform/Gbk.h"

#include <QBuffer>
#include <QByteArray>

#include <string>
#include <vector>

// The line rules applied the slow way, one byte at a time with the length taken before
// each line and the position before each byte, the way a plain file would be read. The
// buffered reader is held to it.
struct ReferenceResult {
    std::vector<std::string> lines;
    qint64 consumed; // bytes of the text used up to the end of the last line
};

// How far a reader through a buffer of `chunk` bytes may have read the text: the line rules
// look one byte past a 509-byte line (does a character at byte 510 go on?), and that byte
// may start a new buffer.
inline qint64 FurthestRead(const ReferenceResult& result, std::size_t chunk) {
    return result.consumed + 1 + static_cast<qint64>(chunk);
}

inline ReferenceResult ReferenceLines(const QByteArray& gbkText, std::size_t maxLines = 222) {
    QBuffer file;
    file.setData(gbkText);
    file.open(QIODevice::ReadOnly);
    ReferenceResult result;
    while (result.lines.size() < maxLines && file.pos() < file.size()) {
        std::string line;
        const qint64 length = file.size();
        char c;
        while (file.pos() < length && file.getChar(&c)) {
            if (static_cast<unsigned char>(c) < 32) {
                if (line.empty())
                    continue;
                break;
            }
            line += c;
            if (line.size() < 510)
                continue;
            // A double-byte character at the cut goes whole to the next line.
            char next;
            if (file.pos() < length && file.getChar(&next)) {
                file.seek(file.pos() - 1);
                if (static_cast<unsigned char>(next) >= 32) {
                    const std::size_t cut = gbk::SafeCut(line + next, 510);
                    file.seek(file.pos() - static_cast<qint64>(line.size() - cut));
                    line.resize(cut);
                }
            }
            break;
        }
        if (!line.empty())
            result.lines.push_back(line);
    }
    result.consumed = file.pos();
    return result;
}
