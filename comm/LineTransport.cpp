#include "comm/LineTransport.h"

#include "comm/MessageFormat.h"
#include "comm/NetworkLineLoader.h"
#include "comm/NetworkPort.h"
#include "comm/SerialLine.h"
#include "res/Strings.h"

std::unique_ptr<ILineTransport> OpenLine(const std::string& device, const std::string& portName,
                                         std::int32_t baud, std::string& error) {
    if (!IsNetworkPort(device))
        return SerialLine::Open(device, portName, baud, error);
    const std::optional<NetworkPort> address = ParseNetworkPort(device);
    if (!address) {
        error = FormatMessage(str::kBadNetworkPort, device.c_str(), portName.c_str());
        return nullptr;
    }
    std::string reason;
    const NetworkLineEntry openLine = LoadNetworkLineModule(NetworkLineModulePath(), reason);
    if (!openLine) {
        error = FormatMessage(str::kNetworkModuleMissing, portName.c_str(), reason.c_str());
        return nullptr;
    }
    return std::unique_ptr<ILineTransport>(openLine(*address, baud, error));
}
