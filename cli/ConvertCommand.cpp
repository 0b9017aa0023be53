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
    const std::optional<textconv::TextSource::Encoding> encoding = options::Encoding(run);
    if (!width || !c || !encoding)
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
    // The data file's path by the dialog's rules, unless it goes to standard output.
    const bool toStdout = outputs::IsStdout(run.Value("o"));
    const QByteArray outGiven = QFile::encodeName(run.Value("o"));
    PathField outField;
    const bool fits =
        toStdout || (run.IsSet("o") ? paths::Store(outField, paths::View(outGiven))
                                    : textconv::DeriveOutputPath(paths::View(textPath), outField));
    if (!fits)
        return say::Failure(kExitInput,
                            WithPath(str::kPathTooLong, run.IsSet("o") ? outGiven : textPath));
    const QString output = toStdout ? QStringLiteral("-") : QFile::decodeName(QByteArray(outField));
    if (const int status =
            outputs::Check(output, operand, run.IsSet("force"), str::kConvertOntoItself))
        return status;
    // For standard output, and with --strict until the text is known to convert whole, the
    // data file is made in a folder of its own, then written out.
    const bool strict = run.IsSet("strict");
    QTemporaryDir scratch;
    const QByteArray madePath =
        toStdout || strict ? QFile::encodeName(scratch.filePath(QStringLiteral("list.qsd")))
                           : QFile::encodeName(output);

    textconv::ConvertSettings settings = options::Settings(*c, *width);
    settings.encoding = *encoding;
    AnsweringPrompt prompt(true); // what may not be replaced was refused above
    textconv::RecordedInput text(streamFile);
    if (stream)
        text.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    textconv::TextNotes notes;
    const textconv::ConvertOutcome outcome =
        stream ? textconv::ConvertText(text, textPath, madePath, settings, prompt, &notes)
               : textconv::ConvertFile(textPath, madePath, settings, prompt, &notes);
    if (outcome != textconv::ConvertOutcome::Written) {
        const Prompt* failure = prompt.LastFailure();
        return say::Failure(kExitInput, failure ? failure->text : QString(),
                            notes.writeReason.toStdString());
    }
    // Told, so that nothing goes unnoticed; written all the same, as the dialog writes it,
    // unless --strict refuses it.
    if (notes.cut)
        say::Line(Text(str::kSenderTextCut));
    if (!notes.replacedLines.empty()) {
        QStringList lines;
        for (const int line : notes.replacedLines)
            lines << QString::number(line);
        say::Line(QString::asprintf(str::kSenderReplacedChars, qUtf8Printable(lines.join(", "))));
    }
    if (strict && (notes.cut || !notes.replacedLines.empty()))
        return say::Failure(kExitInput, Text(str::kSenderStrictRefused));
    if (madePath == QFile::encodeName(output))
        return kExitDone;
    QFile made(QFile::decodeName(madePath));
    if (!made.open(QIODevice::ReadOnly))
        return say::Failure(kExitInput, WithPath(str::kReadFailed, madePath),
                            made.errorString().toStdString());
    const QByteArray bytes = made.readAll();
    return outputs::Write(output, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}
