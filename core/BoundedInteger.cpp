#include "core/BoundedInteger.h"

std::optional<std::uint64_t> ParseBoundedInteger(std::string_view text, std::uint64_t low, std::uint64_t high)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    bool over = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Past the upper bound the number can only grow: remember that and keep
        // checking that the rest are digits.
        if (!over && (digit > high || value > (high - digit) / 10))
            over = true;
        if (!over)
            value = value * 10 + digit;
    }
    if (over || value < low || value > high)
        return std::nullopt;
    return value;
}

std::string DescribeBounds(std::uint64_t low, std::uint64_t high)
{
    return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}
