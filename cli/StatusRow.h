#pragma once

#include "fleet/ScreenName.h"
#include "fleet/ScreenStatus.h"

#include <QString>

// What a screen's agent reports, as the lines of status and publish say it.
QString Outcome(const ScreenStatus& status);
// One line a screen: its name and what came of the command there.
void Tell(const ScreenName& name, const QString& outcome);
// The line of `status` for the screen `name`, under the heading of status's table.
QString StatusRow(const QString& name, const ScreenStatus& status);
