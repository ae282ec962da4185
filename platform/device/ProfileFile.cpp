/*
 * Reads a device profile from an INI-like file and reports the first problem as one line, with its
 * place where that is known. The text is read under strict limits, then scanned once for line
 * numbers and duplicates, and parsed again by GLib, which supplies the unescaped values. A table
 * of groups and keys maps each key to a setter that checks the value and stores it in the profile.
 * The built-in base is chosen first, the keys are then applied over it in file order, and checks
 * that span several keys come last. LoadProfile stands in front and decides whether its argument
 * is a built-in name or a file.
 */
#include "platform/device/ProfileFile.h"

#include "platform/device/BuiltInProfiles.h"

#include "core/BoundedInteger.h"
#include "core/FileTrust.h"
#include "core/HostPort.h"
#include "core/ServeAddress.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Lets a unique_ptr own the GLib object, so the many early returns of LoadProfileFile need no
// clean-up of their own.
struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

// Where each group and key stands in the file: GKeyFile keeps no line numbers.
struct FileLayout {
    struct Entry {
        std::string group;
        std::string key;
        // Counted from 1, as editors do.
        int line = 0;
    };
    // The line of a group's first header; a group may be opened again further down.
    std::map<std::string, int> groupLines;
    std::vector<Entry> keys; // in file order
    std::string error;       // a line that is not a group, key or comment
};

// 1048576 bytes; the messages in ReadProfileText spell this limit out as 1 MiB and must change
// with it.
constexpr std::size_t MAX_PROFILE_BYTES = 1024 * 1024;
constexpr std::size_t MAX_QUOTED = 80;

// Text of the file as a message shows it: control characters escaped and at most
// MAX_QUOTED bytes (not cutting a UTF-8 sequence), so whatever the file holds, an error
// stays one short readable line.
std::string Shown(std::string_view text, std::size_t limit = MAX_QUOTED)
{
    // The limit counts bytes of the input, before escaping, so the result can be longer than the
    // limit. A limit of npos never cuts.
    std::size_t shown = text.size();
    bool cut = false;
    if (shown > limit) {
        shown = limit;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character fills
        // bytes 79 to 81 and the limit is 80, text[80] is such a byte, so the cut moves back to 79
        // and drops the character whole.
        while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
            --shown;
        cut = true;
    }
    std::string out;
    for (char ch : text.substr(0, shown)) {
        // Unsigned, because a plain char may be signed and the bytes of UTF-8 text would then
        // count as below 0x20 and be escaped.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7F) {
            // Four characters and the terminator, such as \x1B for an escape byte.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else
            out += ch;
    }
    if (cut)
        out += "...";
    return out;
}

std::string Quoted(std::string_view text)
{
    return "\"" + Shown(text) + "\"";
}

std::string Trim(const std::string& text)
{
    // No line feed here, as getline has already removed it. The carriage return lets lines ending
    // in CR LF be read like the others.
    const char* space = " \t\r\v\f";
    std::size_t start = text.find_first_not_of(space);
    if (start == std::string::npos)
        return {};
    std::size_t end = text.find_last_not_of(space);
    return text.substr(start, end - start + 1);
}

// Stops at the first bad line and leaves its message in `error`; the caller must look at that
// before using the rest. Only the structure is judged here: whether a group or key is known is
// decided later against the schema.
FileLayout ScanLayout(const std::string& text, const std::string& fileName)
{
    FileLayout layout;
    std::istringstream in(text);
    std::string raw;
    std::string group;
    // The group is part of the key, so Width may stand in two groups, yet a second Width is caught
    // even when [Display] was closed and opened again in between.
    std::unordered_map<std::string, int> seen; // "group\nkey" -> its line (no line holds a line feed)
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        if (line.front() == '[') {
            // The shortest header is "[A]", three characters; "[]" names no group and is refused.
            if (line.back() != ']' || line.size() < 3) {
                layout.error = where + "malformed group header " + Quoted(line);
                return layout;
            }
            group = line.substr(1, line.size() - 2);
            // emplace keeps the earlier entry, so a repeated header does not move the group's
            // line.
            layout.groupLines.emplace(group, lineNumber);
            continue;
        }
        // The first equals sign ends the key, so a value may hold more of them.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            layout.error = where + Quoted(line) + " is not a group, a key=value line or a comment";
            return layout;
        }
        std::string key = Trim(line.substr(0, equals));
        if (group.empty()) {
            layout.error = where + "key " + Shown(key) + " comes before any [Group]";
            return layout;
        }
        // One look-up per key: a file of many keys is read in linear time.
        auto [first, isNew] = seen.try_emplace(group + '\n' + key, lineNumber);
        if (!isNew) {
            layout.error = where + "[" + Shown(group) + "] " + Shown(key) + ": given twice (first on line " +
                           std::to_string(first->second) + ")";
            return layout;
        }
        layout.keys.push_back({group, key, lineNumber});
    }
    return layout;
}

using Setter = std::function<std::string(const std::string& value, DeviceProfile& profile)>;

// Both bounds must be zero or more: they are cast to an unsigned type, where a negative one would
// turn into a huge number.
std::optional<long> ParseInteger(const std::string& text, long low, long high)
{
    auto value = ParseBoundedInteger(text, static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high));
    if (!value)
        return std::nullopt;
    return static_cast<long>(*value);
}

// Makes one setter for either dimension; the member pointer says which field it writes. Like the
// other setters, it returns an empty string on success and otherwise the problem without file or
// line, which LoadProfileFile puts in front.
Setter SizeSetter(int DeviceProfile::*field)
{
    return [field](const std::string& value, DeviceProfile& profile) -> std::string {
        auto number = ParseInteger(value, 1, 4096);
        if (!number)
            return "\"" + value + "\" is not a size from 1 to 4096 pixels";
        profile.*field = static_cast<int>(*number);
        // Either dimension alone is enough to count as a size that was asked for; the other then
        // stays as the base has it.
        profile.screenSizeGiven = true;
        return {};
    };
}

// Any text is taken, an empty one included, so a file can blank a string that its base sets.
Setter IdentitySetter(std::string DeviceIdentityStrings::*field)
{
    return [field](const std::string& value, DeviceProfile& profile) -> std::string {
        profile.identity.*field = value;
        return {};
    };
}

std::string SetOrientation(const std::string& value, DeviceProfile& profile)
{
    // The range check leaves 0 to 270 and the remainder picks the quarter turns: 180 % 90 is 0 and
    // passes, 100 % 90 is 10 and is refused.
    auto number = ParseInteger(value, 0, 270);
    if (!number || *number % 90 != 0)
        return "\"" + value + "\" is not 0, 90, 180 or 270";
    profile.orientationDegrees = static_cast<int>(*number);
    return {};
}

std::string SetRotate(const std::string& value, DeviceProfile& profile)
{
    auto number = ParseInteger(value, 0, 270);
    if (!number || *number % 90 != 0)
        return "\"" + value + "\" is not 0, 90, 180 or 270";
    profile.windowRotation = static_cast<int>(*number);
    return {};
}

std::string SetPlatformType(const std::string& value, DeviceProfile& profile)
{
    // Empty is a real setting, not a missing one: it makes the platform-type query fail.
    if (!value.empty() && value != "PocketPC" && value != "Smartphone")
        return "\"" + value + "\" is not PocketPC, Smartphone or empty";
    profile.platformType = value;
    return {};
}

std::string SetVersion(const std::string& value, DeviceProfile& profile)
{
    // Splits at the first dot, so "4.21" gives major 4 and minor 21, not a decimal fraction.
    // Without a dot both halves stay empty and the value is refused.
    std::size_t dot = value.find('.');
    auto major = dot == std::string::npos ? std::nullopt : ParseInteger(value.substr(0, dot), 0, 0xFFFF);
    auto minor = dot == std::string::npos ? std::nullopt : ParseInteger(value.substr(dot + 1), 0, 0xFFFF);
    if (!major || !minor)
        return "\"" + value + "\" is not a version major.minor, such as 5.2";
    profile.osMajor = static_cast<std::uint32_t>(*major);
    profile.osMinor = static_cast<std::uint32_t>(*minor);
    return {};
}

std::string SetIdentitySource(const std::string& value, DeviceProfile& profile)
{
    if (value == "none")
        profile.identitySource = IdentitySource::None;
    else if (value == "modemmanager")
        profile.identitySource = IdentitySource::ModemManager;
    else if (value == "profile")
        profile.identitySource = IdentitySource::Profile;
    else
        return "\"" + value + "\" is not none, modemmanager or profile";
    return {};
}

// `portName` carries the colon ("COM4:"), the form in which ResolveComPort looks ports up and in
// which the simulated chip's port is written. It is captured by value, since the setter outlives
// the call that makes it.
Setter PortSetter(const std::string& portName)
{
    return [portName](const std::string& value, DeviceProfile& profile) -> std::string {
        if (value.empty()) {
            // An empty value takes away a mapping that the base may have set; erasing a port that
            // is not mapped does nothing.
            profile.portMap.erase(portName);
            return {};
        }
        if (value.front() != '/')
            return "\"" + value + "\" is not an absolute device path";
        profile.portMap[portName] = value;
        return {};
    };
}

std::string SetGpsd(const std::string& value, DeviceProfile& profile)
{
    // The profile's present host and port go in with the value, and nothing is stored until the
    // parse has succeeded, so a refused value leaves all three fields as they were.
    HostPortResult parsed = ParseHostPort(value, profile.gpsdHost, profile.gpsdPort);
    if (!parsed.value)
        return parsed.error;
    profile.gpsdHost = parsed.value->host;
    profile.gpsdPort = parsed.value->port;
    profile.gpsdDevice = parsed.value->device;
    return {};
}

std::string SetScale(const std::string& value, DeviceProfile& profile)
{
    if (value == "fit") {
        // Zero is the stored form of "fit". It can't be given as a number, since "0" lies below
        // the 0.25 limit.
        profile.windowScale = 0;
        return {};
    }
    double scale = 0;
    // from_chars ignores the locale, so the decimal point is a dot on every system. It stops at
    // the first character it can't use; comparing `end` with the end of the value refuses "2x",
    // where 2 alone would parse.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
    // The range is written as a negated "inside" test because from_chars accepts "nan", for which
    // each comparison is false: this form refuses it, while testing for below or above would let
    // it through.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || !(scale >= 0.25 && scale <= 8))
        return "\"" + value + "\" is not fit or a factor from 0.25 to 8";
    profile.windowScale = scale;
    return {};
}

std::string SetFullScreen(const std::string& value, DeviceProfile& profile)
{
    if (value == "true" || value == "1")
        profile.fullScreen = true;
    else if (value == "false" || value == "0")
        profile.fullScreen = false;
    else
        return "\"" + value + "\" is not true or false";
    return {};
}

std::string SetChipPort(const std::string& value, DeviceProfile& profile)
{
    // The length is tested first, so the indexes that follow stay inside the text. The colon
    // belongs to the name here, though the keys of [Ports] are written without it.
    if (!value.empty() && !(value.size() == 5 && value.compare(0, 3, "COM") == 0 && value[3] >= '1' &&
                            value[3] <= '9' && value[4] == ':'))
        return "\"" + value + "\" is not a port name COM1: to COM9:, or empty";
    profile.simulatedChipPort = value;
    return {};
}

std::string SetRemoteListen(const std::string& value, DeviceProfile& profile)
{
    if (!value.empty()) {
        // Parsed only to refuse a bad address while the line is still known; the profile keeps the
        // text as given. An empty value skips this and turns serving off, whatever the base had.
        const ServeAddressResult parsed = ParseServeAddress(value);
        if (!parsed.value)
            return "\"" + value + "\" is not [ADDRESS:]PORT: " + parsed.error;
    }
    profile.remoteListen = value;
    return {};
}

std::string SetRemoteMaxConnections(const std::string& value, DeviceProfile& profile)
{
    const std::optional<std::uint64_t> count = ParseBoundedInteger(value, 1, 1024);
    if (!count)
        return "\"" + value + "\" is not a number of connections from 1 to 1024";
    // The upper bound of 1024 makes the narrowing to int lossless.
    profile.remoteMaxConnections = static_cast<int>(*count);
    return {};
}

// Every group and key a profile may hold, with what each sets; groups listed in the
// order a profile file is written, which is how messages name them.
struct ProfileSchema {
    // Sorted by name, so it can't tell the order in which groups were added; `groupOrder` keeps
    // that.
    std::map<std::string, std::map<std::string, Setter>> groups;
    std::vector<std::string> groupOrder;

    void Add(const std::string& group, const std::string& key, Setter setter)
    {
        // Must come before groups[group] below, which creates the group and would make it look
        // known already.
        if (!groups.contains(group))
            groupOrder.push_back(group);
        groups[group][key] = std::move(setter);
    }
    std::string GroupList() const
    {
        std::string list;
        for (const auto& group : groupOrder)
            list += (list.empty() ? "" : ", ") + group;
        return list;
    }
};

// Built on the first call and shared from then on. A new key needs only a line here: the
// unknown-key check, the lists in messages and the setter call all read this table.
const ProfileSchema& Schema()
{
    static const auto schema = [] {
        ProfileSchema s;
        // The null setters make Base and Root known keys, but calling one would throw
        // std::bad_function_call. LoadProfileFile handles both itself and must skip them before it
        // calls a setter.
        s.Add("Device", "Base", nullptr); // applied before everything else
        s.Add("Device", "Root", nullptr); // needs the file's folder
        s.Add("Display", "Width", SizeSetter(&DeviceProfile::screenWidth));
        s.Add("Display", "Height", SizeSetter(&DeviceProfile::screenHeight));
        s.Add("Display", "Orientation", SetOrientation);
        s.Add("Shell", "PlatformType", SetPlatformType);
        s.Add("Shell", "Version", SetVersion);
        s.Add("Identity", "Source", SetIdentitySource);
        s.Add("Identity", "Manufacturer", IdentitySetter(&DeviceIdentityStrings::manufacturer));
        s.Add("Identity", "Model", IdentitySetter(&DeviceIdentityStrings::model));
        s.Add("Identity", "Revision", IdentitySetter(&DeviceIdentityStrings::revision));
        s.Add("Identity", "SerialNumber", IdentitySetter(&DeviceIdentityStrings::serialNumber));
        s.Add("Identity", "SubscriberNumber", IdentitySetter(&DeviceIdentityStrings::subscriberNumber));
        // The file says COM4 and the profile's map says "COM4:"; the colon is added only for the
        // setter.
        for (char n = '1'; n <= '9'; ++n) {
            std::string com = std::string("COM") + n;
            s.Add("Ports", com, PortSetter(com + ":"));
        }
        s.Add("Gps", "Gpsd", SetGpsd);
        s.Add("Window", "Scale", SetScale);
        s.Add("Window", "FullScreen", SetFullScreen);
        s.Add("Window", "Rotate", SetRotate);
        s.Add("Simulator", "ChipPort", SetChipPort);
        s.Add("Remote", "Listen", SetRemoteListen);
        s.Add("Remote", "MaxConnections", SetRemoteMaxConnections);
        return s;
    }();
    return schema;
}

// A setter names the value it refuses in quotes; the message shows it as Quoted does.
std::string QuotingValueSafely(std::string problem, const std::string& value)
{
    const std::string raw = "\"" + value + "\"";
    if (std::size_t at = problem.find(raw); at != std::string::npos)
        problem.replace(at, raw.size(), Quoted(value));
    return problem;
}

// The map is sorted, so the keys come out alphabetically: "Height, Orientation, Width" for
// [Display].
std::string ListKeys(const std::map<std::string, Setter>& keys)
{
    std::string list;
    for (const auto& [name, setter] : keys)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// The whole file into `text`, or what is wrong with it. Only a regular file of at most
// MAX_PROFILE_BYTES is read: a folder, a device such as /dev/zero or a pipe is refused
// before a byte is read, and a file that grows past the limit while read is refused too.
std::string ReadProfileText(const std::filesystem::path& file, std::string& text)
{
    const std::string cannotRead = "cannot read the device profile file";
    // Not blocking: opening a pipe with no writer must not hang the start.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return cannotRead + " (" + std::strerror(errno) + ")";
    // Asked of the open descriptor, not of the path, so the checks below are about the very file
    // that is read, even if the name is given to another file meanwhile.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // Saved before close, which may set errno itself.
        const int error = errno;
        close(fd);
        return cannotRead + " (" + std::strerror(error) + ")";
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return S_ISDIR(info.st_mode) ? std::string("is a folder, not a device profile file")
                                     : std::string("is not a regular file, so not a device profile file");
    }
    // A profile says where the program writes (Root=) and what it reads: one that another
    // user could have changed is not taken.
    if (std::string problem = UntrustedFileProblem(Shown(file.string(), std::string::npos), info.st_uid,
                                                   info.st_mode, geteuid());
        !problem.empty()) {
        close(fd);
        return "not taken as a device profile: it " + problem;
    }
    const std::string tooLarge = "is larger than 1 MiB, too large for a device profile file";
    if (static_cast<std::uintmax_t>(info.st_size) > MAX_PROFILE_BYTES) {
        close(fd);
        return tooLarge;
    }
    // One byte more than allowed, so the limit can be told from an excess: a file of exactly
    // 1048576 bytes ends with length at the limit and passes, while one more byte pushes length
    // past it.
    text.assign(MAX_PROFILE_BYTES + 1, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        ssize_t got = read(fd, text.data() + length, text.size() - length);
        // A signal can interrupt the read before any data arrives; the same read is simply tried
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            return cannotRead + " (" + std::strerror(error) + ")";
        }
        if (got == 0)
            break;
        // A read may return less than was asked for, so the loop goes on until the end of the file
        // or a full buffer.
        length += static_cast<std::size_t>(got);
    }
    close(fd);
    if (length > MAX_PROFILE_BYTES)
        return tooLarge;
    // Drops the zero bytes that filled the rest of the buffer, which would otherwise be parsed as
    // text.
    text.resize(length);
    return {};
}

} // namespace

ProfileResult LoadProfileFile(const std::filesystem::path& file)
{
    // The file's name is shown whole, with its control characters escaped.
    const std::string fileName = Shown(file.string(), std::string::npos);
    std::string text;
    if (std::string problem = ReadProfileText(file, text); !problem.empty())
        return {std::nullopt, fileName + ": " + problem};
    // A byte-order mark some editors put before UTF-8 text is not part of the first line.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);

    // Runs before GLib, so a malformed line is reported with its number.
    FileLayout layout = ScanLayout(text, fileName);
    if (!layout.error.empty())
        return {std::nullopt, layout.error};

    std::unique_ptr<GKeyFile, KeyFileDeleter> keyFile(g_key_file_new());
    // Must be null whenever it is handed to GLib. That holds through the loop below too, because
    // each failure frees the error and returns.
    GError* error = nullptr;
    if (!g_key_file_load_from_data(keyFile.get(), text.data(), text.size(), G_KEY_FILE_NONE, &error)) {
        std::string message = fileName + ": " + Shown(error->message);
        g_error_free(error);
        return {std::nullopt, message};
    }

    auto where = [&](const FileLayout::Entry& entry) {
        return fileName + ":" + std::to_string(entry.line) + ": [" + Shown(entry.group) + "] " + Shown(entry.key) + ": ";
    };
    // Groups are checked before keys, since each key's group has its header in this map; the at()
    // on the schema below therefore can't throw. The map is sorted, so of several unknown groups
    // the alphabetically first is named, not the first in the file.
    for (const auto& [group, line] : layout.groupLines) {
        if (!Schema().groups.contains(group))
            return {std::nullopt, fileName + ":" + std::to_string(line) + ": unknown group [" + Shown(group) +
                                      "] (known: " + Schema().GroupList() + ")"};
    }
    std::map<std::string, std::string> values; // "Group/Key" -> unescaped value
    for (const auto& entry : layout.keys) {
        const auto& keys = Schema().groups.at(entry.group);
        if (!keys.contains(entry.key))
            return {std::nullopt, where(entry) + "unknown key (known in [" + entry.group + "]: " + ListKeys(keys) + ")"};
        // Returns a newly allocated copy with escapes such as \s and \t resolved, or null with
        // `error` set. The value is copied into the map and then released with g_free.
        char* value = g_key_file_get_string(keyFile.get(), entry.group.c_str(), entry.key.c_str(), &error);
        if (!value) {
            std::string message = where(entry) + Shown(error->message);
            g_error_free(error);
            return {std::nullopt, message};
        }
        values[entry.group + "/" + entry.key] = value;
        g_free(value);
    }

    // Points into layout.keys, which isn't changed any more. ScanLayout refuses duplicates, so
    // there is at most one Base.
    const FileLayout::Entry* baseEntry = nullptr;
    for (const auto& entry : layout.keys) {
        if (entry.group == "Device" && entry.key == "Base")
            baseEntry = &entry;
    }
    // Base is settled before other keys, wherever it stands in the file. Applied in file order it
    // would wipe out the settings above it.
    std::optional<DeviceProfile> profile = BuiltInProfile("default");
    if (baseEntry) {
        const std::string& base = values["Device/Base"];
        profile = BuiltInProfile(base);
        if (!profile) {
            std::string names;
            for (const auto& name : BuiltInProfileNames())
                names += (names.empty() ? "" : ", ") + name;
            return {std::nullopt, where(*baseEntry) + Quoted(base) + " is not a built-in profile (" + names + ")"};
        }
    }
    // Replaces the built-in's name, so the profile is known by its file.
    profile->name = file.string();

    for (const auto& entry : layout.keys) {
        const std::string& value = values[entry.group + "/" + entry.key];
        if (entry.group == "Device" && entry.key == "Base")
            continue;
        if (entry.group == "Device" && entry.key == "Root") {
            if (value.empty()) {
                // Clears a root and leaves the choice to DeviceRoot, which then looks in the
                // user's data directory.
                profile->deviceRoot.clear();
                continue;
            }
            std::filesystem::path root(value);
            // A relative root counts from the profile's own folder, not from the working
            // directory: Root=../files in /home/u/p/dev.conf gives /home/u/files. The normalising
            // works on the text alone and follows no links.
            if (root.is_relative())
                root = std::filesystem::absolute(file).parent_path() / root;
            profile->deviceRoot = root.lexically_normal().string();
            continue;
        }
        // Both at() calls find their entry, as the loops above have refused unknown groups and
        // keys.
        std::string problem = Schema().groups.at(entry.group).at(entry.key)(value, *profile);
        if (!problem.empty())
            return {std::nullopt, where(entry) + QuotingValueSafely(problem, value)};
    }
    // Checked only now, because width and height may come from different places: with Base=qvga
    // and Width=400 alone the result is 400x320 and is refused. A square display passes.
    if (profile->screenWidth > profile->screenHeight) {
        // The screens are laid out for a portrait display only.
        std::string at = fileName + ": ";
        // No break, so the last Width or Height line in the file is the one named: the line that
        // completed the pair.
        for (const auto& entry : layout.keys) {
            if (entry.group == "Display" && (entry.key == "Width" || entry.key == "Height"))
                at = where(entry);
        }
        const std::string w = std::to_string(profile->screenWidth);
        const std::string h = std::to_string(profile->screenHeight);
        // The advice swaps the two numbers: for 640x480 it proposes Width=480, Height=640 and a
        // quarter turn of the window.
        return {std::nullopt, at + "the display is " + w + "x" + h +
                                  ", wider than tall, and the dashboard has screens for a portrait display only;"
                                  " for a landscape panel give its portrait size (Width=" + h + ", Height=" + w +
                                  ") and [Window] Rotate=90"};
    }
    // One port can't be both a host device and the simulated chip. Like the size, this needs all
    // keys applied first, since [Ports] and [Simulator] may come in either order.
    if (!profile->simulatedChipPort.empty() && profile->portMap.contains(profile->simulatedChipPort)) {
        for (const auto& entry : layout.keys) {
            if (entry.group == "Simulator")
                return {std::nullopt, where(entry) + profile->simulatedChipPort +
                                          " is also mapped in [Ports]; the simulated chip needs the port to itself"};
        }
        // Reached when the chip's port comes from the base: Base=demo brings "COM4:", so a COM4
        // mapping clashes though the file has no [Simulator] line to point at. An empty ChipPort
        // in the file resolves that.
        return {std::nullopt, fileName + ": the simulated chip's port " + profile->simulatedChipPort +
                                  " is also mapped in [Ports]"};
    }
    return {profile, {}};
}

// A built-in name wins over a file of the same name in the working directory; "./demo" reaches the
// file, as a slash always means a path.
ProfileResult LoadProfile(const std::string& nameOrFile)
{
    if (nameOrFile.find('/') == std::string::npos) {
        if (auto profile = BuiltInProfile(nameOrFile))
            return {profile, {}};
        std::error_code ec;
        // A mistyped name would otherwise end as a plain "cannot read" error; this message lists
        // the names that exist. With the error code passed in, a failed look-up counts as absent
        // instead of throwing.
        if (!std::filesystem::exists(nameOrFile, ec)) {
            std::string names;
            for (const auto& name : BuiltInProfileNames())
                names += (names.empty() ? "" : ", ") + name;
            return {std::nullopt, nameOrFile + ": neither a built-in device (" + names + ") nor a profile file"};
        }
    }
    return LoadProfileFile(nameOrFile);
}
