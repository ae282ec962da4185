/*
 * Checks the ways to get a DeviceProfile: a built-in device looked up by name, an ini-style file
 * laid over such a device, or LoadProfile choosing between the two from its argument. The fixture
 * writes small files into a temporary directory, and the loaders answer with a result that holds
 * either a profile or an error text. Tables of cases pin down which values are taken and how
 * errors name the file, line and key. The last test makes profiles active and installs the program
 * folder under their root; the active device is shared by the whole process, so that test puts a
 * plain profile back at the end.
 */
#include "platform/device/ActiveDevice.h"
#include "platform/device/BuiltInProfiles.h"
#include "platform/device/ProfileFile.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(BuiltInProfiles, HoldTheDevicesTheyName)
{
    // A row holds only what differs between the devices; what they have in common is checked with
    // fixed values in the loop.
    struct Case {
        const char* name;
        int width, height;
        const char* platformType;
        std::uint32_t major, minor;
        IdentitySource identity;
        const char* serial;
        const char* chipPort;
    };
    const Case cases[] = {
        {"default", 480, 640, "PocketPC", 5, 2, IdentitySource::None, "", ""},
        {"qvga", 240, 320, "PocketPC", 5, 2, IdentitySource::None, "", ""},
        {"smartphone", 240, 320, "Smartphone", 4, 21, IdentitySource::None, "", ""},
        {"demo", 480, 640, "PocketPC", 5, 2, IdentitySource::Profile, "351695012345678", "COM4:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = BuiltInProfile(c.name);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->name, c.name);
        EXPECT_EQ(profile->screenWidth, c.width);
        EXPECT_EQ(profile->screenHeight, c.height);
        EXPECT_EQ(profile->orientationDegrees, 0);
        EXPECT_EQ(profile->platformType, c.platformType);
        EXPECT_EQ(profile->osMajor, c.major);
        EXPECT_EQ(profile->osMinor, c.minor);
        EXPECT_EQ(profile->identitySource, c.identity);
        EXPECT_EQ(profile->identity.serialNumber, c.serial);
        EXPECT_EQ(profile->simulatedChipPort, c.chipPort);
        EXPECT_EQ(profile->gpsdHost, "127.0.0.1");
        EXPECT_EQ(profile->gpsdPort, 2947);
        EXPECT_TRUE(profile->portMap.empty()) << "the simulated chip's port is mapped when the chip starts";
        EXPECT_EQ(profile->windowScale, 0) << "built-in devices fit the desktop";
        EXPECT_FALSE(profile->fullScreen);
        EXPECT_TRUE(profile->deviceRoot.empty());
    }
    // Names are matched with their case, so "Demo" is not "demo".
    EXPECT_FALSE(BuiltInProfile("Demo"));
    // Ties the table to the list of names: a built-in device added without a row here fails this
    // line.
    EXPECT_EQ(BuiltInProfileNames().size(), std::size(cases));
}

class ProfileFileTest : public ::testing::Test {
protected:
    // Calls without a name share device.ini within a test, so each file has to be loaded before
    // the next is written.
    fs::path Write(const std::string& text, const char* name = "device.ini")
    {
        return m_temporary.WriteFile(name, text);
    }
    TemporaryDirectory m_temporary{"kelvane-profile"};
    // Must stay below m_temporary, from which it is initialised.
    const fs::path m_dir = m_temporary.Path();
};

TEST_F(ProfileFileTest, EveryKeyReachesTheProfile)
{
    // The values differ from the default device's, such as width 240 against 480 and gpsd port
    // 3000 against 2947, so a key that was accepted but not stored would be noticed. "Height =
    // 320" also covers blanks around the equals sign.
    fs::path file = Write("# a kiosk handheld\n"
                          "[Device]\nRoot=handheld\n"
                          "[Display]\nWidth=240\nHeight = 320\nOrientation=90\n"
                          "[Shell]\nPlatformType=Smartphone\nVersion=4.21\n"
                          "[Identity]\nSource=profile\nManufacturer=Acme\nModel=X1\nRevision=1.0\n"
                          "SerialNumber=351695012345678\nSubscriberNumber=+15550100\n"
                          "[Ports]\nCOM1=/dev/ttyS0\nCOM9=/dev/ttyUSB3\n"
                          "[Gps]\nGpsd=[::1]:3000:/dev/ttyACM0\n"
                          "[Window]\nScale=2.5\nFullScreen=true\nRotate=270\n"
                          "[Simulator]\nChipPort=COM4:\n");
    ProfileResult result = LoadProfileFile(file);
    ASSERT_TRUE(result.profile) << result.error;
    const DeviceProfile& p = *result.profile;
    // A profile from a file is named after the file's path, not after the device it starts from.
    EXPECT_EQ(p.name, file.string());
    EXPECT_EQ(p.deviceRoot, (m_dir / "handheld").string()) << "relative roots are taken from the file's folder";
    EXPECT_EQ(p.screenWidth, 240);
    EXPECT_EQ(p.screenHeight, 320);
    EXPECT_EQ(p.orientationDegrees, 90);
    EXPECT_EQ(p.platformType, "Smartphone");
    EXPECT_EQ(p.osMajor, 4u);
    // The part after the dot is a whole number of its own: "4.21" is major 4 and minor 21, not a
    // decimal fraction.
    EXPECT_EQ(p.osMinor, 21u);
    EXPECT_EQ(p.identitySource, IdentitySource::Profile);
    EXPECT_EQ(p.identity.manufacturer, "Acme");
    EXPECT_EQ(p.identity.model, "X1");
    EXPECT_EQ(p.identity.revision, "1.0");
    EXPECT_EQ(p.identity.serialNumber, "351695012345678");
    EXPECT_EQ(p.identity.subscriberNumber, "+15550100");
    // The keys in the file have no colon, but the map's names do: COM1 becomes "COM1:", the form a
    // port is opened by.
    EXPECT_EQ(p.portMap, (std::map<std::string, std::string>{{"COM1:", "/dev/ttyS0"}, {"COM9:", "/dev/ttyUSB3"}}));
    // The brackets only keep the address's colons apart from the separators:
    // "[::1]:3000:/dev/ttyACM0" splits into host "::1", port 3000 and the device path.
    EXPECT_EQ(p.gpsdHost, "::1");
    EXPECT_EQ(p.gpsdPort, 3000);
    EXPECT_EQ(p.gpsdDevice, "/dev/ttyACM0");
    EXPECT_DOUBLE_EQ(p.windowScale, 2.5);
    EXPECT_TRUE(p.fullScreen);
    EXPECT_EQ(p.windowRotation, 270);
    EXPECT_EQ(p.simulatedChipPort, "COM4:");
}

TEST_F(ProfileFileTest, FileStartsFromItsBaseAndOverridesOnlyWhatItNames)
{
    // An empty file is valid and gives the default device unchanged.
    ProfileResult empty = LoadProfileFile(Write(""));
    ASSERT_TRUE(empty.profile) << empty.error;
    EXPECT_EQ(empty.profile->screenWidth, 480);
    EXPECT_EQ(empty.profile->identitySource, IdentitySource::None);

    // Root stands before Base here. Were the lines simply applied in order, loading the base
    // second would wipe the root out again.
    ProfileResult demo = LoadProfileFile(Write("[Device]\nRoot=/srv/root\nBase=demo\n[Window]\nScale=1\n"
                                               "[Gps]\nGpsd=localhost:2950\n"));
    ASSERT_TRUE(demo.profile) << demo.error;
    EXPECT_EQ(demo.profile->identity.serialNumber, "351695012345678");
    EXPECT_EQ(demo.profile->simulatedChipPort, "COM4:");
    EXPECT_EQ(demo.profile->deviceRoot, "/srv/root") << "Base applies first wherever it stands";
    EXPECT_DOUBLE_EQ(demo.profile->windowScale, 1.0);
    EXPECT_EQ(demo.profile->gpsdHost, "localhost");
    EXPECT_EQ(demo.profile->gpsdPort, 2950);

    // An empty value is not the same as a missing key: it clears what the base supplied, here
    // demo's chip port "COM4:".
    ProfileResult none = LoadProfileFile(Write("[Device]\nBase=demo\n[Simulator]\nChipPort=\n[Shell]\nPlatformType=\n"));
    ASSERT_TRUE(none.profile) << none.error;
    EXPECT_EQ(none.profile->simulatedChipPort, "");
    EXPECT_EQ(none.profile->platformType, "") << "an empty platform type makes the query fail";
}

TEST_F(ProfileFileTest, BadValueNamesFileLineAndKey)
{
    struct Case {
        const char* group;
        const char* key;
        const char* value;
    };
    // Numbers must be plain digits, so a sign, a 0x prefix or a trailing unit is refused. Scale 0
    // is refused although built-in devices carry it to mean fitting the desktop, so a file cannot
    // ask for that by number. "nan" needs its own row because it parses as a floating-point number
    // and compares false with any limit.
    const Case cases[] = {
        {"Display", "Width", "abc"},      {"Display", "Width", "0"},         {"Display", "Height", "4097"},
        {"Display", "Height", "320px"},   {"Display", "Orientation", "45"},  {"Shell", "PlatformType", "Smartfone"},
        {"Shell", "Version", "5"},        {"Shell", "Version", "5.x"},       {"Shell", "Version", "-1.2"},
        {"Display", "Width", "+240"},     {"Display", "Height", "0x200"},    {"Display", "Orientation", "-90"},
        {"Identity", "Source", "imei"},   {"Ports", "COM4", "ttyUSB0"},      {"Gps", "Gpsd", "localhost:"},
        {"Gps", "Gpsd", "localhost:0"},   {"Gps", "Gpsd", "host:+2947"},     {"Gps", "Gpsd", "[::1]2947"},
        {"Gps", "Gpsd", "::1:2947"},      {"Gps", "Gpsd", "host:2947:"},     {"Gps", "Gpsd", "/dev/ttyUSB0"},
        {"Window", "Rotate", "45"},       {"Window", "Rotate", "360"},       {"Window", "Rotate", "+90"},
        {"Window", "Scale", "9"},         {"Window", "Scale", "0"},
        {"Window", "Scale", "nan"},       {"Window", "FullScreen", "yes"},   {"Simulator", "ChipPort", "COM10:"},
        {"Simulator", "ChipPort", "COM4"}, {"Device", "Base", "pocketpc"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("# line 1\n\n[") + c.group + "]\n" + c.key + "=" + c.value + "\n";
        fs::path file = Write(text);
        ProfileResult result = LoadProfileFile(file);
        SCOPED_TRACE(text);
        ASSERT_FALSE(result.profile);
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the file, line, group and key.
        EXPECT_EQ(result.error.rfind(file.string() + ":4: [" + c.group + "] " + c.key + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(std::string("\"") + c.value + "\""), std::string::npos) << result.error;
    }
}

TEST_F(ProfileFileTest, GpsdTakesServerPortAndDeviceAsGpsdClientsDo)
{
    struct Case {
        const char* value;
        const char* host;
        std::uint16_t port;
        const char* device;
    };
    // A part left out keeps its default: "localhost" gets port 2947 and ":2950" gets host
    // 127.0.0.1. A bare "::1" is taken whole as the host, while "::1:2947" is refused in the table
    // of bad values, since an address with a port needs brackets.
    const Case cases[] = {
        {"localhost", "localhost", 2947, ""},
        {":2950", "127.0.0.1", 2950, ""},
        {"[::1]", "::1", 2947, ""},
        {"::1", "::1", 2947, ""},
        {"[::1]:2948:/dev/ttyUSB1", "::1", 2948, "/dev/ttyUSB1"},
        {"gps.local:2947:/dev/serial/by-id/usb-u-blox-if00", "gps.local", 2947, "/dev/serial/by-id/usb-u-blox-if00"},
    };
    for (const Case& c : cases) {
        ProfileResult result = LoadProfileFile(Write(std::string("[Gps]\nGpsd=") + c.value + "\n"));
        ASSERT_TRUE(result.profile) << c.value << ": " << result.error;
        EXPECT_EQ(result.profile->gpsdHost, c.host) << c.value;
        EXPECT_EQ(result.profile->gpsdPort, c.port) << c.value;
        EXPECT_EQ(result.profile->gpsdDevice, c.device) << c.value;
    }
}

TEST_F(ProfileFileTest, RotateTurnsThePictureAndALandscapeDisplayIsRefused)
{
    // The display is portrait, 480 by 800, so all four quarter turns are accepted; the turn
    // concerns the window and leaves the display's own shape as it is.
    for (int degrees : {0, 90, 180, 270}) {
        ProfileResult result =
            LoadProfileFile(Write("[Display]\nWidth=480\nHeight=800\n[Window]\nRotate=" + std::to_string(degrees) +
                                  "\n"));
        ASSERT_TRUE(result.profile) << result.error;
        EXPECT_EQ(result.profile->windowRotation, degrees);
    }
    // A square display has a layout; a landscape one does not, rotated or not,
    // and the message says how to show a portrait screen on a landscape panel.
    ProfileResult square = LoadProfileFile(Write("[Display]\nWidth=480\nHeight=480\n"));
    EXPECT_TRUE(square.profile) << square.error;
    // The second text names Height before Width and asks for a rotation, and is refused all the
    // same. The third gives only a width, judged against the default height: 641 is more than 640.
    for (const char* text : {"[Display]\nWidth=800\nHeight=480\n",
                             "[Window]\nRotate=90\n[Display]\nHeight=480\nWidth=800\n", "[Display]\nWidth=641\n"}) {
        fs::path file = Write(text);
        ProfileResult result = LoadProfileFile(file);
        SCOPED_TRACE(text);
        ASSERT_FALSE(result.profile);
        EXPECT_EQ(result.error.rfind(file.string() + ":", 0), 0u) << result.error;
        EXPECT_NE(result.error.find("wider than tall"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("Rotate=90"), std::string::npos) << result.error;
    }
    ProfileResult landscape = LoadProfileFile(Write("[Display]\nWidth=800\nHeight=480\n"));
    EXPECT_NE(landscape.error.find(":3: [Display] Height: the display is 800x480"), std::string::npos)
        << landscape.error;
    // The advice swaps the two sizes the file gave, turning 800x480 into 480x800.
    EXPECT_NE(landscape.error.find("(Width=480, Height=800)"), std::string::npos) << landscape.error;
}

// A full-screen window takes the display's size unless the profile asked for one.
TEST_F(ProfileFileTest, TheProfileSaysWhetherItGaveTheScreensSize)
{
    struct Case {
        const char* text;
        bool given;
    };
    // What counts is whether a size was asked for, not whether it differs: "Width=480" equals the
    // default and still counts as given. Choosing qvga or smartphone as the base counts too, while
    // demo and an orientation alone do not.
    const Case cases[] = {
        {"[Window]\nFullScreen=true\nRotate=90\n", false},
        {"[Device]\nBase=demo\n", false},
        {"[Display]\nWidth=480\n", true},
        {"[Display]\nHeight=800\n", true},
        {"[Device]\nBase=qvga\n", true},
        {"[Device]\nBase=smartphone\n", true},
        {"[Display]\nOrientation=90\n", false},
    };
    for (const Case& c : cases) {
        ProfileResult result = LoadProfileFile(Write(c.text));
        ASSERT_TRUE(result.profile) << c.text << result.error;
        EXPECT_EQ(result.profile->screenSizeGiven, c.given) << c.text;
    }
    // The flag is already set in the built-in profiles, which is how a file based on one of them
    // takes it over.
    EXPECT_FALSE(BuiltInProfile("default")->screenSizeGiven);
    EXPECT_TRUE(BuiltInProfile("qvga")->screenSizeGiven);
}

TEST_F(ProfileFileTest, UnknownNamesAndBrokenLinesAreErrorsWithTheirLine)
{
    struct Case {
        const char* text;
        const char* expected; // after "FILE:"
    };
    const Case cases[] = {
        {"[Display]\nWidth=240\nWidht=320\n", "3: [Display] Widht: unknown key"},
        {"[Display]\nwidth=240\n", "2: [Display] width: unknown key"},
        {"[Display]\nWidth[de]=240\n", "2: [Display] Width[de]: unknown key"},
        {"[Ports]\nCOM0=/dev/ttyS0\n", "2: [Ports] COM0: unknown key"},
        {"[Screen]\nWidth=240\n", "1: unknown group [Screen]"},
        {"[Display]\nWidth=240\n[Display]\nWidth=320\n", "4: [Display] Width: given twice (first on line 2)"},
        {"[Display]\nWidth 240\n", "2: \"Width 240\" is not a group"},
        {"Width=240\n[Display]\n", "1: key Width comes before any [Group]"},
        {"[Display\nWidth=240\n", "1: malformed group header"},
    };
    for (const Case& c : cases) {
        fs::path file = Write(c.text);
        ProfileResult result = LoadProfileFile(file);
        SCOPED_TRACE(c.text);
        ASSERT_FALSE(result.profile);
        // Only the beginning is compared, so wording after the expected text can change without
        // breaking this test.
        EXPECT_EQ(result.error.rfind(file.string() + ":" + c.expected, 0), 0u) << result.error;
    }
}

TEST_F(ProfileFileTest, SimulatedChipPortMustNotAlsoBeMapped)
{
    // The two groups write the same port differently, COM4 and "COM4:", and the clash must still
    // be seen. The simulated chip maps its port when it starts, so it would compete with the
    // mapping given here.
    ProfileResult result = LoadProfileFile(Write("[Ports]\nCOM4=/dev/ttyUSB0\n[Simulator]\nChipPort=COM4:\n"));
    ASSERT_FALSE(result.profile);
    EXPECT_NE(result.error.find(":4: [Simulator] ChipPort: COM4: is also mapped"), std::string::npos) << result.error;
}

TEST_F(ProfileFileTest, MissingFileAndUnknownNameAreClearErrors)
{
    fs::path missing = m_dir / "missing.ini";
    ProfileResult result = LoadProfileFile(missing);
    ASSERT_FALSE(result.profile);
    // The part in brackets is the system's own text for the error.
    EXPECT_EQ(result.error, missing.string() + ": cannot read the device profile file (No such file or directory)");

    // The argument has no slash and is not a built-in name, so the message lists the names that
    // would have worked.
    result = LoadProfile("palmtop");
    ASSERT_FALSE(result.profile);
    EXPECT_EQ(result.error, "palmtop: neither a built-in device (default, qvga, smartphone, demo) nor a profile file");

    // This path contains slashes, so it is taken as a file and the complaint is about reading it,
    // not about an unknown device.
    result = LoadProfile(missing.string());
    ASSERT_FALSE(result.profile);
    EXPECT_NE(result.error.find("cannot read"), std::string::npos);
}

TEST_F(ProfileFileTest, NameWithASlashIsAlwaysAFile)
{
    ASSERT_TRUE(LoadProfile("smartphone").profile);
    // A file with the same name as a built-in device; its width of 100 against demo's 480 tells
    // which of the two was loaded.
    Write("[Display]\nWidth=100\n", "demo");
    fs::path cwd = fs::current_path();
    fs::current_path(m_dir);
    ProfileResult builtIn = LoadProfile("demo");
    ProfileResult file = LoadProfile("./demo");
    // The working directory belongs to the whole process. It is put back before the assertions,
    // because a failing ASSERT would return at once and leave later tests in a directory that is
    // about to be removed.
    fs::current_path(cwd);
    ASSERT_TRUE(builtIn.profile && file.profile) << file.error;
    EXPECT_EQ(builtIn.profile->screenWidth, 480);
    EXPECT_EQ(file.profile->screenWidth, 100);
}

TEST_F(ProfileFileTest, ProgramFolderIsInstalledInTheDeviceRoot)
{
    DeviceProfile profile;
    // This folder does not exist yet, so the installation has to create the root as well as the
    // folders in it.
    profile.deviceRoot = (m_dir / "root").string();
    SetActiveDevice(profile);
    std::string error;
    ASSERT_TRUE(InstallProgramFolder(&error)) << error;
    EXPECT_TRUE(fs::is_directory(m_dir / "root" / "Program Files" / "Wayfen"));
    // Called without an error string, which is optional, and a second time on the same root:
    // installing again must succeed.
    EXPECT_TRUE(InstallProgramFolder()) << "an existing folder is fine";

    // The first argument is the content and the second the name: a plain file now stands where the
    // root should be. No folder can be made beneath a file, even by root, so the failure does not
    // depend on permissions.
    Write("a file", "blocked");
    profile.deviceRoot = (m_dir / "blocked").string();
    SetActiveDevice(profile);
    EXPECT_FALSE(InstallProgramFolder(&error));
    EXPECT_NE(error.find("Program Files"), std::string::npos) << error;
    // Leaves no active device pointing into the temporary directory, which goes away with the
    // fixture.
    SetActiveDevice(DeviceProfile{});
}

} // namespace
