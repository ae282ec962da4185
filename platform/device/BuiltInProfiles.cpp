#include "platform/device/BuiltInProfiles.h"

namespace {

DeviceProfile DefaultProfile()
{
    DeviceProfile profile;
    profile.name = "default";
    profile.windowScale = 0; // fit the desktop
    return profile;
}

DeviceProfile QvgaProfile()
{
    DeviceProfile profile = DefaultProfile();
    profile.name = "qvga";
    profile.screenWidth = 240;
    profile.screenHeight = 320;
    return profile;
}

DeviceProfile SmartphoneProfile()
{
    DeviceProfile profile = QvgaProfile();
    profile.name = "smartphone";
    profile.platformType = "Smartphone";
    profile.osMajor = 4;
    profile.osMinor = 21;
    return profile;
}

DeviceProfile DemoProfile()
{
    DeviceProfile profile = DefaultProfile();
    profile.name = "demo";
    profile.identitySource = IdentitySource::Profile;
    profile.identity.manufacturer = "Kelvane";
    profile.identity.model = "Demo handset";
    profile.identity.revision = "1.0";
    profile.identity.serialNumber = "351695012345678";
    profile.simulatedChipPort = "COM4:";
    return profile;
}

} // namespace

std::optional<DeviceProfile> BuiltInProfile(std::string_view name)
{
    if (name == "default")
        return DefaultProfile();
    if (name == "qvga")
        return QvgaProfile();
    if (name == "smartphone")
        return SmartphoneProfile();
    if (name == "demo")
        return DemoProfile();
    return std::nullopt;
}

std::vector<std::string> BuiltInProfileNames()
{
    return {"default", "qvga", "smartphone", "demo"};
}
