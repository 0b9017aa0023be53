#pragma once

#include "comm/lines/LineModule.h"

#include <QString>

#include <string>

// Where the lines' module is: beside the installed program in the install's library folder
// (../lib/barscreen from bin), and at the same place relative to any program of the build
// tree, whose programs all sit one folder below the tree's top.
QString LineModulePath();

// The module's entry, loaded from `path` and kept loaded for the process (the lines' code is
// in it); null and `reason` when it cannot be loaded.
LineEntry LoadLineModule(const QString& path, std::string& reason);
