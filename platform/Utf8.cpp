/*
 * Decodes UTF-8 from the lead byte, which fixes the length and the range of the second byte, then
 * gathers six bits from each continuation byte. Next leaves failures to Invalid, which measures
 * how much to skip. IncompleteTail looks backwards from the end instead, and no state is kept
 * between calls.
 */
#include "platform/Utf8.h"

namespace utf8 {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Bytes that a sequence starting with `lead` announces.
std::size_t AnnouncedLength(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

Step Invalid(std::string_view rest) {
    const std::size_t n = AnnouncedLength(static_cast<unsigned char>(rest[0]));
    std::size_t i = 1;
    while (i < n && i < rest.size() && IsContinuation(static_cast<unsigned char>(rest[i])))
        ++i;
    return {0, i, false};
}

} // namespace

Step Next(std::string_view rest) {
    const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
    const unsigned char c = p[0];
    if (c < 0x80)
        return {c, 1, true};
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF; // allowed range of the second byte
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
        // Below A0 after E0 would be an overlong form; above 9F after ED, a surrogate.
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return Invalid(rest);
    }
    // The size test comes first, so p[1] is not read past the end.
    if (rest.size() < n || p[1] < lo || p[1] > hi)
        return Invalid(rest);
    for (std::size_t k = 1; k < n; ++k) {
        if (!IsContinuation(p[k]))
            return Invalid(rest);
        // E4 B8 AD: cp goes from 4 to 0x138 to 0x4E2D.
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    return {cp, n, true};
}

std::size_t IncompleteTail(std::string_view bytes) {
    for (std::size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - k]);
        if (IsContinuation(c))
            continue;
        // For a final E4 B8, k is 2 at E4, which announces 3: the result is 2.
        return AnnouncedLength(c) > k ? k : 0;
    }
    return 0;
}

} // namespace utf8
