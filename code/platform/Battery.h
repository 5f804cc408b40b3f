// Battery level from the kernel's power-supply class in sysfs.
#pragma once

#include <string>

constexpr const char* kPowerSupplyRoot = "/sys/class/power_supply";

// The charge of the machine's batteries from 0 to 1 (several batteries: their mean), or -1 when
// there is no battery (a desktop) or none can be read. Each entry of `root` whose "type" file
// says "Battery" and whose "present" file (when there) is not 0 counts; its level is "capacity"
// in percent, else energy_now / energy_full, else charge_now / charge_full.
float readBatteryLevel(const std::string& root = kPowerSupplyRoot);
