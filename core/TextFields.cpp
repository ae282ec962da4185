/*
 * Converts text between bytes and wide characters, splits it into fields and reads integers from
 * it. The value-returning overloads of BytesToWide and SplitLikeWcstok make a fresh container and
 * hand it to the overload that fills the caller's, so each pair shares one implementation. Both
 * integer readers likewise go through ParseLongOf. Split fields are views into the input, so its
 * characters must outlive them.
 */
#include "core/TextFields.h"

#include <cstring>
#include <limits>

namespace {

// _wtol's reading on either character width; a byte reads as the character of
// its value, so both widths give the same result on the same text.
template <class Char>
std::int32_t ParseLongOf(std::basic_string_view<Char> text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsFieldSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == Char('+') || text[pos] == Char('-'))) {
        negative = text[pos] == Char('-');
        ++pos;
    }
    // 2147483648, one above the largest positive result, because the negative range reaches one
    // further.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= Char('0') && text[pos] <= Char('9'); ++pos) {
        // Growth stops once the limit is reached, while the loop still consumes digits. The
        // largest possible step, 2147483647 * 10 + 9, fits easily in 64 bits.
        if (value < limit)
            value = value * 10 + (text[pos] - Char('0'));
    }
    if (value > limit)
        value = limit;
    if (negative)
        return static_cast<std::int32_t>(-value);
    // "2147483648" ends here as 2147483647, while "-2147483648" is returned exactly above.
    return static_cast<std::int32_t>(value == limit ? limit - 1 : value);
}

} // namespace

std::wstring BytesToWide(std::string_view bytes)
{
    std::wstring text;
    BytesToWide(bytes, text);
    return text;
}

void BytesToWide(std::string_view bytes, std::wstring& text)
{
    text.resize(bytes.size());
    // Read as unsigned so that byte 0xE9 widens to 0xE9, not to a negative value where char is
    // signed.
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    wchar_t* out = text.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    // Sixteen at a time through local copies, which the compiler turns into a
    // few vector instructions (the reader thread widens every line it logs).
    for (; i + 16 <= size; i += 16) {
        unsigned char chunk[16];
        std::memcpy(chunk, in + i, sizeof chunk);
        wchar_t wide[16];
        for (std::size_t k = 0; k < 16; ++k)
            wide[k] = static_cast<wchar_t>(chunk[k]);
        std::memcpy(out + i, wide, sizeof wide);
    }
    // The remaining 0 to 15 bytes: of 20, one block takes 16 and this loop 4.
    for (; i < size; ++i)
        out[i] = static_cast<wchar_t>(in[i]);
}

std::string WideToBytes(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    // wchar_t is signed on some platforms, hence the test against 0.
    for (wchar_t c : text)
        bytes.push_back(c >= 0 && c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?');
    return bytes;
}

std::vector<std::wstring_view> SplitLikeWcstok(std::wstring_view text, wchar_t delimiter)
{
    std::vector<std::wstring_view> fields;
    SplitLikeWcstok(text, delimiter, fields);
    return fields;
}

void SplitLikeWcstok(std::wstring_view text, wchar_t delimiter, std::vector<std::wstring_view>& fields,
                     std::size_t maxFields)
{
    fields.clear();
    const wchar_t* at = text.data();
    const wchar_t* const end = at + text.size();
    while (fields.size() < maxFields) {
        // Skipping the whole run first means ",,a,,b," gives just "a" and "b"; the last comma
        // leads to the break below.
        while (at != end && *at == delimiter)
            ++at;
        if (at == end)
            break;
        const wchar_t* start = at;
        while (at != end && *at != delimiter)
            ++at;
        fields.emplace_back(start, static_cast<std::size_t>(at - start));
    }
}

std::int32_t ParseLongLikeWtol(std::wstring_view text)
{
    return ParseLongOf(text);
}

std::int32_t ParseLongLikeWtol(std::string_view text)
{
    return ParseLongOf(text);
}
