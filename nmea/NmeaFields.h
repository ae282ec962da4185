#pragma once
// How each sentence's text is read, in one place: which line is which sentence
// (the tag at index 1 only), the empty fields filled as three ",," passes fill
// them, decimals and coordinates, and the GSV and GSA fields the satellite
// table is made of. Pure text rules, no checksum is checked; the reader thread
// and the receiver both read sentences through these.
#include "core/SatelliteInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class SentenceKind { Other, Gsa, Gsv, Gga, Vtg, Rmc };

// The sentence a received line holds: $GPGSA, $GPGSV, $GPGGA, $GPVTG or $GPRMC
// standing at index 1 (after the line feed that ends the previous sentence).
// A tag anywhere else, a "$" at index 0 included, makes it Other.
SentenceKind ClassifySentence(std::wstring_view line);

// The line with every empty field between two commas filled with "0"
// (",," reads ",0,", ",,," reads ",0,0,"), written over `filled`.
void FillEmptyFields(std::wstring_view line, std::wstring& filled);

// Reads digits with one decimal point; every other character is skipped,
// so the result is never negative.
double ParseDecimal(std::wstring_view text);

// ddmm.mmmm or dddmm.mmmm to decimal degrees.
double ParseCoordinate(std::wstring_view field);

// The coordinate at fields[index], negative when the hemisphere field after
// it is the letter `negative` (either case).
double SignedCoordinate(const std::vector<std::wstring_view>& fields, std::size_t index, wchar_t negative);

// The same rules on a received line's bytes, each byte read as the character
// of its value (the line's wide text, as the log keeps it): the reader thread
// decodes straight from its line buffer, giving exactly what these rules give
// on the widened line.
SentenceKind ClassifySentence(std::string_view line);
void FillEmptyFields(std::string_view line, std::wstring& filled);
double ParseDecimal(std::string_view text);
double ParseCoordinate(std::string_view field);

// The first fields.size() (at most) fields of the line with its empty fields
// filled, split the way wcstok does and each trimmed of white space, as views
// into the line (a filled empty field is "0"), without making the filled text.
// Returns how many fields the line has, up to fields.size().
std::size_t FilledFields(std::string_view line, std::span<std::string_view> fields);

// SignedCoordinate on fields of the line's bytes.
double SignedCoordinate(std::span<const std::string_view> fields, std::size_t index, char negative);

// GSV fields (text before the checksum): a run of commas is one separator, so
// an empty field moves the later ones down.
std::vector<std::wstring_view> GsvFields(std::wstring_view sentence);

// A GSV message's number (field 2; -1 without one) and the satellites in view
// it announces (field 3; 0 without one).
std::int32_t GsvMessageNumber(std::wstring_view sentence);
std::int32_t GsvSatellitesInView(std::wstring_view sentence);

// The satellites of one GSV message that have a signal, in sentence order:
// fields 4 to 19 are four of PRN, elevation, azimuth and signal; one without a
// signal, or cut short before it, is left out. None is marked used.
std::vector<SatelliteInfo> GsvSatellitesWithSignal(std::wstring_view sentence);

// GSA field values (text before the checksum): every comma separates, an
// empty field reading 0.
std::vector<std::int32_t> GsaFieldValues(std::wstring_view sentence);

// The PRNs of the satellites used that a GSA sentence lists (fields 3 to 14,
// those above 0), in field order, repeats kept.
std::vector<std::int32_t> GsaUsedPrns(std::wstring_view sentence);
