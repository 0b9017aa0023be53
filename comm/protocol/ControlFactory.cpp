/*
 * Builds the screen control and hands it LoadSerialSettings as a function, without calling it
 * here.
 */
#include "comm/protocol/ControlFactory.h"

#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"

std::unique_ptr<IScreenControl> CreateScreenControl() {
    auto control = std::make_unique<SerialControl>();
    control->TakeSettingsOnFirstOpen(LoadSerialSettings);
    return control;
}
