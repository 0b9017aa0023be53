#pragma once

#include "data/ProgramRecord.h"
#include "data/QsdFile.h"
#include "tools/TextSource.h"

#include <vector>

class QIODevice;

namespace textconv {

// The conversion dialog's choices, as list indexes (-1 for none) and flags; each goes into
// its byte or 16-bit field by taking the low bits, without a range check.
struct ConvertSettings {
    int screenIndex = -1;
    int widthIndex = -1; // screen width in characters - 5
    int modeIndex = -1;
    int speedIndex = -1;
    int delayIndex = -1; // 0-24 seconds, 25 still
    int dateFlag = 0;
    int colourIndex = -1;
    // Not the dialog's: the command line may say how the text is encoded.
    TextSource::Encoding encoding = TextSource::Encoding::Auto;
};

// A cleared record given the settings' attributes, their one colour in all 510 cells and
// `text` (510 bytes, zero-padded) as its text: a program as the conversion makes it.
void MakeProgram(ProgramRecord& record, const ConvertSettings& settings, const char* text);

enum class ReadResult {
    Ok,
    CannotOpen, // the text file cannot be opened for reading, or is no regular file
    ReadFailed, // a read error ended the conversion
};

// Turns the lines of `source` into programs in `records` (room for 222), each cleared and
// then given the settings' attributes, one colour for all 510 cells and the line as its
// text; returns the count. Reading stops after the 222nd program (a text that proves to be
// GBK after it was read as UTF-8 is read again, `source` starting over); whether a read error
// ended the text early is `source.Failed()`.
int ConvertLines(TextSource& source, const ConvertSettings& settings, ProgramRecord* records);

// What a conversion left out or changed, for a caller that tells it.
struct TextNotes {
    bool cut = false;               // the text goes on after the 222nd program
    std::vector<int> replacedLines; // text lines where a "?" stands in for a character
    QString writeReason;            // why the data file could not be written, as the system says
};

// Converts the text of `device`, open for reading, as ConvertLines does; `notes`, when given,
// gets what was left out or changed.
ReadResult ReadText(QIODevice& device, const ConvertSettings& settings, ProgramRecord* records,
                    int& count, TextNotes* notes = nullptr);

// Opens the text file `path` for reading (others may read and write it meanwhile) and
// converts it as ConvertLines does; `count` is set unless it cannot be opened. A path that
// names no regular file (a folder, a pipe, a device) cannot be opened.
ReadResult ReadTextFile(const char* path, const ConvertSettings& settings, ProgramRecord* records,
                        int& count, TextNotes* notes = nullptr);

// The data file header of a conversion: the settings' screen number and width, no
// power-on program.
qsd::Header ConvertedHeader(const ConvertSettings& settings, int count);

// Writes the converted programs to the data file `path` (see qsd::WriteFile).
qsd::Result WriteDataFile(const char* path, const ConvertSettings& settings,
                          const ProgramRecord* records, int count, QString* reason = nullptr);

} // namespace textconv
