/*
 * Registers two tables of names with the caller's parser, one of options that take a value and one
 * of plain switches. It has to run before the parser parses.
 */
#include "platform/WindowOptions.h"

#include <QCommandLineParser>

void AddWindowOptions(QCommandLineParser& parser) {
    static const char* const kWithValue[] = {
        "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "display",         "geometry",           "style",         "stylesheet"};
    static const char* const kFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : kWithValue) {
        // The value name makes the option take a value: without it, "offscreen" in "-platform
        // offscreen" would be left as a positional argument.
        QCommandLineOption option(QString::fromLatin1(name), {}, QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}
