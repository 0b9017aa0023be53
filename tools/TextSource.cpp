/*
 * Hands out a text as GBK bytes, whether it comes as UTF-8 or GBK, and settles which it is while
 * reading. PeekSlow refills the buffer through ReadChunk, which passes GBK on as it is and
 * converts UTF-8. While the encoding is undecided, TakeUndecided converts as if it were UTF-8 and
 * notes where the first signs for or against stand. Once the caller has taken what it needs,
 * RestartAsGbk judges by those signs, and when it returns true the caller must read again from the
 * start. Positions count converted bytes from the start of the text: m_dropped plus an index into
 * m_bytes.
 */
#include "tools/TextSource.h"

#include "platform/Gbk.h"
#include "platform/Utf8.h"

#include <QIODevice>

#include <algorithm>
#include <string_view>

namespace textconv {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

} // namespace

// The place where the device stands now is kept, as a restart goes back there and not to 0. A
// chunk of at least 4 bytes has room for the whole byte order mark, which is looked for in the
// first chunk only.
TextSource::TextSource(QIODevice& file, std::size_t chunkSize, Encoding encoding)
    : m_file(file), m_start(file.pos()), m_chunkSize(std::max<std::size_t>(chunkSize, 4)),
      m_chunk(std::make_unique_for_overwrite<char[]>(m_chunkSize)),
      m_reading(encoding == Encoding::Utf8  ? Reading::Utf8
                : encoding == Encoding::Gbk ? Reading::Gbk
                                            : Reading::Undecided) {}

int TextSource::PeekSlow(std::size_t ahead) {
    // A loop, as a chunk may add nothing, for instance when it holds only the beginning of a
    // character. The last call may still add carried bytes, so the size is tested again before the
    // end is reported.
    while (m_pos + ahead >= m_bytes.size()) {
        if (m_end)
            return -1;
        m_bytes.erase(0, m_pos);
        // Moves along with the erase, so that m_dropped + m_pos stays the count of bytes taken.
        m_dropped += m_pos;
        m_pos = 0;
        if (!ReadChunk())
            m_end = true;
    }
    // Without the cast a byte such as 0xFF could come out as -1, the sign for the end.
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
        // The mark settles the encoding and is not part of the text. If the caller has asked for
        // GBK, its bytes stay in.
        if (chunk.starts_with(kBom) && m_reading != Reading::Gbk) {
            m_reading = Reading::Utf8;
            chunk.remove_prefix(kBom.size());
        }
    }
    if (m_reading == Reading::Gbk) {
        m_bytes += chunk;
        return !last;
    }
    std::string joined; // a sequence cut by the last chunk's end, with the rest of it
    std::string_view utf8 = chunk;
    if (!m_carry.empty()) {
        joined = m_carry + std::string(chunk);
        utf8 = joined;
    }
    // A character cut by the chunk's end waits in m_carry: of E4 B8 AD with the cut after B8, two
    // bytes wait for the third. At the end of the file nothing more will come, so the rest is
    // converted as it stands.
    const std::size_t tail = last ? 0 : utf8::IncompleteTail(utf8);
    m_carry = std::string(utf8.substr(utf8.size() - tail));
    utf8.remove_suffix(tail);
    if (m_reading == Reading::Utf8) {
        AppendUtf8(utf8);
    } else {
        TakeUndecided(utf8);
        if (m_reading == Reading::Gbk) {
            // TakeUndecided has just put the raw bytes in the buffer, so the tail has to follow
            // them raw; the GBK branch above never looks at m_carry.
            m_bytes += m_carry;
            m_carry.clear();
        }
    }
    return !last;
}

void TextSource::TakeUndecided(std::string_view utf8) {
    std::size_t run = 0; // start of the bytes not yet converted
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        const utf8::Step step = utf8::Next(utf8.substr(i));
        // Bytes that are not UTF-8 right after pure ASCII settle it for GBK without a restart,
        // since what was handed out before reads the same in both. `run` is still 0 here, so
        // adding all of `utf8` repeats nothing.
        if (!step.valid && m_first.aboveAscii == kNone) {
            m_bytes += utf8; // all of it ASCII up to here: the bytes as they are
            m_reading = Reading::Gbk;
            return;
        }
        // Only the first place of each kind is kept. A character below 0x800 that has a GBK form
        // is no sign either way.
        std::size_t* kind = !step.valid                       ? &m_first.invalid
                            : step.codePoint >= 0x800         ? &m_first.wide
                            : !gbk::CanEncode(step.codePoint) ? &m_first.withoutGbk
                                                              : nullptr;
        // What comes before is converted first, because only then does the buffer's size give this
        // character's place: in "ab中" the two letters go in and `at` is 2.
        if (m_first.aboveAscii == kNone || (kind && *kind == kNone)) {
            AppendUtf8(utf8.substr(run, i - run));
            run = i;
            const std::size_t at = m_dropped + m_bytes.size();
            if (m_first.aboveAscii == kNone)
                m_first.aboveAscii = at;
            if (kind && *kind == kNone)
                *kind = at;
        }
        i += step.length;
    }
    AppendUtf8(utf8.substr(run));
}

void TextSource::AppendUtf8(std::string_view utf8) {
    const std::size_t before = m_bytes.size();
    m_bytes += gbk::EncodeUtf8(utf8, '?');
    const auto count = [](auto first, auto last, char c) {
        return static_cast<std::size_t>(std::count(first, last, c));
    };
    // Rarely any: only then are the characters walked to find where each stands in.
    if (count(m_bytes.begin() + static_cast<std::ptrdiff_t>(before), m_bytes.end(), '?') !=
        count(utf8.begin(), utf8.end(), '?')) {
        std::size_t at = m_dropped + before;
        std::size_t lineEnds = m_lineEnds;
        for (std::size_t i = 0; i < utf8.size();) {
            const utf8::Step step = utf8::Next(utf8.substr(i));
            if (!step.valid || !gbk::CanEncode(step.codePoint)) {
                m_replaced.push_back({at, static_cast<int>(lineEnds) + 1});
                ++at;
            } else {
                at += gbk::EncodeUtf8(utf8.substr(i, step.length)).size();
            }
            lineEnds += utf8[i] == '\n' ? 1 : 0;
            i += step.length;
        }
    }
    // Added last, as the walk above starts from the count before this piece.
    m_lineEnds += count(utf8.begin(), utf8.end(), '\n');
}

std::vector<int> TextSource::ReplacedLines() const {
    std::vector<int> lines;
    for (const Replaced& r : m_replaced)
        if (r.at < m_dropped + m_pos && (lines.empty() || lines.back() != r.line))
            lines.push_back(r.line);
    return lines;
}

bool TextSource::RestartAsGbk() {
    if (m_reading != Reading::Undecided)
        return false;
    // Signs in bytes read ahead but not taken do not count, so the verdict does not hang on text
    // the caller never used.
    const std::size_t used = m_dropped + m_pos;
    auto isUsed = [used](std::size_t first) { return first < used; };
    if (!isUsed(m_first.aboveAscii)) {
        m_reading = Reading::Gbk; // ASCII only: the same bytes either way
        return false;
    }
    // UTF-8 needs every used sequence to be valid. Even then, a character without a GBK form
    // speaks for GBK unless one from 0x800 up was used too.
    if (!isUsed(m_first.invalid) && (isUsed(m_first.wide) || !isUsed(m_first.withoutGbk))) {
        m_reading = Reading::Utf8;
        return false;
    }
    m_reading = Reading::Gbk;
    if (m_failed || !m_file.seek(m_start)) {
        m_failed = true;
        return false;
    }
    m_bytes.clear();
    m_pos = m_dropped = 0;
    m_replaced.clear();
    m_lineEnds = 0;
    m_carry.clear();
    m_end = false;
    return true;
}

} // namespace textconv
