#pragma once

#include "data/ProgramRecord.h"

#include <QString>

#include <cstddef>
#include <string>

namespace textconv {

// The most bytes of text the editor stores in a program.
inline constexpr std::size_t kMaxTextBytes = 509;

// The GBK bytes the screen is sent for the text of one program. A character without a GBK
// form, a control character or a byte that was no UTF-8 is refused by name, an empty text and
// one longer than the editor stores (509 bytes) refused, never cut: false, `error` in the
// system's words.
bool ProgramTextBytes(const QString& text, std::string& gbk, QString& error);

struct ConvertSettings;

// One program of those bytes, made as the conversion makes one: what live and insert-play send.
ProgramRecord ProgramOfText(const std::string& gbk, const ConvertSettings& settings);

} // namespace textconv
