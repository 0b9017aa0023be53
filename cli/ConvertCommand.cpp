// convert: the conversion dialog's press of "转换", its choices given as options.
#include "cli/Commands.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "data/FilePaths.h"
#include "platform/AnsweringPrompt.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ConvertRun.h"
#include "tools/OutputPath.h"

#include <QFile>
#include <QTemporaryFile>

int RunConvert(const Invocation& run) {
    const std::optional<int> width = options::WidthChars(run);
    // As the dialog's own list orders the entry modes.
    const std::optional<options::ProgramChoices> c = options::Program(run, str::kConvertEntryModes);
    if (!width || !c)
        return kExitUsage;
    const QString operand = run.operands[0];
    if (inputs::IsStdin(operand) && !run.IsSet("o"))
        return say::Usage(QString::asprintf(str::kSenderNeedsOutput, "convert"));

    // The dialog's rules for its paths: 255 bytes at most, refused rather than cut.
    QTemporaryFile copy;
    QByteArray textPath = QFile::encodeName(operand);
    if (inputs::IsStdin(operand)) {
        if (const int status = inputs::CopyStdin(copy))
            return status;
        textPath = QFile::encodeName(copy.fileName());
    }
    PathField outField;
    const QByteArray outGiven = QFile::encodeName(run.Value("o"));
    const bool fits =
        textPath.size() < static_cast<qsizetype>(kPathFieldSize) &&
        (run.IsSet("o") ? paths::Store(outField, paths::View(outGiven))
                        : textconv::DeriveOutputPath(paths::View(textPath), outField));
    if (!fits)
        return say::Failure(kExitInput,
                            WithPath(str::kPathTooLong, run.IsSet("o") ? outGiven : textPath));
    const QByteArray outPath(outField);

    const textconv::ConvertSettings settings = options::Settings(*c, *width);
    AnsweringPrompt prompt(run.IsSet("force"));
    switch (textconv::ConvertFile(textPath, outPath, settings, prompt)) {
    case textconv::ConvertOutcome::Written:
        return kExitDone;
    case textconv::ConvertOutcome::NotReplaced:
        return say::Failure(kExitInput, WithPath(str::kSenderExists, outPath));
    default:
        break;
    }
    const Prompt* failure = prompt.LastFailure();
    return say::Failure(kExitInput, failure ? failure->text : QString());
}
