#include "comm/ControlFactory.h"

#include "comm/ScreenControl.h"

namespace {

// Stands in until the serial control is built: every port fails to open, and the face
// says why.
class CNoSerialControl : public IScreenControl {
public:
    bool OpenPort(std::uint16_t) override { return false; }
    void ClosePort() override {}
    bool SendScreenNumber(std::uint16_t) override { return false; }
    bool ResetScreen(std::uint16_t) override { return false; }
    bool SendScreenValue(std::uint16_t, std::uint16_t) override { return false; }
    bool SetProgramCount(std::uint16_t, std::uint16_t) override { return false; }
    bool SetScreenWidth(std::uint16_t, std::uint16_t) override { return false; }
    bool LivePlay(std::uint16_t, const ProgramRecord&) override { return false; }
    bool InsertPlay(std::uint16_t, const ProgramRecord&) override { return false; }
    bool SendProgram(std::uint16_t, std::uint16_t, const ProgramRecord&) override {
        return false;
    }
    bool IsPortOpen() const override { return false; }
    std::string LastError() const override { return "serial control not built yet"; }
};

} // namespace

std::unique_ptr<IScreenControl> CreateScreenControl() {
    return std::make_unique<CNoSerialControl>();
}
