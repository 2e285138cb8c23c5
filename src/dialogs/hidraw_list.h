#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A hidraw device, with the product name of the USB device behind it.
struct HidrawDevice {
    std::string name;     // "hidraw1"
    std::string product;  // "C-Media Electronics Inc. USB Audio Device", or empty
};

// The hidraw devices present, found through the hidraw class folder
// (normally /sys/class/hidraw) without opening any, in number order.
std::vector<HidrawDevice> hidrawDevices(const std::filesystem::path& hidrawClassRoot);
