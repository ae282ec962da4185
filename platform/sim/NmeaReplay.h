#pragma once
// Recorded NMEA 0183 streams: split into lines whatever their line ends, grouped
// into the epochs a receiver sent once a second, and checked for sentences the
// serial handset model can read. Pure logic; the file and the pacing are elsewhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lines at CR LF, LF or a bare CR, in pieces of any size. A line longer than
// MAX_LINE bytes is no NMEA sentence: it is dropped whole and counted.
class NmeaLineSplitter {
public:
    static constexpr std::size_t MAX_LINE = 1024;

    // Appends the lines the bytes complete, without their ends.
    void Feed(std::string_view bytes, std::vector<std::string>* lines);
    // The last line when the stream ends without a line end.
    void Finish(std::vector<std::string>* lines);

    std::uint64_t CrLfEnds() const { return m_crLf; }
    std::uint64_t LfEnds() const { return m_lf; }
    std::uint64_t BareCrEnds() const { return m_cr; }
    std::uint64_t LongLinesDropped() const { return m_long; }

private:
    void EndLine(std::vector<std::string>* lines);

    std::string m_line;
    bool m_tooLong = false;
    bool m_pendingCr = false;
    std::uint64_t m_crLf = 0;
    std::uint64_t m_lf = 0;
    std::uint64_t m_cr = 0;
    std::uint64_t m_long = 0;
};

// The UTC time field of a sentence that carries one (GGA, RMC, GLL, ZDA, GNS,
// GST, GBS, GRS), or empty.
std::string_view SentenceTime(std::string_view sentence);

// Groups sentences into epochs: an epoch ends before the next sentence whose
// time field differs from the epoch's (or, for a stream without times, before
// a second sentence of a timed type, or before it would outgrow MAX_EPOCH).
// Comment lines ("#...") and empty lines are dropped; every sentence leaves
// with a CR LF end.
class NmeaEpochGrouper {
public:
    // An epoch never grows past this: no receiver sends as much in a second (115200
    // baud carries 11.5 KiB), so a longer one is lines without times, cut here.
    static constexpr std::size_t MAX_EPOCH = 256 * 1024;

    // The finished epoch when this line starts a new one.
    std::optional<std::string> Add(std::string_view line);
    // The epoch in progress, if any, at the end of the stream.
    std::optional<std::string> Finish();

private:
    std::string m_epoch;
    std::string m_time;
    std::vector<std::string> m_timedTypes; // timed sentence types of an epoch without times
};

// What a stream holds for the serial handset model, which decodes only
// $GPGGA, $GPRMC, $GPVTG, $GPGSV and $GPGSA, each on a line after a CR LF.
class NmeaStreamCheck {
public:
    // One line without its end; afterLineFeed: the line before it ended in LF.
    void Add(std::string_view line, bool afterLineFeed);

    std::uint64_t Decodable() const { return m_decodable; }
    std::uint64_t Sentences() const { return m_sentences; }

    // Why no line would be decoded, naming the likely cause; empty when some would.
    std::string WhyNothingDecodes() const;
    // Sentences of other talkers that the serial path skips ("$GNGGA, $GNRMC"), or empty.
    std::string OtherTalkers() const;
    // A note on those skipped sentences, or empty when there are none.
    std::string OtherTalkersNote() const;

private:
    std::uint64_t m_lines = 0;
    std::uint64_t m_decodable = 0;
    std::uint64_t m_sentences = 0;
    std::uint64_t m_readableTypesFirstLine = 0;
    std::uint64_t m_readableTypesAfterCr = 0;
    std::uint64_t m_readableTypesTooLong = 0;
    std::vector<std::string> m_otherTalkers; // up to a few distinct tags
};

// How the serial handset model reads NMEA, for notes: "$GPGGA, $GPRMC, ...".
const char* SerialSentenceList();
