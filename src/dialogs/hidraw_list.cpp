/*
 * Lists the hidraw entries of a class folder by file name, each with the HID_NAME from its
 * device's uevent file, sorted by device number.
 */
#include "dialogs/hidraw_list.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// HID_NAME of the device's uevent file.
std::string productName(const fs::path& entry) {
    std::ifstream uevent(entry / "device" / "uevent");
    const std::string key = "HID_NAME=";
    for (std::string line; std::getline(uevent, line);) {
        // The first HID_NAME line wins; a missing uevent file gives an empty product.
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    }
    return {};
}

}  // namespace

std::vector<HidrawDevice> hidrawDevices(const fs::path& hidrawClassRoot) {
    std::vector<HidrawDevice> devices;
    std::error_code ec;
    // An error opening or stepping the folder ends the scan, keeping what was found, without
    // throwing.
    for (fs::directory_iterator it(hidrawClassRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("hidraw", 0) == 0) devices.push_back({name, productName(it->path())});
    }
    std::sort(devices.begin(), devices.end(), [](const HidrawDevice& a, const HidrawDevice& b) {
        // Shorter names come first, so hidraw9 sorts before hidraw10.
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    return devices;
}
