#include "core/TextFields.h"

#include <limits>

std::wstring BytesToWide(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    return text;
}

std::string WideToBytes(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text)
        bytes.push_back(c >= 0 && c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?');
    return bytes;
}

std::vector<std::wstring_view> SplitLikeWcstok(std::wstring_view text, wchar_t delimiter)
{
    std::vector<std::wstring_view> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == delimiter)
            ++pos;
        if (pos == text.size())
            break;
        std::size_t end = text.find(delimiter, pos);
        if (end == std::wstring_view::npos)
            end = text.size();
        fields.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool IsFieldSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring_view TrimFieldSpace(std::wstring_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsFieldSpace(text[begin]))
        ++begin;
    while (end > begin && IsFieldSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::int32_t ParseLongLikeWtol(std::wstring_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsFieldSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
        negative = text[pos] == L'-';
        ++pos;
    }
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
        if (value < limit)
            value = value * 10 + (text[pos] - L'0');
    }
    if (value > limit)
        value = limit;
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value == limit ? limit - 1 : value);
}
