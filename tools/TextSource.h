#pragma once

#include <cstddef>
#include <memory>
#include <string>

class QIODevice;

namespace textconv {

// The bytes of a text file as GBK, read through a buffer of `chunkSize` bytes, so that the
// file is read no further than the buffer in front of the byte last looked at.
//
// A UTF-8 file is converted to GBK on the way, a character without a GBK form (and any
// invalid sequence) becoming "?". A file is taken as UTF-8 when it starts with the UTF-8
// byte-order mark (which is dropped), or when its first chunk holds bytes above 127 and is
// valid UTF-8, a sequence cut by the chunk's end counting as valid. Deciding on the first
// chunk keeps a large file from being read whole before its first line; any other file is
// taken as GBK bytes.
class TextSource {
public:
    static constexpr std::size_t kDefaultChunk = 64 * 1024;

    explicit TextSource(QIODevice& file, std::size_t chunkSize = kDefaultChunk);

    // The byte `ahead` places after the next one (0 or 1), or -1 past the end.
    int Peek(std::size_t ahead = 0) {
        if (m_pos + ahead < m_bytes.size())
            return static_cast<unsigned char>(m_bytes[m_pos + ahead]);
        return PeekSlow(ahead);
    }
    void Skip() { ++m_pos; }
    bool AtEnd() { return Peek() < 0; }

    // A read error ended the file early.
    bool Failed() const { return m_failed; }
    bool IsUtf8() const { return m_utf8; }

private:
    int PeekSlow(std::size_t ahead);
    // Reads the next chunk into `m_bytes`; false at the end of the file or on an error.
    bool ReadChunk();
    void DecideEncoding(std::string_view& chunk);

    QIODevice& m_file;
    std::size_t m_chunkSize;
    std::unique_ptr<char[]> m_chunk; // what one read brings
    std::string m_bytes;             // GBK bytes not yet consumed start at m_pos
    std::size_t m_pos = 0;
    std::string m_carry; // start of a UTF-8 sequence cut by the chunk's end
    bool m_started = false;
    bool m_utf8 = false;
    bool m_end = false;
    bool m_failed = false;
};

} // namespace textconv
