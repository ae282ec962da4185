#pragma once
// Files replaced as one step: the new content goes to a temporary "<name>.XXXXXX"
// beside the file (mkstemp's pattern: six letters or digits) and is renamed over
// it. A writer killed in between leaves its temporary behind, with the whole new
// content in it. The rule for such files, one for every file written this way:
// each writer holds a lock of that file's writers from before it makes its
// temporary until after the rename, so whoever holds the lock knows that no
// temporary is still being written and removes them all.
#include <filesystem>
#include <string_view>

// True when `name` is a temporary of the file named `fileName` (names only).
bool IsTemporaryName(std::string_view name, std::string_view fileName);

// Removes the temporaries that earlier writers of `file` left beside it: regular
// files alone (never a folder or a link, nor anything under another name). Call it
// only while holding the lock of the file's writers.
void RemoveLeftoverTemporaries(const std::filesystem::path& file);
