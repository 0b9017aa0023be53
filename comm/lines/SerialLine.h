#pragma once

#include "comm/lines/LineTransport.h"

#include <memory>
#include <string>

class QSerialPort;

// A serial device through QSerialPort: 8 data bits, no parity, 1 stop bit, no flow control.
class SerialLine final : public ILineTransport {
public:
    // The device at `path`, or null and `error` saying why (missing, not a serial device, no
    // permission, busy, speed not taken). `portName` ("COM1") is for the messages.
    static std::unique_ptr<SerialLine> Open(const std::string& path, const std::string& portName,
                                            std::int32_t baud, std::string& error);
    ~SerialLine() override;

    Result Write(QByteArrayView bytes, int timeoutMs) override;
    Result Receive(int waitMs) override;
    bool HungUp() override;
    std::string HangUpMessage() const override;
    int AllowanceMs() const override { return 0; }

private:
    SerialLine(std::unique_ptr<QSerialPort> port, std::string path);
    Result Failure(const char* format) const;

    std::unique_ptr<QSerialPort> m_port;
    std::string m_path;
};
