#pragma once

#include "comm/PortMap.h"

#include <QString>

// The serial line settings of the settings file: the values Com1 ... Com8 (device paths)
// and BaudRate (decimal text). Missing or unusable values give the defaults.
SerialSettings LoadSerialSettings();

// The device that port `port` (1 = COM1) is sent to in this run, for the user to see.
QString DescribePortDevice(int port);
