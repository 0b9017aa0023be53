#pragma once

#include "comm/control/ScreenControl.h"
#include "support/RecordingControl.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// A communication control for tests that hold only to the control's contract, together with
// the means to make its calls fail. The recording fake is one rig; a real control over a
// simulated screen is another.
class ControlRig {
public:
    virtual ~ControlRig() = default;
    virtual IScreenControl& Control() = 0;
    // The serial port number through which the control reaches its screen.
    virtual std::uint16_t Port() const = 0;
    // The nth call of that method from now (0: the next one) reports failure.
    virtual void FailCall(const std::string& method, std::size_t nth = 0) = 0;
};

struct ControlRigKind {
    const char* name; // a test-name part: letters and digits only
    std::function<std::unique_ptr<ControlRig>()> make;
};

inline void PrintTo(const ControlRigKind& kind, std::ostream* os) {
    *os << kind.name;
}

class FakeControlRig : public ControlRig {
public:
    IScreenControl& Control() override { return m_fake; }
    std::uint16_t Port() const override { return 3; }
    void FailCall(const std::string& method, std::size_t nth) override {
        m_fake.FailCall(method, nth);
    }

private:
    RecordingControl m_fake;
};

inline ControlRigKind FakeRigKind() {
    return {"Fake", [] { return std::make_unique<FakeControlRig>(); }};
}
