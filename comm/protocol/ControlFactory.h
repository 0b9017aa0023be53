#pragma once

#include "comm/control/ScreenControl.h"

#include <memory>

// The program's communication control; null when it cannot be created.
std::unique_ptr<IScreenControl> CreateScreenControl();
