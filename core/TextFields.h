#pragma once
// Text rules shared by the NMEA decoder and the receiver's satellite parsing.
// One field splitter, one integer reader, one trimmer: every parser uses these.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Each byte becomes the wide character of the same value and back, so every
// received byte survives the round trip exactly. Characters above 0xFF have no
// byte form and become '?'.
std::wstring BytesToWide(std::string_view bytes);
// The same into `text`, reusing its storage.
void BytesToWide(std::string_view bytes, std::wstring& text);
std::string WideToBytes(std::wstring_view text);

// Splits the way wcstok does with one delimiter: a run of delimiters counts as
// one separator, so no empty field is produced, and leading or trailing
// delimiters produce nothing.
std::vector<std::wstring_view> SplitLikeWcstok(std::wstring_view text, wchar_t delimiter);
// The same into `fields` (emptied first), reusing its storage, stopping after
// the first maxFields fields.
void SplitLikeWcstok(std::wstring_view text, wchar_t delimiter, std::vector<std::wstring_view>& fields,
                     std::size_t maxFields = SIZE_MAX);

// Reads an integer the way _wtol does: leading white space, an optional sign,
// decimal digits up to the first other character; 0 when there are no digits.
// Values beyond the 32-bit range saturate instead of overflowing.
std::int32_t ParseLongLikeWtol(std::wstring_view text);
// The same on bytes, each read as the character of its value (as BytesToWide
// makes them): the same result as on the widened text.
std::int32_t ParseLongLikeWtol(std::string_view text);

// True for space, tab, carriage return, line feed, vertical tab and form feed.
inline bool IsFieldSpace(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r'); // tab, line feed, vertical tab, form feed, carriage return
}
inline bool IsFieldSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Removes IsFieldSpace characters from both ends.
template <class Char>
std::basic_string_view<Char> TrimFieldSpace(std::basic_string_view<Char> text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsFieldSpace(text[begin]))
        ++begin;
    while (end > begin && IsFieldSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}
inline std::wstring_view TrimFieldSpace(std::wstring_view text)
{
    return TrimFieldSpace<wchar_t>(text);
}
inline std::string_view TrimFieldSpace(std::string_view text)
{
    return TrimFieldSpace<char>(text);
}
