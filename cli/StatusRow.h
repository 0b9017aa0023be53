#pragma once

#include "fleet/ScreenStatus.h"

#include <QString>

// What a screen's agent reports, as the lines of status and publish say it.
QString Outcome(const ScreenStatus& status);
// The line of `status` for the screen `name`, under the heading of status's table.
QString StatusRow(const QString& name, const ScreenStatus& status);
