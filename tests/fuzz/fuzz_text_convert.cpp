// Any bytes convert to at most 222 programs of 1 to 510 text bytes, none below 32, with
// the settings' attributes; the programs are those of the byte-at-a-time reading, through
// buffers of several sizes.
#include "fuzz/FuzzCheck.h"
#include "platform/Gbk.h"
#include "support/ReferenceLines.h"
#include "tools/TextConvert.h"
#include "tools/TextSource.h"

#include <QBuffer>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ProgramRecord records[qsd::kMaxPrograms];
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The buffer size and the settings follow from the input, so that a crash reproduces.
    const std::size_t chunks[] = {4, 7, 64, 511, textconv::TextSource::kDefaultChunk};
    const unsigned pick = static_cast<unsigned>(size) + (size ? data[0] : 0u);
    const std::size_t chunk = chunks[pick % 5];
    textconv::ConvertSettings s;
    s.modeIndex = static_cast<int>(pick % 7) - 1;
    s.speedIndex = static_cast<int>(pick % 11) - 1;
    s.delayIndex = static_cast<int>(pick % 27) - 1;
    s.dateFlag = static_cast<int>(pick % 2);
    s.colourIndex = static_cast<int>(pick % 5) - 1;

    QBuffer file;
    file.setData(text);
    file.open(QIODevice::ReadOnly);
    textconv::TextSource source(file, chunk);
    const int count = textconv::ConvertLines(source, s, records);
    FUZZ_CHECK(count >= 0 && count <= qsd::kMaxPrograms);
    FUZZ_CHECK(!source.Failed());

    // A UTF-8 text is held to the reading of its GBK form.
    QByteArray gbkText = text;
    if (source.IsUtf8()) {
        std::string_view utf8(text.constData(), size);
        if (utf8.starts_with("\xEF\xBB\xBF"))
            utf8.remove_prefix(3);
        const std::string converted = gbk::EncodeUtf8(utf8, '?');
        gbkText = QByteArray(converted.data(), static_cast<qsizetype>(converted.size()));
    }
    const ReferenceResult expected = ReferenceLines(gbkText);
    FUZZ_CHECK(expected.lines.size() == static_cast<std::size_t>(count));
    if (!source.IsUtf8())
        FUZZ_CHECK(file.pos() <= FurthestRead(expected, chunk));

    for (int i = 0; i < count; ++i) {
        const ProgramRecord& r = records[i];
        const std::uint16_t length = r.TextLength();
        FUZZ_CHECK(length >= 1 && length <= ProgramRecord::kCells);
        FUZZ_CHECK(r.GetEntryMode() == static_cast<std::uint8_t>(s.modeIndex));
        FUZZ_CHECK(r.GetSpeed() == static_cast<std::uint8_t>(s.speedIndex));
        FUZZ_CHECK(r.GetDelay() == static_cast<std::uint8_t>(s.delayIndex * 10));
        FUZZ_CHECK(r.GetDateTimeFlag() == static_cast<std::uint8_t>(s.dateFlag));
        std::string line;
        for (std::uint16_t cell = 0; cell < ProgramRecord::kCells; ++cell) {
            FUZZ_CHECK(r.GetCellColour(cell) == static_cast<std::uint8_t>(s.colourIndex));
            if (cell < length) {
                FUZZ_CHECK(r.GetCellChar(cell) >= 32);
                line += static_cast<char>(r.GetCellChar(cell));
            } else {
                FUZZ_CHECK(r.GetCellChar(cell) == 0);
            }
        }
        FUZZ_CHECK(line == expected.lines[static_cast<std::size_t>(i)]);
    }
    return 0;
}
