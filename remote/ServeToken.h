#pragma once
// The secret a browser shows to read the remote view from another machine: made at
// first use from the system's random source (256 bits, as 64 hexadecimal digits), kept
// in a file only its owner may read, compared in constant time.
#include <filesystem>
#include <string>

// $XDG_CONFIG_HOME/kelvane/serve-token, else ~/.config/kelvane/serve-token; empty when
// neither is an absolute path.
std::filesystem::path DefaultServeTokenFile();

// Reads the token from `file`: a regular file of the user's own, that nobody else may
// read or write, holding at least 32 characters of A-Z, a-z, 0-9, '-', '_', '.' and '~'
// (which a URL carries as they are) and nothing else but a final line end.
bool ReadServeToken(const std::filesystem::path& file, std::string* token, std::string* error);

// Reads the token from `file`, or, when there is no such file, makes one (and its folder,
// 0700) with a new token, mode 0600; *made says which.
bool LoadOrMakeServeToken(const std::filesystem::path& file, std::string* token, bool* made, std::string* error);

// A new token; empty when the system's random source fails.
std::string NewServeToken();

// Whether `given` is `expected`, taking the same time whatever their contents.
bool SameToken(const std::string& given, const std::string& expected);
