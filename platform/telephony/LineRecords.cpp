#include "platform/telephony/LineRecords.h"

#include <cstring>

std::optional<std::uint32_t> ReadRecordField(std::span<const std::byte> record, std::uint32_t offset)
{
    if (record.size() < sizeof(std::uint32_t) || offset > record.size() - sizeof(std::uint32_t))
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

bool WriteRecordField(std::span<std::byte> record, std::uint32_t offset, std::uint32_t value)
{
    if (record.size() < sizeof(std::uint32_t) || offset > record.size() - sizeof(std::uint32_t))
        return false;
    std::memcpy(record.data() + offset, &value, sizeof value);
    return true;
}

std::vector<std::byte> MakeRecord(std::uint32_t totalSize)
{
    std::vector<std::byte> record(totalSize);
    WriteRecordField(record, 0, totalSize);
    return record;
}

std::u16string WideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else if (c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(u'\uFFFD');
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::wstring wide;
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t c = 0;
        std::size_t length = 0;
        if (b < 0x80) {
            c = b;
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            length = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            length = 4;
        }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr std::uint32_t SMALLEST_CODE_POINT[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < SMALLEST_CODE_POINT[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid) {
            wide.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        wide.push_back(static_cast<wchar_t>(c));
        i += length;
    }
    return WideToUtf16(wide);
}

std::wstring ReadRecordString(std::span<const std::byte> record, std::uint32_t sizeFieldOffset)
{
    std::optional<std::uint32_t> size = ReadRecordField(record, sizeFieldOffset);
    std::optional<std::uint32_t> offset = ReadRecordField(record, sizeFieldOffset + 4);
    if (!size || !offset || *size == 0)
        return {};
    if (*offset > record.size() || *size > record.size() - *offset)
        return {};
    std::u16string units(*size / 2, u'\0');
    std::memcpy(units.data(), record.data() + *offset, units.size() * 2);
    if (std::size_t end = units.find(u'\0'); end != std::u16string::npos)
        units.resize(end);
    return Utf16ToWide(units);
}

std::optional<std::uint32_t> RecordExtent(std::span<const std::byte> record)
{
    std::optional<std::uint32_t> total = ReadRecordField(record, 0);
    if (!total || *total > record.size())
        return std::nullopt;
    return total;
}

bool FillVariableRecord(std::span<std::byte> record, std::uint32_t fixedSize,
                        const std::vector<RecordString>& strings)
{
    std::optional<std::uint32_t> total = RecordExtent(record);
    if (!total || *total < fixedSize)
        return false;
    std::span<std::byte> usable = record.first(*total);
    std::memset(usable.data() + 4, 0, fixedSize - 4);

    std::uint64_t needed = fixedSize;
    for (const RecordString& s : strings)
        if (!s.text.empty())
            needed += (s.text.size() + 1) * 2;
    std::uint32_t neededSize = needed > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(needed);
    WriteRecordField(usable, 4, neededSize);
    if (needed > *total) {
        WriteRecordField(usable, 8, fixedSize);
        return true;
    }

    std::uint32_t at = fixedSize;
    for (const RecordString& s : strings) {
        if (s.text.empty())
            continue;
        auto bytes = static_cast<std::uint32_t>((s.text.size() + 1) * 2);
        std::memcpy(usable.data() + at, s.text.data(), s.text.size() * 2);
        std::memset(usable.data() + at + s.text.size() * 2, 0, 2);
        WriteRecordField(usable, s.sizeFieldOffset, bytes);
        WriteRecordField(usable, s.sizeFieldOffset + 4, at);
        at += bytes;
    }
    WriteRecordField(usable, 8, at);
    return true;
}
