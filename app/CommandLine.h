#pragma once

#include <QString>
#include <QStringList>

// `barscreen [FILE]`: the data file to open in place of the last one, as an absolute path;
// empty when none is named. --help and --version are answered, and an unknown option or a
// second file refused with a message, and the program ends there.
QString StartFileFromCommandLine(const QStringList& arguments);
