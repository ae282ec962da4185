#pragma once
// Whole numbers given by a person (command lines, profile files, hand-edited
// settings): decimal digits only, no sign, no spaces, within bounds. Every
// program of the project reads numbers through this one rule, so the same text
// is accepted or refused the same way everywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value of text when it is one or more decimal digits (leading zeros allowed)
// and lies in [low, high]; nullopt otherwise, without overflow for any length.
std::optional<std::uint64_t> ParseBoundedInteger(std::string_view text, std::uint64_t low, std::uint64_t high);

// "a whole number from LOW to HIGH", for messages that refuse a value.
std::string DescribeBounds(std::uint64_t low, std::uint64_t high);
