#include "platform/Gbk.h"

#include "platform/Utf8.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {
namespace {

// Qt's converter of the Windows code page (ICU-backed on Debian). Unlike glibc's GBK it maps
// the user-defined areas to the private-use characters U+E000-U+E864, 0x80 to the euro sign
// and 0xFF to U+F8F5, as Windows does: every byte pair with a valid trail byte is a character.
constexpr char kCodePage[] = "windows-936";

// The edit's placeholders are U+F700 plus the byte, clear of the characters of the code page.
constexpr char32_t kPlaceholderBase = 0xF700;

// A converter that can be used again: Qt 6.4's resetState() leaves an ICU-backed converter's
// count of invalid characters as it was, so hasError() would stay true for good.
template <typename Base> class Reusable : public Base {
public:
    Reusable() : Base(kCodePage, QStringConverter::Flag::Stateless) {}
    Reusable& Cleared() {
        this->resetState();
        this->state.invalidChars = 0;
        return *this;
    }
};

// One converter per direction and thread, cleared of earlier errors.
QStringEncoder& Encoder() {
    thread_local Reusable<QStringEncoder> encoder;
    return encoder.Cleared();
}

QStringDecoder& Decoder() {
    thread_local Reusable<QStringDecoder> decoder;
    return decoder.Cleared();
}

std::string ToStd(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

constexpr bool IsTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Text of `bytes`, where each byte that starts no character, and with `exact` each control
// byte, becomes `Stand(byte)`; the rest goes through the code page's decoder.
template <typename Stand> QString DecodeWith(std::string_view bytes, bool exact, Stand stand) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t run = 0; // start of the bytes not yet decoded
    auto flush = [&](std::size_t end) {
        if (end > run)
            out += Decoder().decode(QByteArrayView(bytes.data() + run, qsizetype(end - run)));
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (IsLeadByte(byte) && i + 1 < bytes.size() &&
            IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            i += 2;
            continue;
        }
        if (!IsLeadByte(byte) && !(exact && byte < 0x20)) {
            ++i;
            continue;
        }
        flush(i);
        out += stand(byte);
        run = ++i;
    }
    flush(bytes.size());
    return out;
}

} // namespace

std::string Encode(QStringView text, char replacement) {
    QStringEncoder& whole = Encoder();
    const QByteArray bytes = whole.encode(text);
    if (!whole.hasError())
        return ToStd(bytes);
    // Some character has no GBK form: one replacement for each, whatever its length.
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype n = pair ? 2 : 1;
        QStringEncoder& encoder = Encoder();
        const QByteArray bytes = encoder.encode(text.mid(i, n));
        if (!encoder.hasError())
            out += ToStd(bytes);
        else if (replacement)
            out += replacement;
        i += n;
    }
    return out;
}

std::string EncodeUtf8(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t run = 0; // start of the valid bytes not yet converted
    // Not QString::fromUtf8, which drops a U+FEFF at the start of the bytes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    auto flush = [&](std::size_t end) {
        if (end > run)
            out += Encode(
                QString(decoder.decode(QByteArrayView(utf8.data() + run, qsizetype(end - run)))),
                replacement);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        const utf8::Step step = utf8::Next(utf8.substr(i));
        if (!step.valid) {
            flush(i);
            if (replacement)
                out += replacement;
            run = i + step.length;
        }
        i += step.length;
    }
    flush(utf8.size());
    return out;
}

QString Decode(std::string_view bytes) {
    return DecodeWith(bytes, false, [](unsigned char) { return QChar::ReplacementCharacter; });
}

QString DecodeExact(std::string_view bytes) {
    return DecodeWith(bytes, true, [](unsigned char byte) {
        return QChar(static_cast<char16_t>(kPlaceholderBase + byte));
    });
}

std::string EncodeExact(QStringView text) {
    std::string out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsPlaceholder(text[i].unicode()))
            continue;
        out += Encode(text.mid(run, i - run));
        out += static_cast<char>(text[i].unicode() - kPlaceholderBase);
        run = i + 1;
    }
    out += Encode(text.mid(run));
    return out;
}

bool IsPlaceholder(char32_t codePoint) {
    const auto byte = static_cast<unsigned char>(codePoint & 0xFF);
    return (codePoint & ~char32_t(0xFF)) == kPlaceholderBase && (byte < 0x20 || IsLeadByte(byte));
}

bool CanEncode(char32_t codePoint) {
    if (codePoint < 0x80)
        return true;
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
        return false;
    QStringEncoder& encoder = Encoder();
    const QByteArray bytes = encoder.encode(QString::fromUcs4(&codePoint, 1));
    return !encoder.hasError() && !bytes.isEmpty();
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
