#include "comm/ControlFactory.h"

#include "comm/SerialControl.h"
#include "comm/SerialSettingsStore.h"

std::unique_ptr<IScreenControl> CreateScreenControl() {
    return std::make_unique<SerialControl>(LoadSerialSettings(), ProcessEnv);
}
