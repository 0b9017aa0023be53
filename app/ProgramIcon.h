#pragma once

#include <QIcon>

// Icon 128, the program's own: the drawing at each size in the resources, so that the window
// system and the About box take the one that fits.
QIcon ProgramIcon();
