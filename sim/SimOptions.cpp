/*
 * Turns the command line into a SimOptions, or into a message for the caller to show. One table of
 * options feeds both the parser and SimOptionTable, so names and help are written once.
 * ParseSimOptions settles help and version first, then checks which options go together, then
 * reads numbers and fractions through small tables that point into the result. The first thing
 * wrong ends the parse, and options not given keep the defaults of SimOptions.
 */
#include "sim/SimOptions.h"

#include "platform/WindowOptions.h"
#include "sim/screen/DotFont.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <algorithm>

namespace {

// A null value name makes the option a flag. A row here only makes the option known and
// documented; its value still has to be read in ParseSimOptions, under the same name.
const SimOption kOptions[] = {
    {"terminal", nullptr, "Draw the bar in this text terminal instead of a window."},
    {"headless", nullptr, "Show nothing: only answer the line (and write the log)."},
    {"device", "path", "Answer on this serial device instead of a new pseudo-terminal."},
    {"link", "path", "Make a symbolic link at this path to the pseudo-terminal."},
    {"tcp", "address:port",
     "Also offer the line on TCP (raw bytes), as a serial device server does: the editor "
     "sends to tcp://address:port. Example: 127.0.0.1:4001."},
    {"screen", "n", "The screen number it answers to, 0-63 (default 0)."},
    {"screens", "n,n,...",
     "Several screens on the line, as on a bus: each answers only its own number. "
     "Example: 0,5,9."},
    {"baud", "rate", "Line speed the bytes are paced at (default 9600)."},
    {"width", "dots", "Width of the bar until the editor sets it (default 160)."},
    {"dot", "pixels", "Dot pitch in the window (default: fit the screen)."},
    {"log", "file", "Write one JSON line per frame received and per change of state."},
    {"font", "file", "Unifont .hex file (default /usr/share/unifont/unifont.hex)."},
    {"seed", "n", "Seed of the fault injection (default 1)."},
    {"corrupt", "fraction", "Fault: change this fraction of the bytes, both directions."},
    {"drop-bytes", "fraction", "Fault: lose this fraction of the bytes, both directions."},
    {"drop-frames", "fraction", "Fault: ignore this fraction of the sound frames."},
    {"drop-acks", "fraction", "Fault: send no answer to this fraction of the frames."},
    {"delay-replies", "ms", "Fault: hold every answer back this long."},
    {"silent-after", "n", "Fault: answer nothing after n frames."},
    {"hangup-after", "n", "Fault: hang up the line when the frame after n frames comes."},
    {"refuse-program", "n",
     "Fault: refuse program n (0-221, 223 the power-on program) as bad arguments, as a screen "
     "that cannot take what it holds."},
    {"no-clock", nullptr,
     "Fault: an older screen without the clock: refuse SetClock as an unknown command."},
};

// Both bounds are allowed. Text that is no whole number, or too large for an int, is refused and
// leaves `out` as it was.
bool ToInt(const QString& text, int low, int high, int& out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return false;
    out = value;
    return true;
}

// 0 and 1 themselves are accepted: 0.25 is taken, 1.5 is refused and leaves `out` as it was.
bool ToFraction(const QString& text, double& out) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < 0 || value > 1)
        return false;
    out = value;
    return true;
}

// --screen N or --screens N,N,...: numbers 0-63, none twice.
bool ReadScreens(const QCommandLineParser& parser, std::vector<int>& screens,
                 std::string& message) {
    if (parser.isSet("screen") && parser.isSet("screens")) {
        message = "--screen and --screens exclude each other";
        return false;
    }
    // With neither option the default list, screen 0 alone, stays.
    if (!parser.isSet("screen") && !parser.isSet("screens"))
        return true;
    // Empty pieces are kept by the split, so "0,,5" or a trailing comma fails as a number below.
    const QStringList numbers = parser.isSet("screen")
                                    ? QStringList{parser.value("screen")}
                                    : parser.value("screens").split(QLatin1Char(','));
    // Drops the default 0, so that "5,9" gives 5 and 9 and not 0 as well.
    screens.clear();
    for (const QString& number : numbers) {
        int screen = 0;
        if (!ToInt(number.trimmed(), 0, 63, screen)) {
            message = "--screen and --screens take screen numbers from 0 to 63";
            return false;
        }
        // Compared as numbers, so "5,05" is a repeat too.
        if (std::find(screens.begin(), screens.end(), screen) != screens.end()) {
            message = "screen " + std::to_string(screen) + " is given twice";
            return false;
        }
        screens.push_back(screen);
    }
    return true;
}

} // namespace

// The span views a static array and stays valid for the whole run.
std::span<const SimOption> SimOptionTable() {
    return kOptions;
}

// Nothing is printed and the program is not ended here; the caller does both from `message` and
// `isHelp`. An empty result with `isHelp` false is an error.
std::optional<SimOptions> ParseSimOptions(const QStringList& arguments, std::string& message,
                                          bool& isHelp) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The simulated bar screen: answers the editor's frames on a pseudo-terminal or a serial "
        "device and shows the bar dot by dot.");
    parser.addHelpOption();
    parser.addVersionOption();
    // Read before the window's application takes Qt's own options out.
    AddWindowOptions(parser);
    for (const SimOption& o : kOptions) {
        if (o.valueName)
            parser.addOption(QCommandLineOption(o.name, o.help, o.valueName));
        else
            parser.addOption(QCommandLineOption(o.name, o.help));
    }
    isHelp = false;
    // parse() reports errors where process() would print them and exit. It comes before the help
    // check, so --help beside an unknown option gives the error.
    if (!parser.parse(arguments)) {
        message = parser.errorText().toStdString();
        return std::nullopt;
    }
    if (parser.isSet("help")) {
        isHelp = true;
        message = parser.helpText().toStdString();
        return std::nullopt;
    }
    // The version counts as help for the caller: a text that was asked for, not an error.
    if (parser.isSet("version")) {
        isHelp = true;
        message = "barscreen-sim " + QCoreApplication::applicationVersion().toStdString() + "\n";
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message = "unexpected argument " + parser.positionalArguments().first().toStdString();
        return std::nullopt;
    }

    SimOptions o;
    if (parser.isSet("terminal") && parser.isSet("headless")) {
        message = "--terminal and --headless exclude each other";
        return std::nullopt;
    }
    o.display = parser.isSet("terminal")   ? SimOptions::Display::Terminal
                : parser.isSet("headless") ? SimOptions::Display::Headless
                                           : SimOptions::Display::Window;
    o.device = parser.value("device").toStdString();
    o.link = parser.value("link").toStdString();
    // Tested by content, not by isSet: an empty --device or --link counts as not given.
    if (!o.device.empty() && !o.link.empty()) {
        message = "--link makes a link to a new pseudo-terminal; it does not go with --device";
        return std::nullopt;
    }
    if (parser.isSet("tcp")) {
        o.tcp = ParseNetworkPort("tcp://" + parser.value("tcp").toStdString());
        // QHostAddress takes only numeric addresses, so a host name such as localhost is refused.
        // The host is looked at only once the port has parsed.
        if (!o.tcp || QHostAddress(QString::fromStdString(o.tcp->host)).isNull()) {
            message = "--tcp takes an address and a port, such as 127.0.0.1:4001";
            return std::nullopt;
        }
        if (!o.device.empty()) {
            message = "--tcp offers a new pseudo-terminal; it does not go with --device";
            return std::nullopt;
        }
    }
    o.log = parser.value("log").toStdString();
    o.font = parser.isSet("font") ? parser.value("font").toStdString() : DotFont::kDefaultPath;

    // Each row ties an option to its bounds and to where its value goes. The targets point into
    // `o` and `seed`, which must outlive the loop.
    struct IntOption {
        const char* name;
        int low, high;
        int* target;
    };
    // Read through an int because the table holds int pointers; converted after the loop. The 1 is
    // the default seed.
    int seed = 1;
    const IntOption ints[] = {
        {"baud", 300, 4000000, &o.baud},
        {"width", 1, 1024, &o.width},
        {"dot", 1, 64, &o.dot},
        {"seed", 0, 2147483647, &seed},
        {"delay-replies", 0, 60000, &o.faults.replyDelayMs},
        {"silent-after", 0, 1000000000, &o.faults.silentAfter},
        {"hangup-after", 0, 1000000000, &o.faults.hangUpAfter},
        {"refuse-program", 0, 223, &o.faults.refuseProgram},
    };
    // Only options given are converted. "--baud 200" ends here with the message that it takes a
    // whole number from 300 to 4000000. The pitch 0, fit the screen, is below the bound of --dot
    // and comes only from leaving it out.
    for (const IntOption& i : ints) {
        if (parser.isSet(i.name) && !ToInt(parser.value(i.name), i.low, i.high, *i.target)) {
            message = std::string("--") + i.name + " takes a whole number from " +
                      std::to_string(i.low) + " to " + std::to_string(i.high);
            return std::nullopt;
        }
    }
    o.faults.seed = static_cast<std::uint32_t>(seed);
    o.faults.noClock = parser.isSet("no-clock");
    if (!ReadScreens(parser, o.screens, message))
        return std::nullopt;
    struct FractionOption {
        const char* name;
        double* target;
    };
    // --drop-acks fills dropReplies: the option and the field have different names.
    const FractionOption fractions[] = {
        {"corrupt", &o.faults.corruptBytes},
        {"drop-bytes", &o.faults.dropBytes},
        {"drop-frames", &o.faults.dropFrames},
        {"drop-acks", &o.faults.dropReplies},
    };
    for (const FractionOption& f : fractions) {
        if (parser.isSet(f.name) && !ToFraction(parser.value(f.name), *f.target)) {
            message = std::string("--") + f.name + " takes a fraction from 0 to 1";
            return std::nullopt;
        }
    }
    return o;
}
