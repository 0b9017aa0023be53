#include "support/ScreenLink.h"

#include "platform/Gbk.h"

#include <gtest/gtest.h>

#include <cstring>

std::optional<std::string> NoEnv(const std::string&) {
    return std::nullopt;
}

ScreenLink::ScreenLink(const FaultPlan& faults, std::uint8_t screen, int baud) {
    std::string error;
    std::optional<LineDevice> device = OpenPseudoTerminal(error);
    if (!device) {
        ADD_FAILURE() << error;
        return;
    }
    SerialSettings settings;
    settings.devices[0] = device->path;
    settings.baudRate = baud;
    line = std::make_unique<ScreenLine>(std::move(*device), baud, screen, 160, faults);
    line->SetLog([this](const QJsonObject& entry) { log.push_back(entry); });
    line->Start();
    control = std::make_unique<SerialControl>(settings, NoEnv);
}

std::vector<QJsonObject> ScreenLink::Log() {
    return line->WithEngine([this](ScreenEngine&) { return log; });
}

int ScreenLink::CountLog(const char* event, const char* outcome) {
    int n = 0;
    for (const QJsonObject& entry : Log())
        if (entry["event"].toString() == event &&
            (*outcome == 0 || entry["outcome"].toString() == outcome))
            ++n;
    return n;
}

ProgramRecord MakeProgram(const char* utf8, std::vector<std::uint8_t> colours, std::uint8_t mode,
                          std::uint8_t speed, std::uint8_t delay, std::uint8_t dateTime) {
    ProgramRecord r;
    r.Clear();
    r.SetEntryMode(mode);
    r.SetSpeed(speed);
    r.SetDelay(delay);
    r.SetDateTimeFlag(dateTime);
    const std::string text = gbk::EncodeUtf8(utf8);
    char buffer[ProgramRecord::kCells] = {};
    std::memcpy(buffer, text.data(), std::min(text.size(), sizeof buffer));
    r.SetText(buffer);
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i)
        r.SetCellColour(i, colours[i % colours.size()]);
    return r;
}
