#include "comm/lines/SerialLine.h"

#include "platform/MessageFormat.h"
#include "res/Strings.h"

#include <QSerialPort>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<SerialLine> SerialLine::Open(const std::string& device, const std::string& portName,
                                             std::int32_t baud, std::string& error) {
    const char* path = device.c_str();
    const char* name = portName.c_str();
    struct stat info {};
    if (::stat(path, &info) != 0) {
        error = errno == EACCES ? FormatMessage(str::kNoPermission, path, name)
                                : FormatMessage(str::kNoDeviceAdvice, path, name, name);
        return nullptr;
    }
    if (!S_ISCHR(info.st_mode)) {
        error = FormatMessage(str::kNotSerialDevice, path, name);
        return nullptr;
    }
    if (::access(path, R_OK | W_OK) != 0) {
        error = FormatMessage(str::kNoPermission, path, name);
        return nullptr;
    }

    auto serial = std::make_unique<QSerialPort>();
    // The port's lock is named after the device it opens: through a link (/dev/serial/by-id/...,
    // a simulator's --link) it must be the device's own name, or a program using the other
    // name would not find the port busy.
    char real[PATH_MAX];
    serial->setPortName(QString::fromUtf8(::realpath(path, real) ? real : path));
    serial->setBaudRate(baud);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial->open(QIODevice::ReadWrite)) {
        switch (serial->error()) {
        case QSerialPort::PermissionError: // access was granted: the lock is someone else's
        case QSerialPort::OpenError:
            error = FormatMessage(str::kDeviceBusy, path, name);
            break;
        case QSerialPort::DeviceNotFoundError:
            error = FormatMessage(str::kNoDevice, path, name);
            break;
        case QSerialPort::UnsupportedOperationError:
            error = FormatMessage(str::kBaudNotSupported, path, int{baud});
            break;
        default:
            error = FormatMessage(str::kCannotOpenDevice, path, name,
                                  serial->errorString().toStdString().c_str());
        }
        return nullptr;
    }
    serial->clear(); // answers left over from an earlier session
    return std::unique_ptr<SerialLine>(new SerialLine(std::move(serial), device));
}

SerialLine::SerialLine(std::unique_ptr<QSerialPort> port, std::string path)
    : m_port(std::move(port)), m_path(std::move(path)) {}

SerialLine::~SerialLine() {
    m_port->close();
}

SerialLine::Result SerialLine::Failure(const char* format) const {
    return {Result::Status::Failed,
            {},
            FormatMessage(format, m_path.c_str(), m_port->errorString().toStdString().c_str())};
}

SerialLine::Result SerialLine::Write(QByteArrayView bytes, int timeoutMs) {
    if (m_port->write(bytes.data(), bytes.size()) != bytes.size() ||
        (m_port->bytesToWrite() > 0 && !m_port->waitForBytesWritten(timeoutMs)))
        return Failure(str::kWriteFailed);
    return {};
}

SerialLine::Result SerialLine::Receive(int waitMs) {
    // Read by the port's own notifier while the event loop ran.
    if (m_port->bytesAvailable() > 0)
        return {Result::Status::Ok, m_port->readAll(), {}};
    pollfd pfd{static_cast<int>(m_port->handle()), POLLIN, 0};
    const int ready = ::poll(&pfd, 1, std::max(waitMs, 0));
    if (ready < 0 && errno != EINTR)
        return Failure(str::kLineReadFailed);
    if (ready > 0 && (pfd.revents & POLLIN)) {
        m_port->waitForReadyRead(0); // moves what the device holds into the port's buffer
        QByteArray bytes = m_port->readAll();
        if (!bytes.isEmpty())
            return {Result::Status::Ok, std::move(bytes), {}};
        // Readable but nothing to read: a hung-up terminal reads as end of file.
        if (!HungUp())
            return Failure(str::kLineReadFailed);
    }
    if (ready > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
        return {Result::Status::HungUp, {}, HangUpMessage()};
    return {Result::Status::Timeout, {}, {}};
}

bool SerialLine::HungUp() {
    pollfd pfd{static_cast<int>(m_port->handle()), POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

std::string SerialLine::HangUpMessage() const {
    return FormatMessage(str::kDeviceHungUp, m_path.c_str());
}
