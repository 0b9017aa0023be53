#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <string>

// The line under the serial control: a serial device, or a serial device server reached over
// TCP (raw, or Telnet with RFC 2217). The control's frames, resends and bounds are the same on
// every line; a line only moves bytes and says when it is gone. Every call returns within the
// time it is given.
class ILineTransport {
public:
    struct Result {
        enum class Status { Ok, Timeout, HungUp, Failed };
        Status status = Status::Ok;
        QByteArray data;     // Receive: the bytes that came
        std::string message; // HungUp, Failed: what the user is told, in the system's words
    };

    virtual ~ILineTransport() = default;

    // Sends `bytes`, waiting at most `timeoutMs` for them to leave.
    virtual Result Write(QByteArrayView bytes, int timeoutMs) = 0;
    // The bytes that have come, waiting at most `waitMs` for some: Ok with at least one byte,
    // Timeout with none.
    virtual Result Receive(int waitMs) = 0;
    // Whether the other end is gone (a pulled adapter, a closed connection), without waiting.
    virtual bool HungUp() = 0;
    // Why, once HungUp() has said so.
    virtual std::string HangUpMessage() const = 0;
    // How much longer than the serial line's own time an answer may take on this line.
    virtual int AllowanceMs() const = 0;
};

// Opens the line `device` names: a device path, tcp://HOST:PORT or rfc2217://HOST:PORT, at
// `baud` (set on the device, or through RFC 2217; a raw TCP server keeps its own). `portName`
// ("COM1") is for the messages. Null and `error` set when it cannot be opened.
std::unique_ptr<ILineTransport> OpenLine(const std::string& device, const std::string& portName,
                                         std::int32_t baud, std::string& error);
