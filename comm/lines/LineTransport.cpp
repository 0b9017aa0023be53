/*
 * Loads the lines' module, asks its entry for the line and takes ownership of the raw pointer that
 * comes back; a null from the entry becomes an empty unique_ptr.
 */
#include "comm/lines/LineTransport.h"

#include "comm/lines/LineModuleLoader.h"
#include "platform/MessageFormat.h"
#include "res/Strings.h"

std::unique_ptr<ILineTransport> OpenLine(const std::string& device, const std::string& portName,
                                         std::int32_t baud, std::string& error) {
    std::string reason;
    const LineEntry openLine = LoadLineModule(LineModulePath(), reason);
    if (!openLine) {
        error = FormatMessage(str::kLineModuleMissing, portName.c_str(), reason.c_str());
        return nullptr;
    }
    return std::unique_ptr<ILineTransport>(openLine(device, portName, baud, error));
}
