#pragma once

#include "comm/lines/LineTransport.h"

#include <cstdint>
#include <string>

// The lines (SerialLine, TcpLine, Rfc2217Line and the host lookup) live in a module of their
// own, loaded the first time a port opens: Qt SerialPort, Qt Network and the libraries they
// bring (udev, Kerberos, libproxy, ...) stay out of every program's start-up. This is the
// module's one entry, OpenLine's work.
extern "C" __attribute__((visibility("default"))) ILineTransport*
BarscreenOpenLine(const std::string& device, const std::string& portName, std::int32_t baud,
                  std::string& error);
using LineEntry = decltype(&BarscreenOpenLine);
inline constexpr char kLineEntryName[] = "BarscreenOpenLine";
