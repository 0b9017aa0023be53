/*
 * Turns a text into the GBK bytes of one program, and those bytes into a record. ProgramTextBytes
 * looks at each character before it encodes, so that the message can name the first one refused.
 * ProgramOfText makes no such checks and takes the bytes as given.
 */
#include "tools/ProgramText.h"

#include "platform/Gbk.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/TextConvert.h"

#include <algorithm>
#include <cstring>

namespace textconv {

bool ProgramTextBytes(const QString& text, std::string& gbk, QString& error) {
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7F)
            error = QString::asprintf(str::kSenderControlChar, unsigned(c));
        else if (!gbk::CanEncode(c))
            error = QString::asprintf(str::kSenderNoGbk, qUtf8Printable(QString::fromUcs4(&c, 1)),
                                      unsigned(c));
        // The outcome hangs on `error` alone, so it must come in empty: words left in it from
        // before would refuse the first good character.
        if (!error.isEmpty())
            return false;
    }
    gbk = gbk::Encode(text);
    if (gbk.empty())
        error = Text(str::kSenderNoText);
    else if (gbk.size() > kMaxTextBytes)
        error = QString::asprintf(str::kSenderTextTooLong, int(gbk.size()));
    return error.isEmpty();
}

ProgramRecord ProgramOfText(const std::string& gbk, const ConvertSettings& settings) {
    // Zero-padded, and always ending in a zero however long the bytes given.
    char cells[ProgramRecord::kCells] = {};
    std::memcpy(cells, gbk.data(), std::min(gbk.size(), kMaxTextBytes));
    ProgramRecord record{};
    MakeProgram(record, settings, cells);
    return record;
}

} // namespace textconv
