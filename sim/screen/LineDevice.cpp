/*
 * Opens and closes the descriptors the simulated screen talks through. A pseudo-terminal is
 * created, unlocked and held open from its other end; a serial device is opened by path and set to
 * the speed asked for. Both are put in raw mode, so protocol bytes pass unchanged, and the
 * screen's end is non-blocking. On failure the open functions write the error text, close what
 * they had opened and return nothing; on success the caller must call CloseLineDevice.
 */
#include "sim/screen/LineDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t SpeedOf(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    // B0 marks a speed that is not supported. As a real setting it would mean hanging up the line,
    // so OpenSerialDevice must refuse it before using it.
    default:
        return B0;
    }
}

// Reads errno, so it must run before any other call that could change it; the callers build the
// message before they close the device.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

std::optional<LineDevice> OpenPseudoTerminal(std::string& error) {
    LineDevice device;
    device.pseudoTerminal = true;
    device.fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device.fd < 0) {
        error = SystemError("cannot create a pseudo-terminal");
        return std::nullopt;
    }
    char name[128];
    // The other end can be opened only after grantpt and unlockpt, so this comes before the open
    // below.
    if (grantpt(device.fd) != 0 || unlockpt(device.fd) != 0 ||
        ptsname_r(device.fd, name, sizeof name) != 0) {
        error = SystemError("cannot set up the pseudo-terminal");
        CloseLineDevice(device);
        return std::nullopt;
    }
    device.path = name;
    // Holding the other end open keeps the line up while the editor has the port closed
    // (it opens and closes it several times a run); the terminal settings made here, raw
    // bytes with no echo, belong to the terminal and so hold for the editor's end too.
    device.keepAlive = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (device.keepAlive < 0 || tcgetattr(device.keepAlive, &tio) != 0) {
        error = SystemError("cannot open " + device.path);
        CloseLineDevice(device);
        return std::nullopt;
    }
    // Without raw mode the terminal would echo the screen's replies back to it and translate or
    // act on some control bytes.
    cfmakeraw(&tio);
    tcsetattr(device.keepAlive, TCSANOW, &tio);
    return device;
}

std::optional<LineDevice> OpenSerialDevice(const std::string& path, int baud, std::string& error) {
    // Checked before opening, so a wrong speed never touches the device.
    const speed_t speed = SpeedOf(baud);
    if (speed == B0) {
        error = "unsupported line speed " + std::to_string(baud);
        return std::nullopt;
    }
    LineDevice device;
    device.path = path;
    device.fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device.fd < 0) {
        error = SystemError("cannot open " + path);
        return std::nullopt;
    }
    termios tio{};
    // This call fails on anything that is not a terminal, such as a regular file.
    if (tcgetattr(device.fd, &tio) != 0) {
        error = SystemError(path + " is not a serial device");
        CloseLineDevice(device);
        return std::nullopt;
    }
    cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect works; CREAD turns
    // the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // One stop bit, no parity and no hardware flow control; cfmakeraw has already chosen 8 data
    // bits.
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(device.fd, TCSANOW, &tio) != 0) {
        error = SystemError("cannot set up " + path);
        CloseLineDevice(device);
        return std::nullopt;
    }
    return device;
}

// Works on a half-opened device and may be called twice, since a closed descriptor is set to -1
// and skipped.
void CloseLineDevice(LineDevice& device) {
    if (device.fd >= 0)
        ::close(device.fd);
    if (device.keepAlive >= 0)
        ::close(device.keepAlive);
    device.fd = device.keepAlive = -1;
}

void RemoveLinkTo(const std::string& link, const std::string& target) {
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // missing path or one that is not a link gives -1 and is left alone.
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    // The comparison spares a link that has been pointed elsewhere in the meantime.
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target)
        ::unlink(link.c_str());
}
