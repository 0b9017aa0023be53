#include "app/CommandLine.h"

#include "platform/WindowOptions.h"
#include "res/Strings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

QString StartFileFromCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(str::kCliDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    // Read before the window's application takes Qt's own options out.
    AddWindowOptions(parser);
    parser.addPositionalArgument(QString::fromUtf8(str::kCliFileName),
                                 QString::fromUtf8(str::kCliFileHelp),
                                 QString::fromUtf8(str::kCliFileSyntax));
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
                     str::kCliOneFile);
        std::exit(EXIT_FAILURE);
    }
    // Absolute, so that the working folder and the next start find the file again.
    return files.isEmpty() ? QString()
                           : QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath());
}
