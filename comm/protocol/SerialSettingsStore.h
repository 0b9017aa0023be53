#pragma once

#include "comm/protocol/PortMap.h"

#include <QString>

// The serial line settings of the settings file: the values Com1 ... Com8 (device paths)
// and BaudRate (decimal text). Missing or unusable values give the defaults.
SerialSettings LoadSerialSettings();

// The device that port `port` (1 = COM1) is sent to in this run under `settings`, for the
// user to see.
QString DescribePortDevice(const SerialSettings& settings, int port);
