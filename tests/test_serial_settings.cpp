/*
 * Checks how serial ports get their device and speed from a settings file, an environment variable
 * or built-in defaults, and how device server addresses are parsed. The settings tests write a
 * file into a temporary configuration folder, load it afresh and compare the resulting devices or
 * speed. The address test needs no file and hands text straight to the parser.
 */
#include "comm/lines/NetworkPort.h"
#include "comm/protocol/SerialSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SerialSettingsFile : public ::testing::Test {
protected:
    // Clears the override too, so that a value from the shell or an earlier test can't outrank the
    // file. The subfolder must exist because Write opens the file without creating folders.
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        qunsetenv("BARSCREEN_COM2");
        QDir(dir.path()).mkpath("Korvo");
    }
    void Write(const QByteArray& text) {
        QFile f(dir.path() + "/Korvo/Wendrell.conf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SerialSettingsFile, HandWrittenLinesMapPortsAndSpeed) {
    // With no Com2 line, devices[1] stays empty and port 2 falls back to /dev/ttyS1. Port numbers
    // start at 1, indexes at 0.
    Write("Com1 = \"/dev/ttyUSB0\"\nCom3 = \"/dev/serial/by-id/usb-x\"\nBaudRate = \"19200\"\n");
    SerialSettings s = LoadSerialSettings();
    EXPECT_EQ(s.devices[0], "/dev/ttyUSB0");
    EXPECT_EQ(s.devices[1], "");
    EXPECT_EQ(s.devices[2], "/dev/serial/by-id/usb-x");
    EXPECT_EQ(s.baudRate, 19200);
    EXPECT_EQ(DescribePortDevice(LoadSerialSettings(), 1), "/dev/ttyUSB0");
    EXPECT_EQ(DescribePortDevice(LoadSerialSettings(), 2), "/dev/ttyS1");
}

TEST_F(SerialSettingsFile, EnvironmentOverridesForOneRun) {
    Write("Com2 = \"/dev/ttyUSB1\"\n");
    qputenv("BARSCREEN_COM2", "/dev/pts/9");
    EXPECT_EQ(DescribePortDevice(LoadSerialSettings(), 2), "/dev/pts/9");
    // The same file now decides again, so the override was not stored in it.
    qunsetenv("BARSCREEN_COM2");
    EXPECT_EQ(DescribePortDevice(LoadSerialSettings(), 2), "/dev/ttyUSB1");
}

TEST_F(SerialSettingsFile, UnusableSpeedKeepsTheDefault) {
    for (const char* text : {"BaudRate = \"fast\"\n", "BaudRate = \"-5\"\n", "\x01\x02garbage"}) {
        Write(text);
        EXPECT_EQ(LoadSerialSettings().baudRate, 9600) << text;
    }
}

TEST_F(SerialSettingsFile, DeviceServersStandWhereDevicesDo) {
    Write("Com1 = \"rfc2217://screen-pi.local:3001\"\nCom2 = \"/dev/ttyUSB1\"\n");
    qputenv("BARSCREEN_COM2", "tcp://192.168.1.50:4001");
    const SerialSettings s = LoadSerialSettings();
    EXPECT_EQ(DescribePortDevice(s, 1), "rfc2217://screen-pi.local:3001");
    EXPECT_EQ(DescribePortDevice(s, 2), "tcp://192.168.1.50:4001");
    qunsetenv("BARSCREEN_COM2");
}

TEST(NetworkPort, AddressesAreReadAsWritten) {
    using P = NetworkPort::Protocol;
    struct Case {
        const char* text;
        P protocol;
        const char* host;
        int port;
        const char* hostPort;
    };
    // Scheme case is ignored but host case is kept. Brackets around an IPv6 host are dropped in
    // host and put back by HostPort; 1 and 65535 are the ends of the port range.
    const Case good[] = {
        {"tcp://127.0.0.1:2000", P::Raw, "127.0.0.1", 2000, "127.0.0.1:2000"},
        {"rfc2217://screen-pi.local:3001", P::Rfc2217, "screen-pi.local", 3001,
         "screen-pi.local:3001"},
        {"TCP://Shop:1", P::Raw, "Shop", 1, "Shop:1"},
        {"RFC2217://[::1]:65535", P::Rfc2217, "::1", 65535, "[::1]:65535"},
    };
    for (const Case& c : good) {
        const std::optional<NetworkPort> p = ParseNetworkPort(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->protocol, c.protocol) << c.text;
        EXPECT_EQ(p->host, c.host) << c.text;
        EXPECT_EQ(p->port, c.port) << c.text;
        EXPECT_EQ(p->HostPort(), c.hostPort) << c.text;
    }
    // The scheme alone makes IsNetworkPort true, so a malformed address is still told apart from a
    // device path.
    for (const char* bad : {"tcp://host", "tcp://:2000", "tcp://host:", "tcp://host:0",
                            "tcp://host:65536", "tcp://host:20x", "tcp://host:+80", "tcp://::1:20",
                            "tcp://[::1]20", "tcp://host:2000/", "tcp://a b:20", "rfc2217://"}) {
        EXPECT_TRUE(IsNetworkPort(bad)) << bad;
        EXPECT_FALSE(ParseNetworkPort(bad)) << bad;
    }
    for (const char* device : {"/dev/ttyUSB0", "tcp:/host:20", "/tmp/tcp://x:1"})
        EXPECT_FALSE(IsNetworkPort(device)) << device;
}
