#pragma once
// Reading and writing the telephony service's variable-size records. Pure logic:
// every access is checked against the buffer, so neither a short buffer nor a
// size or offset field pointing outside it can read or write out of range.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A 32-bit field at a byte offset; nullopt (or false) when it does not fit.
std::optional<std::uint32_t> ReadRecordField(std::span<const std::byte> record, std::uint32_t offset);
bool WriteRecordField(std::span<std::byte> record, std::uint32_t offset, std::uint32_t value);

// A fresh record of the given size with its total-size field set to that size
// (records shorter than the field itself are left all zero).
std::vector<std::byte> MakeRecord(std::uint32_t totalSize);

// Text in the records' wide form: 16-bit code units, here UTF-16.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text); // lone surrogates become U+FFFD
std::u16string Utf8ToUtf16(std::string_view text);  // invalid bytes become U+FFFD

// The string described by the size field at sizeFieldOffset and the offset field
// after it. A size of 0 means absent and gives an empty string; so does a string
// that does not lie wholly inside the record. The text ends at its first zero
// unit; an odd final byte is ignored.
std::wstring ReadRecordString(std::span<const std::byte> record, std::uint32_t sizeFieldOffset);

// Fills a record of fixedSize bytes followed by strings. Each entry names the
// offset of its size field (the offset field follows it); an empty text is left
// absent (size 0), others are stored with their terminating zero unit.
// Sets the needed size always. When the caller's total size holds everything, the
// strings are written and the used size covers them; otherwise only the fixed
// part is filled, with every string absent. Returns false when the record is
// shorter than its fixed part or its total size exceeds the buffer (nothing then
// written).
struct RecordString {
    std::uint32_t sizeFieldOffset;
    std::u16string text;
};
bool FillVariableRecord(std::span<std::byte> record, std::uint32_t fixedSize,
                        const std::vector<RecordString>& strings);

// The total size the caller set, if it fits the buffer: the usable extent of the
// record. nullopt when the field is missing or claims more than the buffer holds.
std::optional<std::uint32_t> RecordExtent(std::span<const std::byte> record);
