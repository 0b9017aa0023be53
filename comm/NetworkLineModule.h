#pragma once

#include "comm/LineTransport.h"
#include "comm/NetworkPort.h"

#include <cstdint>
#include <string>

// The lines to serial device servers (TcpLine, Rfc2217Line and their host lookup) live in a
// module of their own, loaded the first time such a port opens: Qt Network and the eight
// libraries it brings stay out of every program's start-up. This is the module's one entry.
//
// Connects to `address` and sets the line up at `baud`; the caller owns the line. Null and
// `error` set when it cannot.
extern "C" ILineTransport* BarscreenOpenNetworkLine(const NetworkPort& address, std::int32_t baud,
                                                    std::string& error);
using NetworkLineEntry = decltype(&BarscreenOpenNetworkLine);
inline constexpr char kNetworkLineEntryName[] = "BarscreenOpenNetworkLine";
