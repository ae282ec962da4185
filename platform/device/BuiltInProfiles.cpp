/*
 * Builds the named device profiles in code, each as a small set of changes to another or to the
 * defaults of DeviceProfile. A table pairs each name with its maker function, and both the lookup
 * and the name list walk that table.
 */
#include "platform/device/BuiltInProfiles.h"

namespace {

DeviceProfile DefaultProfile()
{
    DeviceProfile profile;
    profile.windowScale = 0; // fit the desktop
    return profile;
}

DeviceProfile QvgaProfile()
{
    DeviceProfile profile = DefaultProfile();
    profile.screenWidth = 240;
    profile.screenHeight = 320;
    profile.screenSizeGiven = true; // the device this base names is its size
    return profile;
}

// Takes the 240x320 size and the fit-to-desktop scale from the profile it starts from, so a change
// there reaches this one too.
DeviceProfile SmartphoneProfile()
{
    DeviceProfile profile = QvgaProfile();
    profile.platformType = "Smartphone";
    profile.osMajor = 4;
    profile.osMinor = 21;
    return profile;
}

DeviceProfile DemoProfile()
{
    DeviceProfile profile = DefaultProfile();
    profile.identitySource = IdentitySource::Profile;
    profile.identity.manufacturer = "Kelvane";
    profile.identity.model = "Demo handset";
    profile.identity.revision = "1.0";
    profile.identity.serialNumber = "351695012345678";
    profile.simulatedChipPort = "COM4:";
    return profile;
}

// Each profile takes its name from here, so a lookup and the list of names agree.
struct BuiltIn {
    const char* name;
    DeviceProfile (*make)();
};

// The order here is the order in which names are listed in messages.
const BuiltIn BUILT_INS[] = {
    {"default", DefaultProfile},
    {"qvga", QvgaProfile},
    {"smartphone", SmartphoneProfile},
    {"demo", DemoProfile},
};

} // namespace

std::optional<DeviceProfile> BuiltInProfile(std::string_view name)
{
    for (const BuiltIn& builtIn : BUILT_INS) {
        if (name == builtIn.name) {
            DeviceProfile profile = builtIn.make();
            // The makers leave the name at its default, so without this "qvga" would call itself
            // "default".
            profile.name = builtIn.name;
            return profile;
        }
    }
    return std::nullopt;
}

std::vector<std::string> BuiltInProfileNames()
{
    std::vector<std::string> names;
    for (const BuiltIn& builtIn : BUILT_INS)
        names.emplace_back(builtIn.name);
    return names;
}
