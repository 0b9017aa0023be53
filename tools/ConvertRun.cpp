#include "tools/ConvertRun.h"

#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/Strings.h"
#include "tools/OutputPath.h"

#include <QFileInfo>

#include <vector>

namespace textconv {

ConvertOutcome ConvertFile(const QByteArray& textPath, const QByteArray& outPath,
                           const ConvertSettings& settings, IUserPrompt& prompt) {
    const QString caption = Text(str::kAutoConvertCaption);
    // Converting a file onto itself would replace the text by its own conversion.
    if (IsSameFile(textPath.constData(), outPath.constData())) {
        ShowFailure(prompt, WithPath(str::kConvertOntoItself, textPath), caption);
        return ConvertOutcome::OntoItself;
    }

    std::vector<ProgramRecord> records(qsd::kMaxPrograms);
    int count = 0;
    switch (ReadTextFile(textPath.constData(), settings, records.data(), count)) {
    case ReadResult::Ok:
        break;
    case ReadResult::CannotOpen:
        ShowFailure(prompt, WithPath(str::kOpenTextFailed, textPath), caption);
        return ConvertOutcome::CannotOpen;
    case ReadResult::ReadFailed:
        ShowFailure(prompt, WithPath(str::kReadFailed, textPath), caption);
        return ConvertOutcome::ReadFailed;
    }

    if (QFileInfo::exists(QFile::decodeName(outPath)) &&
        !AskYesNo(prompt, WithPath(str::kReplaceQuestion, outPath), caption))
        return ConvertOutcome::NotReplaced;
    if (WriteDataFile(outPath.constData(), settings, records.data(), count) != qsd::Result::Ok) {
        ShowFailure(prompt, WithPath(str::kCreateFailed, outPath), caption);
        return ConvertOutcome::CannotWrite;
    }
    return ConvertOutcome::Written;
}

} // namespace textconv
