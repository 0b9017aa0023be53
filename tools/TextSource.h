#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace textconv {

// The bytes of a text file as GBK, read through a buffer of `chunkSize` bytes, so that the
// file is read no further than the buffer in front of the byte last looked at.
//
// A UTF-8 file is converted to GBK on the way, a character without a GBK form (and any
// invalid sequence) becoming "?". A file that starts with the UTF-8 byte-order mark (which is
// dropped) is UTF-8. Any other is decided on the bytes the conversion uses, however far they
// reach: they are UTF-8 when they are valid UTF-8 and hold a character from U+0800 up (as
// Chinese text always does) or only characters that have a GBK form; otherwise they are GBK
// bytes, kept as they are. (Valid UTF-8 without a character from U+0800 up always reads as
// GBK: its two-byte sequences are GBK characters.) Until that is settled the bytes are read
// as UTF-8, and RestartAsGbk tells whether to read them again.
class TextSource {
public:
    static constexpr std::size_t kDefaultChunk = 64 * 1024;
    // How the bytes are taken: decided as above, or as the caller says (Gbk takes every
    // byte as it is, a byte-order mark too).
    enum class Encoding { Auto, Utf8, Gbk };

    explicit TextSource(QIODevice& file, std::size_t chunkSize = kDefaultChunk,
                        Encoding encoding = Encoding::Auto);

    // The byte `ahead` places after the next one (0 or 1), or -1 past the end.
    int Peek(std::size_t ahead = 0) {
        if (m_pos + ahead < m_bytes.size())
            return static_cast<unsigned char>(m_bytes[m_pos + ahead]);
        return PeekSlow(ahead);
    }
    void Skip() { ++m_pos; }
    bool AtEnd() { return Peek() < 0; }

    // Called once the reader has taken every byte it uses: settles the encoding on those
    // bytes. True when they were read as UTF-8 but are GBK: the source then starts again at
    // the beginning of the file, as GBK bytes.
    bool RestartAsGbk();

    // A read error ended the file early.
    bool Failed() const { return m_failed; }
    // The text lines (from 1) that a character without a GBK form (or an invalid sequence)
    // was replaced by "?" in, among the bytes taken so far; none once read as GBK.
    std::vector<int> ReplacedLines() const;
    bool IsUtf8() const { return m_reading == Reading::Utf8; }

private:
    enum class Reading { Undecided, Utf8, Gbk };
    static constexpr std::size_t kNone = std::string::npos;

    int PeekSlow(std::size_t ahead);
    // Reads the next chunk into `m_bytes`; false at the end of the file or on an error.
    bool ReadChunk();
    // Converts UTF-8 while the encoding is not settled, noting the first character of each
    // kind that decides it; goes over to GBK at once when the first byte above ASCII starts
    // no valid sequence, since everything before it reads the same either way.
    void TakeUndecided(std::string_view utf8);
    // Appends `utf8` converted to GBK, noting where a "?" stands in for a character.
    void AppendUtf8(std::string_view utf8);

    QIODevice& m_file;
    qint64 m_start; // where the text begins in the file
    std::size_t m_chunkSize;
    std::unique_ptr<char[]> m_chunk; // what one read brings
    std::string m_bytes;             // GBK bytes not yet consumed start at m_pos
    std::size_t m_pos = 0;
    std::size_t m_dropped = 0; // GBK bytes given out and dropped from the front of m_bytes
    std::string m_carry;       // start of a UTF-8 sequence cut by the chunk's end
    Reading m_reading = Reading::Undecided;
    std::size_t m_lineEnds = 0; // line ends among the converted bytes given out or held
    struct Replaced {
        std::size_t at; // among the GBK bytes since the start of the text
        int line;
    };
    std::vector<Replaced> m_replaced;
    bool m_started = false;
    bool m_end = false;
    bool m_failed = false;
    // While undecided: where the first character of each kind starts among the GBK bytes
    // given out since the start of the text, or kNone.
    struct {
        std::size_t aboveAscii = kNone, invalid = kNone, wide = kNone, withoutGbk = kNone;
    } m_first;
};

} // namespace textconv
