// barscreen-cli: the sender for scripts, on the core alone, with no window and no display.
#include "cli/CommandLine.h"
#include "cli/Messages.h"
#include "platform/ChineseTexts.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// An argument that is not UTF-8 (a GBK name from a Windows share) would be read with
// replacement characters and name another file: it is refused, shown byte for byte.
bool ArgumentsAreUtf8(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArray bytes(argv[i]);
        const QString decoded = utf8.decode(bytes);
        if (!utf8.hasError())
            continue;
        QByteArray shown;
        for (const char c : bytes)
            shown += static_cast<unsigned char>(c) < 0x80
                         ? QByteArray(1, c)
                         : "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16);
        say::Line(QString::asprintf(str::kSenderArgumentNotUtf8, shown.constData()));
        return false;
    }
    return true;
}

// Output cut short (a full disk, a closed file) must not pass for success.
int Finished(int status) {
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout))
        return status;
    return say::Failure(kExitInput, Text(str::kSenderStdoutFailed),
                        flushed ? std::string() : std::strerror(error));
}

} // namespace

int main(int argc, char** argv) {
    // The serial port's notifiers need an application object; no display is needed.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("barscreen-cli"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
    // Qt's own words about a wrong command line, in Chinese as the rest.
    UseChineseTexts();
    // A write past a file size limit must fail and be reported, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!ArgumentsAreUtf8(argc, argv))
        return kExitInput;

    QCommandLineParser parser;
    int status = 0;
    const std::optional<Invocation> run =
        ReadCommandLine(QCoreApplication::arguments(), parser, status);
    return Finished(run ? run->Run() : status);
}
