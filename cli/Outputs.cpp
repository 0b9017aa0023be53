/*
 * Decides whether an output may be written, then writes it. Check comes first and creates nothing;
 * Write asks no questions about an existing file, so a command must have called Check before it.
 * The writing itself is the caller's function, which gets a device and need not know whether that
 * is standard output or a file.
 */
#include "cli/Outputs.h"

#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "platform/MessageText.h"
#include "platform/ReplaceFile.h"
#include "res/Strings.h"
#include "tools/OutputPath.h"

#include <QFile>
#include <QFileInfo>

namespace outputs {

int Check(const QString& output, const QString& input, bool force, const char* ontoItself) {
    if (IsStdout(output))
        return kExitDone;
    const QByteArray path = QFile::encodeName(output);
    // Tested before `force` is looked at, so forcing cannot replace the input. Standard input has
    // no path to compare.
    if (!inputs::IsStdin(input) &&
        textconv::IsSameFile(QFile::encodeName(input).constData(), path.constData()))
        return say::Failure(kExitInput, WithPath(ontoItself, path));
    const QFileInfo info(output);
    // This too holds with `force`, which lets regular files be replaced but not folders.
    if (info.exists() && !info.isFile())
        return say::Failure(kExitInput, WithPath(str::kSenderOutputNotFile, path));
    if (info.exists() && !force)
        return say::Failure(kExitInput, WithPath(str::kSenderExists, path));
    return kExitDone;
}

int Write(const QString& output, const std::function<bool(QIODevice&)>& write) {
    if (IsStdout(output)) {
        QFile out;
        // A failed write is told at the end, with every other write to standard output.
        if (out.open(stdout, QIODevice::WriteOnly))
            write(out);
        return kExitDone;
    }
    QString reason;
    if (ReplaceFile(output, write, &reason))
        return kExitDone;
    return say::Failure(kExitInput, WithPath(str::kSenderWriteFailed, QFile::encodeName(output)),
                        reason.toStdString());
}

} // namespace outputs
