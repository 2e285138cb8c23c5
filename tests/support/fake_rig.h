#pragma once

#include "transmit/fake_rig_control.h"
#include "transmit/rig_controller.h"

#include <memory>

// Gives `rig` a fake rig to talk to; the rig thread owns it, the test looks at it.
inline FakeRigControl* fitFakeRig(RigController& rig) {
    auto control = std::make_unique<FakeRigControl>();
    FakeRigControl* fake = control.get();
    rig.setRigControl(std::move(control));
    return fake;
}
