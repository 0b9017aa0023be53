// barscreen-cli: the sender for scripts, on the core alone, with no window and no display.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>
#include <utility>

int main(int argc, char** argv) {
    // The serial port's notifiers need an application object; no display is needed.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("barscreen-cli"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
    // Qt's own words about a wrong command line, in Chinese as the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    // A write past a file size limit must fail and be reported, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QCommandLineParser parser;
    int status = 0;
    const std::optional<Invocation> run =
        ReadCommandLine(QCoreApplication::arguments(), parser, status);
    if (!run)
        return status;
    const std::pair<const char*, int (*)(const Invocation&)> commands[] = {
        {"send", RunSend},       {"live", RunLive},          {"insert", RunInsert},
        {"reset", RunReset},     {"convert", RunConvert},    {"show", RunShow},
        {"preview", RunPreview}, {"publish", RunOverBroker}, {"status", RunOverBroker},
        {"clock", RunClock},     {"schedule", RunSchedule},
    };
    if (run->IsSet("broker"))
        return RunOverBroker(*run);
    for (const auto& [name, command] : commands)
        if (run->command == QLatin1String(name))
            return command(*run);
    return status;
}
