/*
 * Helpers behind the Radio dialog's rig list: display names, sort order, word filter and offered
 * speeds, with lower() making sorting and matching ignore letter case.
 */
#include "dialogs/rig_list.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <tuple>

namespace {

// Casting to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

std::string rigDisplayName(const RigModelEntry& m) {
    if (m.manufacturer.empty()) return m.model;
    return m.manufacturer + " " + m.model;
}

std::vector<RigModelEntry> sortedRigModels(std::vector<RigModelEntry> models) {
    auto key = [](const RigModelEntry& m) {
        // false sorts first, so manufacturer "Hamlib" leads; the model number settles equal names.
        return std::make_tuple(m.manufacturer != "Hamlib", lower(m.manufacturer), lower(m.model), m.number);
    };
    std::sort(models.begin(), models.end(),
              [&](const RigModelEntry& a, const RigModelEntry& b) { return key(a) < key(b); });
    return models;
}

// Words are split on whitespace; an empty filter matches every name.
bool rigNameMatches(const std::string& name, const std::string& filter) {
    const std::string haystack = lower(name);
    std::istringstream words(lower(filter));
    for (std::string word; words >> word;) {
        if (haystack.find(word) == std::string::npos) return false;
    }
    return true;
}

const std::vector<int32_t>& rigSpeeds() {
    static const std::vector<int32_t> speeds = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return speeds;
}
