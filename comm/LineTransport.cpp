/*
 * Chooses the line for a device string, serial or network, and opens it at the given baud rate.
 */
#include "comm/LineTransport.h"

#include "comm/MessageFormat.h"
#include "comm/NetworkPort.h"
#include "comm/Rfc2217Line.h"
#include "comm/SerialLine.h"
#include "comm/TcpLine.h"
#include "res/Strings.h"

std::unique_ptr<ILineTransport> OpenLine(const std::string& device, const std::string& portName,
                                         std::int32_t baud, std::string& error) {
    if (!IsNetworkPort(device))
        return SerialLine::Open(device, portName, baud, error);
    const std::optional<NetworkPort> address = ParseNetworkPort(device);
    // Text can look like a network port and still not parse; it is then an error, not tried as a
    // serial device.
    if (!address) {
        error = FormatMessage(str::kBadNetworkPort, device.c_str(), portName.c_str());
        return nullptr;
    }
    std::unique_ptr<TcpLine> line = address->protocol == NetworkPort::Protocol::Rfc2217
                                        ? std::make_unique<Rfc2217Line>(*address)
                                        : std::make_unique<TcpLine>(*address);
    // A line that fails to open is destroyed here.
    if (!line->Open(baud, error))
        return nullptr;
    return line;
}
