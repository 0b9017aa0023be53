/*
 * Reads the serial settings over a set of defaults, so that a file that will not open or a value
 * that is absent leaves the default standing, and resolves a port to its device for display.
 */
#include "comm/protocol/SerialSettingsStore.h"

#include "platform/SettingsFile.h"

#include <QString>

SerialSettings LoadSerialSettings() {
    SerialSettings settings;
    SettingsFile store;
    // Read only: a sender does not make the window's settings file.
    if (store.Open("Wendrell", false) != SettingsResult::Ok)
        return settings;
    for (int port = 1; port <= SerialSettings::kPorts; ++port) {
        const QByteArray name = "Com" + QByteArray::number(port);
        if (std::optional<QByteArray> device = store.Text(name))
            settings.devices[static_cast<std::size_t>(port - 1)] = device->trimmed().toStdString();
    }
    if (std::optional<QByteArray> baud = store.Text("BaudRate")) {
        bool ok = false;
        const int value = baud->trimmed().toInt(&ok);
        // "9600 " is trimmed and taken; "0" or "fast" leaves the default, as OpenPort refuses a
        // rate that is not positive.
        if (ok && value > 0)
            settings.baudRate = value;
    }
    store.Close();
    return settings;
}

QString DescribePortDevice(const SerialSettings& settings, int port) {
    return QString::fromStdString(
        ResolvePortDevice(static_cast<std::uint16_t>(port), settings, ProcessEnv));
}
