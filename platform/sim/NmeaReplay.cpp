/*
 * Cuts a byte stream into lines, gathers lines into epochs of one time, and counts which sentences
 * a serial reader could decode. The splitter and the grouper hold unfinished input between calls,
 * so each needs its Finish at the end of the stream to give up the rest. The stream check works on
 * single lines, but must be told whether a line feed came before each one. It turns its counts
 * into a reason in words.
 */
#include "platform/sim/NmeaReplay.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 5> SERIAL_TAGS = {"$GPGGA", "$GPRMC", "$GPVTG", "$GPGSV", "$GPGSA"};
// The serial reader's line buffer holds the LF before a sentence and the CR after it.
constexpr std::size_t READER_LINE_BUFFER = 100;

// The sentence type after the two-letter talker: "GGA" of "$GPGGA,...".
std::string_view SentenceType(std::string_view sentence)
{
    // The comma must sit right after a five-letter tag, so "$PUBX,00" yields no type. The result
    // is a view into the caller's text and must not outlive it.
    if (sentence.size() < 7 || (sentence[0] != '$' && sentence[0] != '!') || sentence[6] != ',')
        return {};
    return sentence.substr(3, 3);
}

// The n-th comma-separated field (0 is the tag), before any checksum.
std::string_view Field(std::string_view sentence, int n)
{
    // Cutting at "*" first keeps the checksum out of a last field: field 5 of
    // "$GPGLL,a,N,b,E,120000*1D" is "120000". A missing field reads the same as an empty one.
    sentence = sentence.substr(0, sentence.find('*'));
    for (int i = 0; i < n; ++i) {
        std::size_t comma = sentence.find(',');
        if (comma == std::string_view::npos)
            return {};
        sentence.remove_prefix(comma + 1);
    }
    return sentence.substr(0, sentence.find(','));
}

// Which field holds the time, or -1 for types treated as having none, such as GSA, GSV and VTG.
int TimeFieldIndex(std::string_view type)
{
    if (type == "GGA" || type == "RMC" || type == "ZDA" || type == "GNS" || type == "GST" || type == "GBS" ||
        type == "GRS")
        return 1;
    if (type == "GLL")
        return 5;
    return -1;
}

} // namespace

// Ends the current line, whatever ended it. An overlong line is counted but not delivered; a blank
// one is delivered as an empty string.
void NmeaLineSplitter::EndLine(std::vector<std::string>* lines)
{
    if (m_tooLong)
        ++m_long;
    else
        lines->push_back(m_line);
    m_line.clear();
    m_tooLong = false;
}

void NmeaLineSplitter::Feed(std::string_view bytes, std::vector<std::string>* lines)
{
    for (char c : bytes) {
        // A CR is held until the next byte shows whether it belongs to a CR LF, even across calls:
        // "A\r" then "\nB" ends one line, not two.
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == '\n') {
                ++m_crLf;
                EndLine(lines);
                continue;
            }
            // The CR stood alone and ended its line; the current byte then falls through as the
            // start of the next.
            ++m_cr;
            EndLine(lines);
        }
        if (c == '\r') {
            m_pendingCr = true;
        } else if (c == '\n') {
            ++m_lf;
            EndLine(lines);
        } else if (m_line.size() < MAX_LINE) {
            m_line.push_back(c);
        } else {
            // Further bytes are dropped until the line ends, so the buffer stays bounded.
            m_tooLong = true;
        }
    }
}

void NmeaLineSplitter::Finish(std::vector<std::string>* lines)
{
    // A CR with nothing after it counts as a bare one. Text without a line end is still delivered,
    // but adds to no line-end count.
    if (m_pendingCr) {
        m_pendingCr = false;
        ++m_cr;
        EndLine(lines);
    } else if (!m_line.empty() || m_tooLong) {
        EndLine(lines);
    }
}

std::string_view SentenceTime(std::string_view sentence)
{
    int index = TimeFieldIndex(SentenceType(sentence));
    return index < 0 ? std::string_view{} : Field(sentence, index);
}

// Returns the epoch before this line once the line opens a new one; the line itself waits in the
// next. GGA and RMC at 120000 come back when a GGA at 120001 arrives.
std::optional<std::string> NmeaEpochGrouper::Add(std::string_view line)
{
    if (line.empty() || line.front() == '#')
        return std::nullopt;
    std::optional<std::string> finished;
    const std::string_view type = SentenceType(line);
    const std::string_view time = SentenceTime(line);
    bool startsNew = false;
    if (!time.empty()) {
        // The first time seen joins the lines already held rather than splitting them off.
        startsNew = !m_time.empty() && time != m_time;
    } else if (TimeFieldIndex(type) >= 0) {
        // Without a fix the time field can be empty, so a repeat of a timed type marks the new
        // epoch instead.
        startsNew = std::find(m_timedTypes.begin(), m_timedTypes.end(), type) != m_timedTypes.end();
    }
    // However long a run of lines without a time (junk, text): no epoch is held larger.
    startsNew = startsNew || m_epoch.size() + line.size() + 2 > MAX_EPOCH;
    // The check for held text keeps an oversized first line from returning an empty epoch.
    if (startsNew && !m_epoch.empty()) {
        finished = std::move(m_epoch);
        // A moved-from string has unspecified content, so it must be cleared before reuse.
        m_epoch.clear();
        m_time.clear();
        m_timedTypes.clear();
    }
    if (!time.empty())
        m_time = std::string(time);
    if (TimeFieldIndex(type) >= 0)
        m_timedTypes.emplace_back(type);
    m_epoch.append(line);
    // Each line gets CR LF here, whatever ended it in the stream.
    m_epoch.append("\r\n");
    return finished;
}

std::optional<std::string> NmeaEpochGrouper::Finish()
{
    if (m_epoch.empty())
        return std::nullopt;
    std::string epoch = std::move(m_epoch);
    m_epoch.clear();
    m_time.clear();
    m_timedTypes.clear();
    return epoch;
}

void NmeaStreamCheck::Add(std::string_view line, bool afterLineFeed)
{
    // Blank and foreign lines count too, so only the stream's very first line qualifies.
    const bool firstLine = m_lines++ == 0;
    if (line.empty() || line.front() != '$')
        return;
    ++m_sentences;
    const std::string_view tag = line.substr(0, std::min<std::size_t>(line.find(','), 6));
    const bool serialTag = std::find(SERIAL_TAGS.begin(), SERIAL_TAGS.end(), tag) != SERIAL_TAGS.end();
    if (serialTag) {
        // Each sentence with a serial tag lands in exactly one count. The two extra bytes are the
        // LF before and the CR after: 98 characters fit, 99 do not.
        if (!afterLineFeed)
            ++(firstLine ? m_readableTypesFirstLine : m_readableTypesAfterCr);
        else if (line.size() + 2 > READER_LINE_BUFFER)
            ++m_readableTypesTooLong;
        else
            ++m_decodable;
        return;
    }
    // Another talker's sentence of a type the serial path reads under $GP.
    if (tag.size() == 6 && tag.substr(1, 2) != "GP") {
        const std::string_view type = tag.substr(3);
        // Keeps up to six different tags in the order first seen.
        if ((type == "GGA" || type == "RMC" || type == "VTG" || type == "GSV" || type == "GSA") &&
            m_otherTalkers.size() < 6 &&
            std::find(m_otherTalkers.begin(), m_otherTalkers.end(), tag) == m_otherTalkers.end())
            m_otherTalkers.emplace_back(tag);
    }
}

std::string NmeaStreamCheck::OtherTalkers() const
{
    std::string list;
    for (const std::string& tag : m_otherTalkers)
        list += (list.empty() ? "" : ", ") + tag;
    return list;
}

std::string NmeaStreamCheck::OtherTalkersNote() const
{
    if (m_otherTalkers.empty())
        return {};
    return "its " + OtherTalkers() + " sentences are skipped by the serial handset model, which reads " +
           SerialSentenceList() + " only: receivers like this one are read through gpsd";
}

// Empty as soon as one sentence decodes. Otherwise the first matching cause wins, so a stream with
// both another talker and bare CRs is explained by its talker.
std::string NmeaStreamCheck::WhyNothingDecodes() const
{
    if (m_decodable > 0)
        return {};
    if (m_sentences == 0)
        return "it holds no NMEA 0183 sentence (a line starting with '$')";
    if (!m_otherTalkers.empty())
        return "its sentences come from another talker (" + OtherTalkers() + "), and the serial handset model reads " +
               SerialSentenceList() + " only: receivers like this one are read through gpsd";
    if (m_readableTypesAfterCr > 0)
        return "its lines end in a bare CR, and the serial reader needs CR LF line ends";
    if (m_readableTypesTooLong > 0)
        return "its sentences are longer than the serial reader's line of 100 bytes";
    if (m_readableTypesFirstLine > 0)
        return "its one readable sentence is the stream's first line, which the serial reader only logs";
    // The explicit string is needed because two plain character pointers cannot be joined with +.
    return std::string("none of its sentences is one the serial handset model reads (") + SerialSentenceList() + ")";
}

const char* SerialSentenceList() { return "$GPGGA, $GPRMC, $GPVTG, $GPGSV and $GPGSA"; }
