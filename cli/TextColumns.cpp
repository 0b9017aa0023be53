#include "cli/TextColumns.h"

#include <QList>

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace columns {
namespace {

// The wide characters of East Asian scripts, which terminals draw two columns wide: Hangul
// Jamo, the CJK blocks and punctuation, Hangul syllables, compatibility ideographs and forms,
// full-width forms, and the supplementary ideographic planes.
bool IsWide(uint c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int Width(const QString& text) {
    int width = 0;
    for (const uint c : text.toUcs4())
        width += IsWide(c) ? 2 : 1;
    return width;
}

QString Cut(const QString& text, int width) {
    QString cut;
    for (const uint c : text.toUcs4()) {
        width -= IsWide(c) ? 2 : 1;
        if (width < 0)
            break;
        const char32_t one = c;
        cut += QString::fromUcs4(&one, 1);
    }
    return cut;
}

TerminalSize Terminal() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return {80, 24};
    return {size.ws_col, size.ws_row};
}

QString Padded(const QString& text, int width) {
    return text + QString(std::max(0, width - Width(text)), QLatin1Char(' '));
}

} // namespace columns
