/*
 * Runs one conversion from text to data file, reporting its outcome both as a return value and
 * through the prompt. Both entry points read the whole text into a record buffer, then pass the
 * read result, records and count to a shared last step. That step tells a read failure or writes
 * the file, so the output path is not written until the read has succeeded.
 */
#include "tools/ConvertRun.h"

#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/Strings.h"
#include "tools/OutputPath.h"

#include <QFileInfo>

#include <vector>

namespace textconv {

namespace {

// What comes of a text read into `records`: the failure told, or the data file written.
ConvertOutcome Finish(ReadResult read, const QByteArray& textName, const QByteArray& outPath,
                      const ConvertSettings& settings, const std::vector<ProgramRecord>& records,
                      int count, IUserPrompt& prompt, TextNotes* notes) {
    const QString caption = Text(str::kAutoConvertCaption);
    // A read that breaks off partway returns here even if some records were filled, so an existing
    // data file stays as it was.
    switch (read) {
    case ReadResult::Ok:
        break;
    case ReadResult::CannotOpen:
        ShowFailure(prompt, WithPath(str::kOpenTextFailed, textName), caption);
        return ConvertOutcome::CannotOpen;
    case ReadResult::ReadFailed:
        ShowFailure(prompt, WithPath(str::kReadFailed, textName), caption);
        return ConvertOutcome::ReadFailed;
    }

    // The question is asked only when the file exists; declining returns without a failure
    // message.
    if (QFileInfo::exists(QFile::decodeName(outPath)) &&
        !AskYesNo(prompt, WithPath(str::kReplaceQuestion, outPath), caption))
        return ConvertOutcome::NotReplaced;
    if (WriteDataFile(outPath.constData(), settings, records.data(), count,
                      notes ? &notes->writeReason : nullptr) != qsd::Result::Ok) {
        ShowFailure(prompt, WithPath(str::kCreateFailed, outPath), caption);
        return ConvertOutcome::CannotWrite;
    }
    return ConvertOutcome::Written;
}

} // namespace

ConvertOutcome ConvertFile(const QByteArray& textPath, const QByteArray& outPath,
                           const ConvertSettings& settings, IUserPrompt& prompt, TextNotes* notes) {
    // Converting a file onto itself would replace the text by its own conversion.
    if (IsSameFile(textPath.constData(), outPath.constData())) {
        ShowFailure(prompt, WithPath(str::kConvertOntoItself, textPath),
                    Text(str::kAutoConvertCaption));
        return ConvertOutcome::OntoItself;
    }
    // The reader gets a bare pointer without a size, so the buffer has room for kMaxPrograms
    // records; only the first `count` go on to the writer.
    std::vector<ProgramRecord> records(qsd::kMaxPrograms);
    int count = 0;
    const ReadResult read =
        ReadTextFile(textPath.constData(), settings, records.data(), count, notes);
    return Finish(read, textPath, outPath, settings, records, count, prompt, notes);
}

// A device has no path to compare, so there is no same-file check here; `textName` serves only the
// messages.
ConvertOutcome ConvertText(QIODevice& text, const QByteArray& textName, const QByteArray& outPath,
                           const ConvertSettings& settings, IUserPrompt& prompt, TextNotes* notes) {
    std::vector<ProgramRecord> records(qsd::kMaxPrograms);
    int count = 0;
    const ReadResult read = ReadText(text, settings, records.data(), count, notes);
    return Finish(read, textName, outPath, settings, records, count, prompt, notes);
}

} // namespace textconv
