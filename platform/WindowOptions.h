#pragma once

class QCommandLineParser;

// Qt's own options of a window program (QGuiApplication, QApplication: -platform, -style,
// -reverse, ...), known to `parser` and hidden from its help, so that a program reads its
// command line before the display is needed and leaves them to Qt. They are written with one
// dash, so `parser` takes "-style" as one option, not as -s -t -y ...
void AddWindowOptions(QCommandLineParser& parser);
