#pragma once

#include "transmit/rig_control.h"

#include <string>
#include <vector>

// "Icom IC-7300", as the Radio dialog lists a model.
std::string rigDisplayName(const RigModelEntry& m);

// The models in the Radio dialog's order: by manufacturer, then model, with
// Hamlib's own (the network and dummy rigs) first.
std::vector<RigModelEntry> sortedRigModels(std::vector<RigModelEntry> models);

// True when every word of `filter` is found in `name`, in any letter case.
bool rigNameMatches(const std::string& name, const std::string& filter);

// The serial speeds offered; 0 stands for the rig's own default.
const std::vector<int32_t>& rigSpeeds();
