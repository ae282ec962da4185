/*
 * Checks the helpers that cut a line into fields, trim white space, read a leading number and
 * convert between bytes and wide characters. Several tests walk a table of inputs with the results
 * written out by hand. Others compare two forms of one function, so that the form filling a reused
 * vector is held to the one returning a new vector, and the byte form to the wide form. The loops
 * print the input or an index on failure, because one assertion stands for many cases.
 */
#include "core/TextFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SplitLikeWcstok, RunsOfDelimitersCountAsOne)
{
    struct Case {
        std::wstring text;
        std::vector<std::wstring> fields;
    };
    const Case cases[] = {
        {L"", {}},
        {L",,,", {}},
        {L"a", {L"a"}},
        {L"a,b", {L"a", L"b"}},
        {L",a,,b,", {L"a", L"b"}},
        {L"$GPGSV,3,1,,07", {L"$GPGSV", L"3", L"1", L"07"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> got;
        // A vector of views does not compare with a vector of strings, so each field is copied
        // into an owned string first.
        for (auto field : SplitLikeWcstok(c.text, L','))
            got.emplace_back(field);
        EXPECT_EQ(got, c.fields) << "text: " << std::string(c.text.begin(), c.text.end());
    }
}

// The reader splits every line into the same vector: what an earlier, longer
// line left in it must not survive.
TEST(SplitLikeWcstok, IntoAReusedVectorGivesTheSameFields)
{
    std::vector<std::wstring_view> fields;
    // The lines give six fields, two, none, four and none, so the vector has to shrink, become
    // empty and grow again.
    for (std::wstring_view text : {L"a,b,c,d,e,f", L",x,,y", L"", L"$GPGSV,3,1,,07", L",,,"}) {
        SplitLikeWcstok(text, L',', fields);
        EXPECT_EQ(fields, SplitLikeWcstok(text, L',')) << std::string(text.begin(), text.end());
    }
}

TEST(SplitLikeWcstok, StopsAfterTheFieldsAskedFor)
{
    struct Case {
        std::size_t maxFields;
        std::vector<std::wstring_view> fields;
    };
    // Empty fields do not use up the limit: with 3 the result reaches L"1", although an empty
    // field lies before it. A limit of 5 is more than the line holds and gives just the four
    // fields there are.
    const Case cases[] = {
        {0, {}}, {1, {L"$GPGSV"}}, {3, {L"$GPGSV", L"3", L"1"}}, {5, {L"$GPGSV", L"3", L"1", L"07"}},
    };
    std::vector<std::wstring_view> fields;
    for (const Case& c : cases) {
        SplitLikeWcstok(L",$GPGSV,3,,1,,07,", L',', fields, c.maxFields);
        EXPECT_EQ(fields, c.fields) << c.maxFields;
    }
}

TEST(ParseLongLikeWtol, ReadsLeadingNumber)
{
    struct Case {
        std::wstring text;
        std::int32_t value;
    };
    // Reading stops at the first character that is no digit, and a sign must stand directly before
    // its digits, so "- 5" is 0. Values outside 32 bits stop at the nearest limit instead of
    // wrapping. The minimum is written as a subtraction because 2147483648 does not fit a 32-bit
    // int.
    const Case cases[] = {
        {L"", 0},           {L"07", 7},          {L"  42", 42},        {L"\t-12x", -12},
        {L"+5", 5},         {L"00*4A", 0},       {L"abc", 0},          {L"- 5", 0},
        {L"2147483647", 2147483647},             {L"2147483648", 2147483647},
        {L"-2147483648", -2147483647 - 1},       {L"99999999999999999999", 2147483647},
        {L"-99999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLongLikeWtol(c.text), c.value) << "text: " << std::string(c.text.begin(), c.text.end());
}

TEST(TrimFieldSpace, RemovesControlWhiteSpaceAtBothEnds)
{
    EXPECT_EQ(TrimFieldSpace(L"\n$GPGGA"), L"$GPGGA");
    EXPECT_EQ(TrimFieldSpace(L"*47\r"), L"*47");
    EXPECT_EQ(TrimFieldSpace(L" \t\v\f "), L"");
    EXPECT_EQ(TrimFieldSpace(L"a b"), L"a b");
}

TEST(IsFieldSpace, ExactlyTheSixControlSpaces)
{
    const std::wstring spaces = L" \t\r\n\v\f";
    // The range takes in U+0085, U+00A0 and U+2028, which Unicode counts as white space and which
    // must not count here.
    for (wchar_t c = 0; c < 0x3000; ++c)
        EXPECT_EQ(IsFieldSpace(c), spaces.find(c) != std::wstring::npos) << static_cast<int>(c);
}

TEST(ByteWideConversion, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::wstring wide = BytesToWide(all);
    ASSERT_EQ(wide.size(), all.size());
    // The bytes start at 1, so the byte of value b stands at index b - 1.
    EXPECT_EQ(wide[0xB0 - 1], L'\u00B0');
    EXPECT_EQ(WideToBytes(wide), all);
    // U+20AC does not fit in one byte and becomes a question mark.
    EXPECT_EQ(WideToBytes(L"a\u20ACb"), "a?b");
}

// Converting into a string that held a longer text leaves exactly the bytes.
TEST(ByteWideConversion, IntoAReusedStringKeepsOnlyTheNewBytes)
{
    std::wstring text = L"an earlier line, longer than the next";
    // The length is passed because the text holds a NUL, which would end it otherwise.
    BytesToWide(std::string("\n$\0\xff\r", 5), text);
    EXPECT_EQ(text, std::wstring(L"\n$\0\u00ff\r", 5));
    BytesToWide("", text);
    EXPECT_TRUE(text.empty());
}

// The byte forms read each byte as the character of its value: on the same
// text they give what the wide forms give, bytes above 0x7F included.
TEST(ByteForms, AgreeWithTheWideForms)
{
    // Literals such as "\x80" "5" are split because a hex escape would take the following digit as
    // part of its number.
    const std::string texts[] = {
        "",     "07",  "  42", "\t-12x", "+5",  "00*4A", "abc",        "- 5",        "2147483648",
        "-2147483648",         "99999999999999999999",  "\v\f\r\n 9", "\x80" "5",  "5\xff",
        "-\xb0" "3",           "\xa0 7",                " 1 \x85",    "+-3",        "\t\t",
    };
    for (const std::string& text : texts) {
        const std::wstring wide = BytesToWide(text);
        EXPECT_EQ(ParseLongLikeWtol(std::string_view(text)), ParseLongLikeWtol(wide)) << text;
        EXPECT_EQ(WideToBytes(TrimFieldSpace(wide)), std::string(TrimFieldSpace(std::string_view(text)))) << text;
    }
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(IsFieldSpace(static_cast<char>(b)), IsFieldSpace(static_cast<wchar_t>(b))) << b;
}

// Lines are widened sixteen bytes at a time with the rest one by one: every
// length around those steps keeps every byte in its place.
TEST(ByteWideConversion, EveryLengthKeepsEveryByte)
{
    std::wstring text;
    // Lengths up to 50 cover no block of sixteen, one, two and three, each with different
    // remainders.
    for (std::size_t length = 0; length <= 50; ++length) {
        std::string bytes;
        // Steps of 7 do not repeat a byte value within 50 places, so a byte that lands in the
        // wrong place is noticed.
        for (std::size_t i = 0; i < length; ++i)
            bytes.push_back(static_cast<char>(0xFF - 7 * i));
        BytesToWide(bytes, text);
        ASSERT_EQ(text.size(), length);
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ(text[i], static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]))) << length << " " << i;
    }
}
