/*
 * Picks the kind of line from the device text and hands the opened line back as a raw pointer that
 * the caller then owns; a failure gives null.
 */
#include "comm/lines/LineModule.h"

#include "comm/lines/NetworkPort.h"
#include "comm/lines/Rfc2217Line.h"
#include "comm/lines/SerialLine.h"
#include "comm/lines/TcpLine.h"
#include "platform/MessageFormat.h"
#include "res/Strings.h"

#include <memory>

extern "C" ILineTransport* BarscreenOpenLine(const std::string& device, const std::string& portName,
                                             std::int32_t baud, std::string& error) {
    if (!IsNetworkPort(device))
        return SerialLine::Open(device, portName, baud, error).release();
    const std::optional<NetworkPort> address = ParseNetworkPort(device);
    if (!address) {
        error = FormatMessage(str::kBadNetworkPort, device.c_str(), portName.c_str());
        return nullptr;
    }
    std::unique_ptr<TcpLine> line = address->protocol == NetworkPort::Protocol::Rfc2217
                                        ? std::make_unique<Rfc2217Line>(*address)
                                        : std::make_unique<TcpLine>(*address);
    // On failure the unique_ptr destroys the unopened line on return, and error stays as Open left
    // it.
    if (!line->Open(baud, error))
        return nullptr;
    return line.release();
}
