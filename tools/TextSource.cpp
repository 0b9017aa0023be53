#include "tools/TextSource.h"

#include "platform/Gbk.h"

#include <QIODevice>

#include <algorithm>
#include <string_view>

namespace textconv {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Length of the UTF-8 sequence at the end of `bytes` that still waits for continuation
// bytes, 0 if none.
std::size_t IncompleteTail(std::string_view bytes) {
    for (std::size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        auto c = static_cast<unsigned char>(bytes[bytes.size() - k]);
        if ((c & 0xC0) == 0x80)
            continue;
        std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > k ? k : 0;
    }
    return 0;
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF). Stops at
// the first fault, so that a GBK file is told apart at its first Chinese character instead
// of after decoding the whole chunk.
bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t n = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) <= n || p[1] < lo || p[1] > hi)
            return false;
        for (std::size_t k = 2; k <= n; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += n + 1;
    }
    return true;
}

} // namespace

TextSource::TextSource(QIODevice& file, std::size_t chunkSize)
    : m_file(file), m_chunkSize(std::max<std::size_t>(chunkSize, 4)),
      m_chunk(std::make_unique_for_overwrite<char[]>(m_chunkSize)) {}

int TextSource::PeekSlow(std::size_t ahead) {
    while (m_pos + ahead >= m_bytes.size()) {
        if (m_end)
            return -1;
        m_bytes.erase(0, m_pos);
        m_pos = 0;
        if (!ReadChunk())
            m_end = true;
    }
    return static_cast<unsigned char>(m_bytes[m_pos + ahead]);
}

bool TextSource::ReadChunk() {
    const qint64 got = m_file.read(m_chunk.get(), static_cast<qint64>(m_chunkSize));
    if (got < 0)
        m_failed = true;
    const bool last = got <= 0;
    std::string_view chunk(m_chunk.get(), last ? 0 : static_cast<std::size_t>(got));
    if (!m_started) {
        m_started = true;
        DecideEncoding(chunk);
    }
    if (!m_utf8) {
        m_bytes += chunk;
        return !last;
    }
    std::string utf8 = m_carry;
    utf8 += chunk;
    const std::size_t tail = last ? 0 : IncompleteTail(utf8);
    m_carry = utf8.substr(utf8.size() - tail);
    utf8.resize(utf8.size() - tail);
    m_bytes += gbk::EncodeUtf8(utf8, '?');
    return !last;
}

void TextSource::DecideEncoding(std::string_view& chunk) {
    const std::string_view first = chunk;
    if (first.starts_with(kBom)) {
        m_utf8 = true;
        chunk.remove_prefix(kBom.size());
        return;
    }
    const bool multiByte = std::any_of(first.begin(), first.end(), [](char c) { return c & 0x80; });
    // A chunk shorter than asked for is the whole file: nothing may be cut at its end.
    const bool whole = chunk.size() < m_chunkSize;
    const std::size_t tail = whole ? 0 : IncompleteTail(first);
    m_utf8 = multiByte && IsValidUtf8(first.substr(0, first.size() - tail));
}

} // namespace textconv
