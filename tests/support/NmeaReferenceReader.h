#pragma once
// The serial reader's line handling written out plainly, for the tests and the
// fuzz target to hold the reader against: every line widened as the log keeps
// it, cut at its first zero character, its empty fields filled ("0" between two
// commas), split the way wcstok does and trimmed, then read field by field with
// the wide-text rules of nmea/NmeaFields.h. The reader decodes straight from its
// line buffer instead; both must agree exactly, line for line, bit for bit.
#include "core/TextFields.h"
#include "core/Units.h"
#include "nmea/CNmeaReader.h"
#include "nmea/NmeaFields.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

class NmeaReferenceReader {
public:
    // As after CNmeaReader::ResetReaderState on a new reader.
    double latitude = 0.0;
    double longitude = 0.0;
    std::int32_t satellitesUsed = 0;
    double altitude = 0.0;
    double speedKmh = 0.0;
    double heading = 0.0;
    std::int32_t ggaQuality = -1;
    std::int32_t rmcStatus = 0;
    bool vtgSeen = false;
    std::uint64_t sentencesDecoded = 0;
    std::uint64_t linesEnded = 0;
    std::vector<std::wstring> gsvSentences;
    std::wstring gsaSentence;
    std::deque<std::wstring> log;
    std::size_t logCapacity = 1000;

    void HandleByte(std::uint8_t byte)
    {
        if (m_line.size() < 100)
            m_line.push_back(static_cast<char>(byte));
        else
            m_tooLong = true;
        if (byte == '\r') {
            if (!m_tooLong)
                HandleLine(BytesToWide(m_line));
            m_line.clear();
            m_tooLong = false;
            ++linesEnded;
        }
    }

    void HandleBytes(std::string_view bytes)
    {
        for (char c : bytes)
            HandleByte(static_cast<std::uint8_t>(c));
    }

private:
    void HandleLine(const std::wstring& line)
    {
        log.push_back(line);
        while (log.size() > logCapacity)
            log.pop_front();
        const std::wstring_view text = std::wstring_view(line).substr(0, line.find(L'\0'));
        const SentenceKind kind = ClassifySentence(text);
        if (kind == SentenceKind::Other)
            return;
        ++sentencesDecoded;
        std::wstring filled;
        FillEmptyFields(text, filled);
        std::vector<std::wstring_view> fields = SplitLikeWcstok(filled, L',');
        for (std::wstring_view& field : fields)
            field = TrimFieldSpace(field);
        const auto has = [&](std::size_t k) { return fields.size() > k; };
        switch (kind) {
        case SentenceKind::Gga:
            if (has(2))
                latitude = SignedCoordinate(fields, 2, L'S');
            if (has(4))
                longitude = SignedCoordinate(fields, 4, L'W');
            if (has(6))
                ggaQuality = ParseLongLikeWtol(fields[6]);
            if (has(7))
                satellitesUsed = ParseLongLikeWtol(fields[7]);
            if (has(9)) {
                const double value = ParseDecimal(fields[9]);
                altitude = !fields[9].empty() && fields[9].front() == L'-' ? -value : value;
            }
            break;
        case SentenceKind::Vtg:
            vtgSeen = true;
            if (has(1))
                heading = ParseDecimal(fields[1]);
            if (has(7))
                speedKmh = ParseDecimal(fields[7]);
            break;
        case SentenceKind::Rmc:
            if (has(2) && !fields[2].empty())
                rmcStatus = static_cast<std::int32_t>(fields[2].front());
            if (vtgSeen)
                break;
            if (has(7))
                speedKmh = ParseDecimal(fields[7]) * KNOTS_TO_KMH;
            if (has(8))
                heading = ParseDecimal(fields[8]);
            break;
        case SentenceKind::Gsv:
            if (has(1))
                m_gsvCount = ParseLongLikeWtol(fields[1]);
            if (has(2))
                m_gsvNumber = ParseLongLikeWtol(fields[2]);
            if (m_gsvNumber == 1)
                gsvSentences.clear();
            if (gsvSentences.size() < 9)
                gsvSentences.push_back(filled);
            break;
        case SentenceKind::Gsa: gsaSentence = filled; break;
        case SentenceKind::Other: break;
        }
    }

    std::string m_line;
    bool m_tooLong = false;
    std::int32_t m_gsvCount = 0;
    std::int32_t m_gsvNumber = -1;
};

// How much of the sentence log to compare: its size and newest line (cheap
// after every line), or every line of it.
enum class LogCheck { Newest, Whole };

// What the reader shows differently from the reference, one line per
// difference; empty when they agree. Readings compare bit for bit. Call it on
// the thread that runs the reader's steps (it reads the stored sentences
// without m_lock, which that thread may hold).
inline std::string DifferencesFrom(const CNmeaReader& reader, const NmeaReferenceReader& expected,
                                   LogCheck logCheck = LogCheck::Whole)
{
    const auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    // Agreement, the usual case, is told without building any text.
    const bool logAgrees = reader.m_sentenceLog.size() == expected.log.size() &&
                           (expected.log.empty() || reader.m_sentenceLog.back() == expected.log.back()) &&
                           (logCheck == LogCheck::Newest || reader.m_sentenceLog == expected.log);
    if (logAgrees && same(reader.m_dLatitude, expected.latitude) && same(reader.m_dLongitude, expected.longitude) &&
        same(reader.m_dAltitude, expected.altitude) && same(reader.m_dSpeedKmh, expected.speedKmh) &&
        same(reader.m_dHeading, expected.heading) && reader.m_nSatellitesUsed == expected.satellitesUsed &&
        reader.m_nGgaQuality == expected.ggaQuality && reader.m_nRmcStatus == expected.rmcStatus &&
        reader.m_bVtgSeen == expected.vtgSeen && reader.m_nSentencesDecoded == expected.sentencesDecoded &&
        reader.m_nLinesEnded == expected.linesEnded && reader.m_gsvSentences == expected.gsvSentences &&
        reader.m_strGsaSentence == expected.gsaSentence)
        return {};
    std::ostringstream out;
    const auto reading = [&](const char* name, double got, double want) {
        if (!same(got, want))
            out << name << " " << got << " (bits " << std::hex << std::bit_cast<std::uint64_t>(got) << "), expected "
                << want << " (bits " << std::bit_cast<std::uint64_t>(want) << std::dec << ")\n";
    };
    const auto number = [&](const char* name, std::int64_t got, std::int64_t want) {
        if (got != want)
            out << name << " " << got << ", expected " << want << "\n";
    };
    reading("latitude", reader.m_dLatitude, expected.latitude);
    reading("longitude", reader.m_dLongitude, expected.longitude);
    reading("altitude", reader.m_dAltitude, expected.altitude);
    reading("speed", reader.m_dSpeedKmh, expected.speedKmh);
    reading("heading", reader.m_dHeading, expected.heading);
    number("satellites used", reader.m_nSatellitesUsed, expected.satellitesUsed);
    number("GGA quality", reader.m_nGgaQuality, expected.ggaQuality);
    number("RMC status", reader.m_nRmcStatus, expected.rmcStatus);
    number("VTG seen", reader.m_bVtgSeen, expected.vtgSeen);
    number("sentences decoded", static_cast<std::int64_t>(reader.m_nSentencesDecoded.load()),
           static_cast<std::int64_t>(expected.sentencesDecoded));
    number("lines ended", static_cast<std::int64_t>(reader.m_nLinesEnded.load()),
           static_cast<std::int64_t>(expected.linesEnded));
    if (reader.m_gsvSentences != expected.gsvSentences)
        out << "stored GSV group differs (" << reader.m_gsvSentences.size() << " messages, expected "
            << expected.gsvSentences.size() << ")\n";
    if (reader.m_strGsaSentence != expected.gsaSentence)
        out << "stored GSA differs: '" << WideToBytes(reader.m_strGsaSentence) << "', expected '"
            << WideToBytes(expected.gsaSentence) << "'\n";
    if (reader.m_sentenceLog.size() != expected.log.size())
        out << "sentence log holds " << reader.m_sentenceLog.size() << " lines, expected " << expected.log.size() << "\n";
    else if (!expected.log.empty() && reader.m_sentenceLog.back() != expected.log.back())
        out << "newest logged line '" << WideToBytes(reader.m_sentenceLog.back()) << "', expected '"
            << WideToBytes(expected.log.back()) << "'\n";
    else if (logCheck == LogCheck::Whole && reader.m_sentenceLog != expected.log)
        out << "sentence log differs\n";
    return out.str();
}
