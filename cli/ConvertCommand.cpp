// convert: the conversion dialog's press of "转换", its choices given as options.
#include "cli/Commands.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Outputs.h"
#include "data/FilePaths.h"
#include "platform/AnsweringPrompt.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ConvertRun.h"
#include "tools/OutputPath.h"
#include "tools/RecordedInput.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
    const QByteArray textPath = QFile::encodeName(operand);
    if (textPath.size() >= static_cast<qsizetype>(kPathFieldSize))
        return say::Failure(kExitInput, WithPath(str::kPathTooLong, textPath));
    // Standard input or a pipe is read as far as the conversion goes, and kept for a second
    // reading as GBK; a file is read as the dialog reads it.
    const bool stream = inputs::IsStdin(operand) || !QFileInfo(operand).isFile();
    QFile streamFile;
    if (stream)
        if (const int status = inputs::Open(operand, streamFile))
            return status; // with the system's reason: none, a folder, a device
    // For standard output, the data file is made in a folder of its own, then written out.
    const bool toStdout = outputs::IsStdout(run.Value("o"));
    QTemporaryDir scratch;
    const QByteArray outGiven =
        toStdout ? QFile::encodeName(scratch.filePath(QStringLiteral("list.qsd")))
                 : QFile::encodeName(run.Value("o"));
    PathField outField;
    const bool fits = run.IsSet("o") ? paths::Store(outField, paths::View(outGiven))
                                     : textconv::DeriveOutputPath(paths::View(textPath), outField);
    if (!fits)
        return say::Failure(kExitInput,
                            WithPath(str::kPathTooLong, run.IsSet("o") ? outGiven : textPath));
    const QByteArray outPath(outField);
    if (const int status = outputs::Check(QFile::decodeName(outPath), operand, run.IsSet("force"),
                                          str::kConvertOntoItself))
        return status;

    const textconv::ConvertSettings settings = options::Settings(*c, *width);
    AnsweringPrompt prompt(true); // what may not be replaced was refused above
    textconv::RecordedInput text(streamFile);
    if (stream)
        text.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    textconv::TextNotes notes;
    const textconv::ConvertOutcome outcome =
        stream ? textconv::ConvertText(text, textPath, outPath, settings, prompt, &notes)
               : textconv::ConvertFile(textPath, outPath, settings, prompt, &notes);
    if (outcome != textconv::ConvertOutcome::Written) {
        const Prompt* failure = prompt.LastFailure();
        return say::Failure(kExitInput, failure ? failure->text : QString());
    }
    // Written all the same, as the dialog writes it; told, so that nothing goes unnoticed.
    if (notes.cut)
        say::Line(Text(str::kSenderTextCut));
    if (!notes.replacedLines.empty()) {
        QStringList lines;
        for (const int line : notes.replacedLines)
            lines << QString::number(line);
        say::Line(QString::asprintf(str::kSenderReplacedChars, qUtf8Printable(lines.join(", "))));
    }
    if (!toStdout)
        return kExitDone;
    QFile made(QFile::decodeName(outPath));
    if (!made.open(QIODevice::ReadOnly))
        return say::Failure(kExitInput, WithPath(str::kReadFailed, outPath),
                            made.errorString().toStdString());
    const QByteArray bytes = made.readAll();
    return outputs::Write(QStringLiteral("-"),
                          [&](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}
