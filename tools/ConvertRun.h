#pragma once

#include "tools/TextConvert.h"

#include <QByteArray>

class IUserPrompt;
class QIODevice;

namespace textconv {

enum class ConvertOutcome {
    Written,     // the data file holds the conversion
    OntoItself,  // the data file would have been the text file
    CannotOpen,  // the text file cannot be opened
    ReadFailed,  // a read error ended the text file early
    NotReplaced, // a file of that name exists and the user kept it
    CannotWrite, // the data file cannot be created or written
};

// A press of "转换" with no dialog: the text file `textPath` into the data file `outPath`
// (both the file system's bytes). A file is never converted onto itself, an existing data file
// is replaced only when the user says so, and each failure is told; the question and the
// failures go through `prompt`, under the caption "自动转换". The window's dialog and the command
// line both run it.
// `notes`, when given, gets what the conversion left out or changed.
ConvertOutcome ConvertFile(const QByteArray& textPath, const QByteArray& outPath,
                           const ConvertSettings& settings, IUserPrompt& prompt,
                           TextNotes* notes = nullptr);

// The same with the text from `text`, open for reading (standard input, a pipe), which
// messages name `textName`.
ConvertOutcome ConvertText(QIODevice& text, const QByteArray& textName, const QByteArray& outPath,
                           const ConvertSettings& settings, IUserPrompt& prompt,
                           TextNotes* notes = nullptr);

} // namespace textconv
