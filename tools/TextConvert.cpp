#include "tools/TextConvert.h"

#include "data/ScreenWidth.h"
#include "tools/LineReader.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace textconv {
namespace {

std::uint8_t Low8(int value) {
    return static_cast<std::uint8_t>(value);
}
std::uint16_t Low16(int value) {
    return static_cast<std::uint16_t>(value);
}

int ReadPrograms(TextSource& source, const ConvertSettings& settings, ProgramRecord* records) {
    LineBuffer line;
    int count = 0;
    while (count < qsd::kMaxPrograms && !source.AtEnd()) {
        records[count].Clear();
        if (ReadLine(source, line) == 0)
            continue;
        MakeProgram(records[count], settings, line);
        ++count;
    }
    return count;
}

} // namespace

void MakeProgram(ProgramRecord& record, const ConvertSettings& settings, const char* text) {
    record.Clear();
    record.SetEntryMode(Low8(settings.modeIndex));
    record.SetSpeed(Low8(settings.speedIndex));
    record.SetDelay(Low8(settings.delayIndex * 10));
    record.SetDateTimeFlag(Low8(settings.dateFlag));
    record.FillColour(Low8(settings.colourIndex));
    record.SetText(text);
}

int ConvertLines(TextSource& source, const ConvertSettings& settings, ProgramRecord* records) {
    const int count = ReadPrograms(source, settings, records);
    // Read as UTF-8, the bytes used may prove to be GBK text: then they are read again.
    return source.RestartAsGbk() ? ReadPrograms(source, settings, records) : count;
}

ReadResult ReadTextFile(const char* path, const ConvertSettings& settings, ProgramRecord* records,
                        int& count, TextNotes* notes) {
    const QString name = QFile::decodeName(path);
    // Only a regular file: a pipe would block the open, a device such as /dev/zero would
    // never end.
    QFile file(name);
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return ReadResult::CannotOpen;
    return ReadText(file, settings, records, count, notes);
}

ReadResult ReadText(QIODevice& device, const ConvertSettings& settings, ProgramRecord* records,
                    int& count, TextNotes* notes) {
    TextSource source(device, TextSource::kDefaultChunk, settings.encoding);
    count = ConvertLines(source, settings, records);
    if (notes) {
        notes->replacedLines = source.ReplacedLines();
        // A text line more is read only to tell that there is one.
        LineBuffer rest;
        notes->cut = count == qsd::kMaxPrograms && ReadLine(source, rest) != 0;
    }
    return source.Failed() ? ReadResult::ReadFailed : ReadResult::Ok;
}

qsd::Header ConvertedHeader(const ConvertSettings& settings, int count) {
    return {Low16(settings.screenIndex), WidthOfEntry(settings.widthIndex), count, 0};
}

qsd::Result WriteDataFile(const char* path, const ConvertSettings& settings,
                          const ProgramRecord* records, int count, QString* reason) {
    // With the flag 0 the power-on record is never written; any record stands in for it.
    return qsd::WriteFile(path, ConvertedHeader(settings, count), records, records[0], reason);
}

} // namespace textconv
