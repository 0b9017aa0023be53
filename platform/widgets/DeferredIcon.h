#pragma once

#include <QIcon>

#include <functional>

// An icon whose images are made by `make` the first time they are asked for (drawn, sized or
// listed), not when the icon is: reading image files wakes Qt's image readers, whose plugins
// a start-up that draws no icon need not load.
QIcon DeferredIcon(std::function<QIcon()> make);
