/*
 * Builds the TCP or RFC 2217 line an address asks for and opens it before handing it over.
 */
#include "comm/NetworkLineModule.h"

#include "comm/Rfc2217Line.h"
#include "comm/TcpLine.h"

#include <memory>

extern "C" ILineTransport* BarscreenOpenNetworkLine(const NetworkPort& address, std::int32_t baud,
                                                    std::string& error) {
    std::unique_ptr<TcpLine> line = address.protocol == NetworkPort::Protocol::Rfc2217
                                        ? std::make_unique<Rfc2217Line>(address)
                                        : std::make_unique<TcpLine>(address);
    if (!line->Open(baud, error))
        return nullptr;
    // Ownership leaves as a raw pointer; on failure the unique_ptr has already freed the line.
    return line.release();
}
