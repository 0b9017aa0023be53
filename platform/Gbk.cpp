#include "platform/Gbk.h"

#include <QByteArray>

#include <cerrno>
#include <iconv.h>

namespace gbk {
namespace {

// One converter per direction and thread; iconv_t carries shift state between calls.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on a sequence it cannot convert, appends `bad` (if not empty) and
    // skips `skip(rest)` input bytes.
    template <typename Skip> std::string Run(std::string_view in, std::string_view bad, Skip skip) {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() + 8);
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char chunk[1024];
        while (left > 0) {
            char* dst = chunk;
            std::size_t room = sizeof chunk;
            std::size_t rc = iconv(m_cd, &src, &left, &dst, &room);
            out.append(chunk, static_cast<std::size_t>(dst - chunk));
            if (rc != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut at the end): replace and go on.
            out.append(bad);
            std::size_t n = skip(std::string_view(src, left));
            src += n;
            left -= n;
        }
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& ToGbk() {
    thread_local Converter c("GBK", "UTF-8");
    return c;
}

Converter& FromGbk() {
    thread_local Converter c("UTF-8", "GBK");
    return c;
}

// Length of the UTF-8 sequence that starts `rest`, at least 1.
std::size_t Utf8SequenceLength(std::string_view rest) {
    auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t i = 1;
    while (i < n && i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

std::string EncodeUtf8(std::string_view utf8, char replacement) {
    std::string_view bad = replacement ? std::string_view(&replacement, 1) : std::string_view();
    return ToGbk().Run(utf8, bad, Utf8SequenceLength);
}

std::string Encode(QStringView text, char replacement) {
    QByteArray utf8 = text.toUtf8();
    return EncodeUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                      replacement);
}

QString Decode(std::string_view bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string utf8 = FromGbk().Run(bytes, kReplacement, [](std::string_view) { return 1; });
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool CanEncode(char32_t codePoint) {
    if (codePoint == 0)
        return true;
    QString s = QString::fromUcs4(&codePoint, 1);
    QByteArray utf8 = s.toUtf8();
    if (s.isEmpty() ||
        (s.size() == 1 && s[0] == QChar::ReplacementCharacter && codePoint != 0xFFFD))
        return false;
    return !EncodeUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))
                .empty();
}

std::size_t SafeCut(std::string_view bytes, std::size_t limit) {
    std::size_t i = 0;
    const std::size_t end = bytes.size() < limit ? bytes.size() : limit;
    while (i < end) {
        std::size_t step = IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > end)
            return step == 2 && i + 1 >= bytes.size() ? end : i;
        i += step;
    }
    return i;
}

} // namespace gbk
