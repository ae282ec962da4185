#pragma once
// The emulated devices that need no profile file.
#include "platform/device/DeviceProfile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "default": a 480x640 Pocket PC 5.2 reading gpsd on 127.0.0.1:2947, no telephony line.
// "qvga": the same at 240x320.
// "smartphone": an old Smartphone (4.21) at 240x320.
// "demo": the serial handset model ("351695012345678") with a simulated GPS chip
//         on a pseudo-terminal as COM4:, so the whole serial path runs.
std::optional<DeviceProfile> BuiltInProfile(std::string_view name);

std::vector<std::string> BuiltInProfileNames();
