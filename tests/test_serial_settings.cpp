#include "comm/SerialSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SerialSettingsFile : public ::testing::Test {
protected:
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
    qunsetenv("BARSCREEN_COM2");
    EXPECT_EQ(DescribePortDevice(LoadSerialSettings(), 2), "/dev/ttyUSB1");
}

TEST_F(SerialSettingsFile, UnusableSpeedKeepsTheDefault) {
    for (const char* text : {"BaudRate = \"fast\"\n", "BaudRate = \"-5\"\n", "\x01\x02garbage"}) {
        Write(text);
        EXPECT_EQ(LoadSerialSettings().baudRate, 9600) << text;
    }
}
