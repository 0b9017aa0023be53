// Every input either loads or is refused; a refusal stores nothing, a load stores at most
// 222 list records and a power-on record, and writing what was loaded gives a file that
// reads back the same.
#include "data/QsdFile.h"
#include "fuzz/FuzzCheck.h"

#include <QBuffer>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kSlots = qsd::kMaxPrograms;
constexpr unsigned char kUnset = 0xA5;

// Storage as it was before the read, and as the reader leaves slots after the count.
struct Pattern {
    ProgramRecord unset[kSlots + 1];
    ProgramRecord cleared[kSlots];
    Pattern() {
        std::memset(unset, kUnset, sizeof unset);
        std::memset(cleared, 0, sizeof cleared);
    }
};
const Pattern& Patterns() {
    static const Pattern p;
    return p;
}

bool Unset(const void* p, std::size_t size) {
    return std::memcmp(p, Patterns().unset, size) == 0;
}

QByteArray Bytes(const void* p, std::size_t size) {
    return QByteArray(static_cast<const char*>(p), static_cast<qsizetype>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ProgramRecord list[kSlots], again[kSlots];
    static ProgramRecord powerOn, powerOnAgain;
    std::memcpy(list, Patterns().unset, sizeof list);
    std::memcpy(&powerOn, Patterns().unset, sizeof powerOn);

    const QByteArray input = Bytes(data, size);
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    qsd::Header header{1, 2, 3, 4};
    const qsd::Result result = qsd::Read(in, header, list, powerOn);
    if (result != qsd::Result::Ok) {
        FUZZ_CHECK(result == qsd::Result::NotValid);
        FUZZ_CHECK(Unset(list, sizeof list));
        FUZZ_CHECK(Unset(&powerOn, sizeof powerOn));
        FUZZ_CHECK(header.screenNo == 1 && header.width == 2 && header.count == 3 &&
                   header.powerOn == 4);
        return 0;
    }

    FUZZ_CHECK(header.count >= 0 && header.count <= kSlots);
    const std::size_t used = qsd::FileSize(header);
    FUZZ_CHECK(used <= size && in.pos() == static_cast<qint64>(used));
    FUZZ_CHECK((used - qsd::kHeaderSize) / qsd::kRecordSize <= kSlots + 1);
    FUZZ_CHECK(header.powerOn != 0 || Unset(&powerOn, sizeof powerOn));
    const std::size_t rest =
        static_cast<std::size_t>(kSlots - header.count) * sizeof(ProgramRecord);
    FUZZ_CHECK(std::memcmp(list + header.count, Patterns().cleared, rest) == 0);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FUZZ_CHECK(qsd::Write(out, header, list, powerOn) == qsd::Result::Ok);
    QByteArray expected = input.left(static_cast<qsizetype>(used));
    expected[18] = static_cast<char>(header.count); // a count above 222 was taken as 222
    FUZZ_CHECK(out.data() == expected);

    QBuffer back;
    back.setData(out.data());
    back.open(QIODevice::ReadOnly);
    qsd::Header header2{};
    FUZZ_CHECK(qsd::Read(back, header2, again, powerOnAgain) == qsd::Result::Ok);
    FUZZ_CHECK(header2.screenNo == header.screenNo && header2.width == header.width &&
               header2.count == header.count && header2.powerOn == header.powerOn);
    FUZZ_CHECK(std::memcmp(again, list, sizeof list) == 0);
    FUZZ_CHECK(header.powerOn == 0 || std::memcmp(&powerOnAgain, &powerOn, sizeof powerOn) == 0);
    return 0;
}
