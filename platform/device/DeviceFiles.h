#pragma once
// Writing files of the device file system (device paths such as
// "\Program Files\Wayfen\GPSdata.txt", resolved in the device root).
#include <string>
#include <string_view>

// Replaces the file at devicePath with `content` as one step: the text goes to a new
// file beside it (created exclusively, never through a link, mode 0600), every write,
// the fsync and the close are checked, and only then is it renamed over the name. A
// rename replaces whatever stands at the name (a link included) and never writes
// through it. On any failure the earlier file is left as it was, the new one is
// removed, and false returns with the reason in *error. No folder is created.
// Writers of the same folder take turns (a lock on the folder), and each removes the
// temporaries of the file it writes ("<name>.XXXXXX") that writers killed before
// their rename left there.
bool ReplaceDeviceFile(const std::wstring& devicePath, std::string_view content, std::string* error = nullptr);

// True when anything (a file, a folder, a link, dangling or not) stands at devicePath.
bool DeviceFileExists(const std::wstring& devicePath);
