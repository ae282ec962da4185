#include "nmea/NmeaFields.h"

#include "core/TextFields.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace {

constexpr double ONE_SIXTIETH = 0.016666666666666666;

// A tag's six characters as one number, so that a tag is one comparison.
constexpr std::uint64_t TagKey(std::wstring_view tag)
{
    std::uint64_t key = 0;
    for (wchar_t c : tag)
        key = key << 8 | (static_cast<std::uint64_t>(c) & 0xFF);
    return key;
}

// The same tags as six bytes copied into a zeroed 64-bit number, the way
// ClassifySentence reads a line's tag on bytes.
constexpr std::uint64_t ByteTagKey(std::wstring_view tag)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto byte = static_cast<std::uint64_t>(tag[i]) & 0xFF;
        key |= byte << (std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i));
    }
    return key;
}

// Tried in this order; the first whose tag starts at index 1 decides.
struct TagKind {
    std::uint64_t key;
    SentenceKind kind;
};
constexpr std::pair<std::wstring_view, SentenceKind> SENTENCE_NAMES[] = {
    {L"$GPGSA", SentenceKind::Gsa}, {L"$GPGSV", SentenceKind::Gsv}, {L"$GPGGA", SentenceKind::Gga},
    {L"$GPVTG", SentenceKind::Vtg}, {L"$GPRMC", SentenceKind::Rmc},
};
// The tags keyed one way or the other, in the same order.
constexpr auto KeyedTags(std::uint64_t (*keyOf)(std::wstring_view))
{
    std::array<TagKind, std::size(SENTENCE_NAMES)> keyed{};
    for (std::size_t i = 0; i < keyed.size(); ++i)
        keyed[i] = {keyOf(SENTENCE_NAMES[i].first), SENTENCE_NAMES[i].second};
    return keyed;
}
constexpr auto SENTENCE_TAGS = KeyedTags(TagKey);
constexpr auto BYTE_SENTENCE_TAGS = KeyedTags(ByteTagKey);

// Fields 4 to 19 of a GSV message: four satellites of four fields each.
constexpr std::size_t GSV_FIRST_SATELLITE_FIELD = 4;
constexpr std::size_t GSV_LAST_SATELLITE_FIELD = 19;
// Fields 3 to 14 of a GSA sentence: the twelve PRNs of the satellites used.
constexpr std::size_t GSA_FIRST_PRN_FIELD = 3;
constexpr std::size_t GSA_LAST_PRN_FIELD = 14;

// The text of a stored sentence before its checksum, which belongs to no field.
std::wstring_view BeforeChecksum(std::wstring_view sentence)
{
    return sentence.substr(0, sentence.find(L'*'));
}

std::int32_t FieldValue(const std::vector<std::wstring_view>& fields, std::size_t k, std::int32_t absent)
{
    return k < fields.size() ? ParseLongLikeWtol(fields[k]) : absent;
}

template <class Char>
bool IsLetter(std::basic_string_view<Char> field, Char upper)
{
    return field.size() == 1 && (field[0] == upper || field[0] == upper + ('a' - 'A'));
}

// Each rule once for both widths: a byte reads as the character of its value,
// so the same arithmetic in the same order gives the same result bit for bit.
template <class Char>
double ParseDecimalOf(std::basic_string_view<Char> text)
{
    double value = 0.0;
    double scale = 10.0;
    bool pointSeen = false;
    for (Char c : text) {
        if (!pointSeen) {
            if (c == Char('.'))
                pointSeen = true;
            else if (c >= Char('0') && c <= Char('9'))
                value = value * 10.0 + (c - Char('0'));
        } else if (c >= Char('0') && c <= Char('9')) {
            value = value + (c - Char('0')) / scale;
            scale = scale * 10.0;
        }
    }
    return value;
}

// The degrees are truncated as a double, so an absurdly long field cannot
// overflow an integer conversion.
template <class Char>
double ParseCoordinateOf(std::basic_string_view<Char> field)
{
    double value = ParseDecimalOf(field);
    double degrees = std::trunc(value * 0.01);
    double minutes = value - degrees * 100.0;
    return degrees + minutes * ONE_SIXTIETH;
}

template <class Field, class Char>
double SignedCoordinateOf(std::span<const Field> fields, std::size_t index, Char negative)
{
    double value = ParseCoordinateOf(fields[index]);
    if (fields.size() > index + 1 && IsLetter(fields[index + 1], negative))
        value = -value;
    return value;
}

// One pass giving the text of three left-to-right passes that each replace
// non-overlapping ",," by ",0,": the first pass leaves no run of more than two
// commas, the second fills those, the third finds nothing. Either way every
// two adjacent commas get one "0" between them.
template <class Char>
void FillEmptyFieldsOf(std::basic_string_view<Char> line, std::wstring& filled)
{
    // At most one "0" per character: room enough for any line.
    filled.resize(2 * line.size());
    wchar_t* out = filled.data();
    const std::size_t size = line.size();
    for (std::size_t i = 0; i < size; ++i) {
        // Through the unsigned type: a byte above 0x7F is the character of its value.
        *out++ = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(line[i]));
        if (line[i] == Char(',') && i + 1 < size && line[i + 1] == Char(','))
            *out++ = L'0';
    }
    filled.resize(static_cast<std::size_t>(out - filled.data()));
}

// The high bit of each byte of the word that is a comma, and of no other: a
// byte's low seven bits plus 0x7F carry into its high bit unless they are all
// zero, and never into the next byte.
std::uint64_t CommaBytes(std::uint64_t word)
{
    constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (0x0101010101010101ull * static_cast<unsigned char>(','));
    return ~(((x & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | x | LOW_SEVEN_BITS);
}

// The first comma from `at` on, or `end`: eight bytes at a time while eight
// remain (fields are a few characters long, too short for a library call).
const char* FirstComma(const char* at, const char* const end)
{
    while (end - at >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        if (const std::uint64_t commas = CommaBytes(word); commas != 0) {
            // The lowest-addressed comma's byte: the lowest flag on a little-endian
            // machine, the highest on a big-endian one.
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(commas)
                                                                         : std::countl_zero(commas);
            return at + bit / 8;
        }
        at += 8;
    }
    while (at != end && *at != ',')
        ++at;
    return at;
}

} // namespace

// The first occurrence of a tag starts at index 1 exactly when the tag stands
// there: one at index 0 would need the "$" at index 1 to be a "G".
SentenceKind ClassifySentence(std::wstring_view line)
{
    if (line.size() < 7 || line[1] != L'$')
        return SentenceKind::Other;
    std::uint64_t key = 0;
    for (wchar_t c : line.substr(1, 6)) {
        if (c < 0 || c > 0xFF) // no tag holds it
            return SentenceKind::Other;
        key = key << 8 | static_cast<std::uint64_t>(c);
    }
    for (const TagKind& entry : SENTENCE_TAGS) {
        if (key == entry.key)
            return entry.kind;
    }
    return SentenceKind::Other;
}

SentenceKind ClassifySentence(std::string_view line)
{
    if (line.size() < 7 || line[1] != '$')
        return SentenceKind::Other;
    // The six bytes of the tag as they lie in memory, one load and one
    // comparison per known tag.
    std::uint64_t key = 0;
    std::memcpy(&key, line.data() + 1, 6);
    for (const TagKind& entry : BYTE_SENTENCE_TAGS) {
        if (key == entry.key)
            return entry.kind;
    }
    return SentenceKind::Other;
}

void FillEmptyFields(std::wstring_view line, std::wstring& filled)
{
    FillEmptyFieldsOf(line, filled);
}

// As FillEmptyFieldsOf, eight bytes at a time wherever no two adjacent commas
// start among them (most of a sentence): those are widened whole.
void FillEmptyFields(std::string_view line, std::wstring& filled)
{
    const auto* in = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    filled.resize(2 * size);
    wchar_t* out = filled.data();
    std::size_t i = 0;
    // in[i + 8] is read too: a pair may start at the eighth byte.
    while (i + 8 < size) {
        std::uint64_t word = 0;
        std::memcpy(&word, in + i, sizeof word);
        const std::uint64_t commas = CommaBytes(word);
        if ((commas & (commas >> 8)) == 0 && !(in[i + 7] == ',' && in[i + 8] == ',')) {
            unsigned char chunk[8];
            std::memcpy(chunk, in + i, sizeof chunk);
            wchar_t wide[8];
            for (std::size_t k = 0; k < 8; ++k)
                wide[k] = static_cast<wchar_t>(chunk[k]);
            std::memcpy(out, wide, sizeof wide);
            out += 8;
            i += 8;
            continue;
        }
        for (const std::size_t end = i + 8; i < end; ++i) {
            *out++ = static_cast<wchar_t>(in[i]);
            if (in[i] == ',' && in[i + 1] == ',')
                *out++ = L'0';
        }
    }
    for (; i < size; ++i) {
        *out++ = static_cast<wchar_t>(in[i]);
        if (in[i] == ',' && i + 1 < size && in[i + 1] == ',')
            *out++ = L'0';
    }
    filled.resize(static_cast<std::size_t>(out - filled.data()));
}

double ParseDecimal(std::wstring_view text)
{
    return ParseDecimalOf(text);
}

double ParseDecimal(std::string_view text)
{
    return ParseDecimalOf(text);
}

double ParseCoordinate(std::wstring_view field)
{
    return ParseCoordinateOf(field);
}

double ParseCoordinate(std::string_view field)
{
    return ParseCoordinateOf(field);
}

double SignedCoordinate(const std::vector<std::wstring_view>& fields, std::size_t index, wchar_t negative)
{
    return SignedCoordinateOf(std::span<const std::wstring_view>(fields), index, negative);
}

double SignedCoordinate(std::span<const std::string_view> fields, std::size_t index, char negative)
{
    return SignedCoordinateOf(fields, index, negative);
}

// The filled line's fields straight from the line: it is cut at every comma;
// an empty piece between two commas is a filled "0", while an empty piece
// before the first comma or after the last is no field at all (wcstok skips
// leading and trailing delimiters).
std::size_t FilledFields(std::string_view line, std::span<std::string_view> fields)
{
    static constexpr std::string_view FILLED_EMPTY_FIELD = "0";
    const char* at = line.data();
    const char* const end = at + line.size();
    std::size_t count = 0;
    bool first = true;
    while (count < fields.size()) {
        const char* comma = FirstComma(at, end);
        if (at != comma) {
            std::string_view field(at, static_cast<std::size_t>(comma - at));
            // Every white-space character is at most ' ': most fields need no trimming.
            if (static_cast<unsigned char>(field.front()) <= ' ' || static_cast<unsigned char>(field.back()) <= ' ')
                field = TrimFieldSpace(field);
            fields[count++] = field;
        } else if (comma == end)
            break; // nothing after the last comma
        else if (!first)
            fields[count++] = FILLED_EMPTY_FIELD;
        if (comma == end)
            break;
        first = false;
        at = comma + 1;
    }
    return count;
}

std::vector<std::wstring_view> GsvFields(std::wstring_view sentence)
{
    return SplitLikeWcstok(BeforeChecksum(sentence), L',');
}

std::int32_t GsvMessageNumber(std::wstring_view sentence)
{
    return FieldValue(GsvFields(sentence), 2, -1);
}

std::int32_t GsvSatellitesInView(std::wstring_view sentence)
{
    return FieldValue(GsvFields(sentence), 3, 0);
}

std::vector<SatelliteInfo> GsvSatellitesWithSignal(std::wstring_view sentence)
{
    std::vector<SatelliteInfo> satellites;
    const std::vector<std::wstring_view> fields = GsvFields(sentence);
    SatelliteInfo satellite;
    for (std::size_t k = GSV_FIRST_SATELLITE_FIELD; k < fields.size() && k <= GSV_LAST_SATELLITE_FIELD; ++k) {
        const std::int32_t v = ParseLongLikeWtol(fields[k]);
        switch (k % 4) {
        case 0: satellite.prn = v; break;
        case 1: satellite.elevation = v; break;
        case 2: satellite.azimuth = v; break;
        default:
            satellite.snr = v;
            if (v > 0)
                satellites.push_back(satellite);
            break;
        }
    }
    return satellites;
}

// A space after each comma gives every field at least one character, so the
// wcstok-style splitter keeps the empty ones.
std::vector<std::int32_t> GsaFieldValues(std::wstring_view sentence)
{
    std::wstring spaced;
    const std::wstring_view text = BeforeChecksum(sentence);
    spaced.reserve(text.size() * 2);
    for (wchar_t c : text) {
        spaced.push_back(c);
        if (c == L',')
            spaced.push_back(L' ');
    }
    std::vector<std::int32_t> values;
    for (std::wstring_view field : SplitLikeWcstok(spaced, L','))
        values.push_back(ParseLongLikeWtol(field));
    return values;
}

std::vector<std::int32_t> GsaUsedPrns(std::wstring_view sentence)
{
    std::vector<std::int32_t> prns;
    const std::vector<std::int32_t> values = GsaFieldValues(sentence);
    for (std::size_t k = GSA_FIRST_PRN_FIELD; k < values.size() && k <= GSA_LAST_PRN_FIELD; ++k) {
        if (values[k] > 0)
            prns.push_back(values[k]);
    }
    return prns;
}
