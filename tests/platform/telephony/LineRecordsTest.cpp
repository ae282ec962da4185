// The record helpers every telephony record passes through: bounds, sizes and
// the UTF-16 form of the strings.
#include "platform/telephony/LineRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A record with one string field at 12/16 and `bytes` placed at `at`.
std::vector<std::byte> RecordWith(std::uint32_t total, std::uint32_t size, std::uint32_t offset,
                                  const std::u16string& text = {}, std::uint32_t at = 20)
{
    std::vector<std::byte> record = MakeRecord(total);
    // Size and offset go in as given, even when they point outside the record, so a case can
    // describe a broken one.
    WriteRecordField(record, 12, size);
    WriteRecordField(record, 16, offset);
    // Copies the characters without a terminator, and nothing at all if they would not fit.
    // "Cellular" takes 16 bytes, 20 to 35 of a 40-byte record.
    if (!text.empty() && at + text.size() * 2 <= record.size())
        std::memcpy(record.data() + at, text.data(), text.size() * 2);
    return record;
}

TEST(LineRecordsTest, StringFieldsAreReadOnlyInsideTheRecord)
{
    struct Case {
        const char* name;
        std::uint32_t size;
        // Counted from the start of the record. In the wrapping case 0xFFFFFFF0 + 0x30 is 0x20 in
        // 32 bits, which looks like an end inside the 40 bytes, so a bounds check on a 32-bit sum
        // would let it through.
        std::uint32_t offset;
        std::wstring expected;
    };
    // The record is 40 bytes; "Cellular" with its terminator (18 bytes) sits at 20.
    const Case cases[] = {
        {"whole string", 18, 20, L"Cellular"},
        {"absent", 0, 20, L""},
        {"without its terminator", 16, 20, L"Cellular"},
        {"shorter than stored", 8, 20, L"Cell"},
        {"odd size drops the last byte", 9, 20, L"Cell"},
        {"ends exactly at the end", 20, 20, L"Cellular"},
        {"one byte past the end", 21, 20, L""},
        {"offset past the end", 2, 41, L""},
        {"offset at the end", 2, 40, L""},
        {"offset and size wrap around", 0x30, 0xFFFFFFF0u, L""},
        {"huge size", 0xFFFFFFFFu, 20, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::byte> record = RecordWith(40, c.size, c.offset, u"Cellular");
        // 12 is where the size stands; the offset follows at 16.
        EXPECT_EQ(ReadRecordString(record, 12), c.expected);
    }
    // A size field that does not fit the buffer at all.
    std::vector<std::byte> tiny = MakeRecord(14);
    // The field at 12 would need bytes 12 to 15, but the buffer ends after 13.
    EXPECT_EQ(ReadRecordString(tiny, 12), L"");
}

TEST(LineRecordsTest, FieldsOutsideTheBufferAreRefused)
{
    std::vector<std::byte> record(8);
    // Bytes 4 to 7 are the last that fit; one position further, a four-byte field would end at 9
    // of 8.
    EXPECT_TRUE(WriteRecordField(record, 4, 7));
    EXPECT_EQ(ReadRecordField(record, 4), 7u);
    EXPECT_FALSE(WriteRecordField(record, 5, 1));
    EXPECT_EQ(ReadRecordField(record, 5), std::nullopt);
    // Adding the field's four bytes to this position wraps to 2 in 32 bits, so the end alone would
    // seem to be in range.
    EXPECT_EQ(ReadRecordField(record, 0xFFFFFFFEu), std::nullopt);
    EXPECT_EQ(ReadRecordField(std::span<const std::byte>{}, 0), std::nullopt);
    EXPECT_EQ(MakeRecord(2).size(), 2u); // too short for its own size field: left zero
}

TEST(LineRecordsTest, FillingNeverWritesPastTheCallersTotalSize)
{
    const std::vector<RecordString> strings{{12, u"Acme"}, {20, u""}, {28, u"351695012345678"}};
    // The fixed part, then each non-empty string with its terminator: "Acme" is 5 units or 10
    // bytes, the 15 digits are 16 units or 32 bytes, 94 in all. The empty string adds nothing.
    const std::uint32_t needed = 52 + 10 + 32;
    struct Case {
        const char* name;
        std::uint32_t total;
        bool fits;
    };
    for (const Case& c : {Case{"exact", needed, true}, Case{"roomy", needed + 9, true},
                          Case{"one short", needed - 1, false}, Case{"fixed part only", 52, false}}) {
        SCOPED_TRACE(c.name);
        // The buffer is larger than the total size; the bytes beyond it are a guard.
        std::vector<std::byte> record(c.total + 16, std::byte{0xAA});
        // The filler takes its limit from this field, so it must be set first; the 0xAA bytes
        // would otherwise read as a huge size.
        WriteRecordField(record, 0, c.total);
        // True even when the strings do not fit: the caller learns that by comparing the needed
        // size at 4 with the used size at 8.
        ASSERT_TRUE(FillVariableRecord(record, 52, strings));
        for (std::size_t i = c.total; i < record.size(); ++i)
            ASSERT_EQ(record[i], std::byte{0xAA}) << "byte " << i;
        EXPECT_EQ(ReadRecordField(record, 4), needed);
        EXPECT_EQ(ReadRecordField(record, 8), c.fits ? needed : 52u);
        // All strings or none: with 93 bytes "Acme" alone would fit, yet it is left out too.
        EXPECT_EQ(ReadRecordString(record, 12), c.fits ? L"Acme" : L"");
        EXPECT_EQ(ReadRecordField(record, 20), 0u); // an empty string stays absent
        EXPECT_EQ(ReadRecordString(record, 28), c.fits ? L"351695012345678" : L"");
    }
    // False is kept for a record that cannot hold the fixed part, or whose stated total exceeds
    // its buffer.
    std::vector<std::byte> small = MakeRecord(51);
    EXPECT_FALSE(FillVariableRecord(small, 52, strings));
    std::vector<std::byte> lying = MakeRecord(100);
    WriteRecordField(lying, 0, 101); // claims more than the buffer
    EXPECT_FALSE(FillVariableRecord(lying, 52, strings));
}

TEST(LineRecordsTest, TextConvertsToAndFromUtf16)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
        std::wstring wide;
    };
    // Malformed UTF-8 gives one U+FFFD for each byte, not one for each sequence: the two bytes of
    // the truncated form become two, the three of the encoded surrogate three.
    const Case cases[] = {
        {"ASCII", "351695012345678", u"351695012345678", L"351695012345678"},
        {"accented", "Mod\xc3\xa8le", u"Mod\u00e8le", L"Mod\u00e8le"},
        {"outside the basic plane", "\xf0\x9f\x93\xb1", u"\U0001F4F1", L"\U0001F4F1"},
        {"invalid byte", "A\xffZ", u"A\uFFFDZ", L"A\uFFFDZ"},
        {"overlong form", "\xc0\xaf", u"\uFFFD\uFFFD", L"\uFFFD\uFFFD"},
        {"truncated sequence", "\xe2\x82", u"\uFFFD\uFFFD", L"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD", L"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToWide(c.utf16), c.wide);
        EXPECT_EQ(WideToUtf16(c.wide), c.utf16);
    }
    // A surrogate without its partner becomes U+FFFD, whether the text ends after it or goes on;
    // the character that follows is kept.
    EXPECT_EQ(Utf16ToWide(std::u16string(1, char16_t(0xD800))), L"\uFFFD");
    EXPECT_EQ(Utf16ToWide(std::u16string(1, char16_t(0xDC00)) + u"x"), L"\uFFFDx");
}

} // namespace
