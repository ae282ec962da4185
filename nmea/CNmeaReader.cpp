#include "nmea/CNmeaReader.h"

#include "core/Notice.h"
#include "core/TextFields.h"
#include "core/Units.h"
#include "nmea/CSerialPort.h"
#include "nmea/NmeaFields.h"
#include "platform/device/ActiveDevice.h"
#include "platform/device/DeviceFiles.h"
#include "platform/serial/ReaderThread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const wchar_t* const SENTENCE_LOG_PATH = L"\\Program Files\\Wayfen\\GPSdata.txt";

// How many fields, counted from the tag's, each decoding reads: GGA up to the
// altitude (9), VTG up to the speed (7), RMC up to the course (8), or only up
// to its status (2) once a VTG has been seen, GSV up to the message number (2).
// A decoder that reads a later field raises its count.
constexpr std::size_t GGA_FIELDS_READ = 10;
constexpr std::size_t VTG_FIELDS_READ = 8;
constexpr std::size_t RMC_FIELDS_READ = 9;
constexpr std::size_t RMC_STATUS_FIELDS_READ = 3;
constexpr std::size_t GSV_FIELDS_READ = 3;
constexpr std::size_t MOST_FIELDS_READ = std::max({GGA_FIELDS_READ, VTG_FIELDS_READ, RMC_FIELDS_READ, GSV_FIELDS_READ});

} // namespace

CNmeaReader::CNmeaReader() = default;

CNmeaReader::~CNmeaReader()
{
    Close();
    // Only a caller of the line-handling steps can still hold the lock here
    // (the thread releases it as it ends), and it destroys us on its own thread.
    ReleaseGroupLock();
    SaveSentenceLog();
}

bool CNmeaReader::Open(const std::wstring& portName)
{
    // A thread from an earlier open must have ended before another starts.
    StopThread();

    std::wstring name = portName;
    std::size_t colon = name.find(L':');
    if (colon == std::wstring::npos || colon < 2)
        name += L':';

    if (!g_serialPort.Open(name))
        return false;
    if (!g_serialPort.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS))
        return false; // Configure has closed the port
    // A reader opened again after its device went away starts clean: neither
    // the last readings nor the satellites of the port it lost are shown as
    // the new port's. The sentence log goes on as one log.
    ZeroReadings();
    ReleaseGroupLock();
    {
        std::lock_guard stored(m_lock);
        m_gsvSentences.clear();
        m_strGsaSentence.clear();
    }
    m_bReading = true;
    try {
        m_thread = StartBelowNormalThread([this] { ReaderThreadProc(this); });
    } catch (...) {
        m_bReading = false;
        g_serialPort.Close();
        return false;
    }
    return true;
}

bool CNmeaReader::Close()
{
    bool ok = true;
    try {
        StopThread();
    } catch (...) {
        ok = false;
    }
    // The thread has ended, so nothing overwrites these afterwards.
    ZeroReadings();
    return ok;
}

void CNmeaReader::StopThread()
{
    // Closing the port is what ends the thread's blocking read.
    g_serialPort.Close();
    if (m_thread.joinable())
        m_thread.join();
}

int CNmeaReader::ReaderThreadProc(CNmeaReader* reader)
{
    try {
        reader->ResetReaderState();
        const std::uint8_t* bytes = nullptr;
        std::size_t count = 0;
        while (g_serialPort.ReadBlock(&bytes, &count)) {
            // Line by line, as ReadByte would hand them out byte by byte: once
            // the port is closed, what is left of the block is dropped.
            std::size_t used = 0;
            do
                used += reader->HandleBytes(bytes + used, count - used);
            while (used < count && g_serialPort.BufferIsFromOpenPort());
            // Once per block read, not per byte: the user interface still gets
            // the processor whenever the reader has caught up.
            std::this_thread::yield();
        }
    } catch (...) {
        // Memory exhaustion while handling a line ends the thread quietly.
    }
    // However the loop ended (read failure, close, an error while a line was
    // handled), a GSV group lock this thread holds is released, so the
    // receiver's refresh is never left waiting on a thread that has gone.
    reader->ReleaseGroupLock();
    reader->m_bReading = false;
    return 0;
}

void CNmeaReader::ZeroReadings()
{
    m_dLatitude = 0.0;
    m_dLongitude = 0.0;
    m_nSatellitesUsed = 0;
    m_dAltitude = 0.0;
    m_dSpeedKmh = 0.0;
    m_dHeading = 0.0;
    m_nGgaQuality = -1;
    m_nRmcStatus = 0;
}

void CNmeaReader::ResetReaderState()
{
    ZeroReadings();
    m_bVtgSeen = false;
    std::memset(m_rgLine, 0, sizeof m_rgLine);
    m_nLineCount = 0;
    m_bLineTooLong = false;
    m_nGsvMessageCount = 0;
    m_nGsvMessageNumber = -1;
}

std::size_t CNmeaReader::HandleBytes(const std::uint8_t* bytes, std::size_t count)
{
    const void* found = std::memchr(bytes, CARRIAGE_RETURN, count);
    const std::size_t taken =
        found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes) + 1 : count;
    // What fits in the buffer is stored; a byte past it makes the line too long.
    const std::size_t stored = std::min(taken, LINE_BUFFER_SIZE - m_nLineCount);
    std::memcpy(m_rgLine + m_nLineCount, bytes, stored);
    m_nLineCount += stored;
    if (stored < taken)
        m_bLineTooLong = true;
    if (found)
        EndLine();
    return taken;
}

// The carriage return of HandleByte: the line is handled (unless it was too
// long) and the next one starts clean. Lines are handled by count, not up to
// the first zero byte, so the buffer needs no clearing.
void CNmeaReader::EndLine()
{
    const bool tooLong = m_bLineTooLong;
    const std::string_view line(reinterpret_cast<const char*>(m_rgLine), m_nLineCount);
    m_nLineCount = 0;
    m_bLineTooLong = false;
    if (!tooLong)
        HandleLine(line); // the bytes stay in the buffer until the next line
    // Only this thread writes the count: no read-modify-write needed.
    m_nLinesEnded.store(m_nLinesEnded.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Decoding reads the received bytes themselves, each the character of its
// value, exactly as the rules of NmeaFields.h read the widened line; only the
// log and the stored GSV and GSA sentences are made wide.
void CNmeaReader::HandleLine(std::string_view line)
{
    // The log keeps every byte; decoding reads the line as text, which ends at
    // a zero byte. No checksum is verified: "*hh" stays part of the last field.
    const void* zero = std::memchr(line.data(), '\0', line.size());
    const std::string_view text =
        zero ? line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data())) : line;
    const SentenceKind kind = ClassifySentence(text);
    LogLine(line);
    if (kind == SentenceKind::Other)
        return;
    m_nSentencesDecoded.store(m_nSentencesDecoded.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);

    // Only the fields a sentence's decoding reads are found.
    std::string_view fields[MOST_FIELDS_READ];
    const auto first = [&](std::size_t count) { return Fields(fields, FilledFields(text, std::span(fields, count))); };
    switch (kind) {
    case SentenceKind::Gsa: StoreGsa(text); break;
    case SentenceKind::Gsv: StoreGsv(first(GSV_FIELDS_READ), text); break;
    case SentenceKind::Gga: DecodeGga(first(GGA_FIELDS_READ)); break;
    case SentenceKind::Vtg: DecodeVtg(first(VTG_FIELDS_READ)); break;
    case SentenceKind::Rmc: DecodeRmc(first(m_bVtgSeen ? RMC_STATUS_FIELDS_READ : RMC_FIELDS_READ)); break;
    case SentenceKind::Other: break;
    }
}

// A full log gives up its oldest line, whose storage then holds the new one,
// so a long run adds lines to the log without allocating for them.
void CNmeaReader::LogLine(std::string_view line)
{
    std::wstring entry;
    if (m_nLogCapacity > 0 && m_sentenceLog.size() >= static_cast<std::size_t>(m_nLogCapacity)) {
        entry = std::move(m_sentenceLog.front());
        m_sentenceLog.pop_front();
        // A slot too small for this line grows once to the longest line there is.
        if (entry.capacity() < line.size())
            entry.reserve(LINE_BUFFER_SIZE);
    }
    BytesToWide(line, entry);
    m_sentenceLog.push_back(std::move(entry));
    while (m_sentenceLog.size() > static_cast<std::size_t>(m_nLogCapacity))
        m_sentenceLog.pop_front();
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
// Fields a shorter sentence lacks leave their readings unchanged.
void CNmeaReader::DecodeGga(Fields fields)
{
    // The hemisphere applies to the coordinate just read; both are published
    // together so no reading ever shows the wrong sign.
    if (fields.size() > 2)
        m_dLatitude = SignedCoordinate(fields, 2, 'S');
    if (fields.size() > 4)
        m_dLongitude = SignedCoordinate(fields, 4, 'W');
    if (fields.size() > 6)
        m_nGgaQuality = ParseLongLikeWtol(fields[6]);
    if (fields.size() > 7)
        m_nSatellitesUsed = ParseLongLikeWtol(fields[7]);
    if (fields.size() > 9) {
        // Below sea level is a negative altitude, unlike other decimal fields.
        double altitude = ParseDecimal(fields[9]);
        m_dAltitude = (!fields[9].empty() && fields[9].front() == '-') ? -altitude : altitude;
    }
}

// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48
void CNmeaReader::DecodeVtg(Fields fields)
{
    m_bVtgSeen = true;
    if (fields.size() > 1)
        m_dHeading = ParseDecimal(fields[1]);
    if (fields.size() > 7)
        m_dSpeedKmh = ParseDecimal(fields[7]);
}

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
// Once a VTG has been seen, its km/h figure is preferred and RMC's speed and
// course are ignored; its status is read all the same.
void CNmeaReader::DecodeRmc(Fields fields)
{
    // The receiver's own word on its fix, whichever sentence gives the speed.
    if (fields.size() > 2 && !fields[2].empty())
        m_nRmcStatus = static_cast<unsigned char>(fields[2].front()); // the character of the byte's value
    if (m_bVtgSeen)
        return;
    if (fields.size() > 7)
        m_dSpeedKmh = ParseDecimal(fields[7]) * KNOTS_TO_KMH;
    if (fields.size() > 8)
        m_dHeading = ParseDecimal(fields[8]);
}

// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75
// m_lock is held from the first stored message of a group to its last, so the
// receiver's copy is always a whole group. If the last message never comes
// the lock stays held while the thread runs; the receiver bounds its wait and
// keeps its previous table, and the thread releases the lock when it ends.
void CNmeaReader::StoreGsv(Fields fields, std::string_view text)
{
    if (fields.size() > 1)
        m_nGsvMessageCount = ParseLongLikeWtol(fields[1]);
    if (fields.size() > 2)
        m_nGsvMessageNumber = ParseLongLikeWtol(fields[2]);

    // The stored form is made before the lock is taken, in the storage of a
    // message stored earlier.
    std::wstring stored;
    if (!m_spareGsvSentences.empty()) {
        stored = std::move(m_spareGsvSentences.back());
        m_spareGsvSentences.pop_back();
    }
    FillEmptyFields(text, stored);

    TakeGroupLock();
    // A one-message group (4 satellites or fewer in view) is a whole group
    // like any other: it replaces the stored one and ends at once.
    if (m_nGsvMessageNumber == 1)
        ClearGsv();
    // A group has at most nine messages (its count is one digit). A garbled
    // stream whose numbers never reach 1 or the count would otherwise keep
    // appending for as long as it runs; the messages past the ninth are dropped.
    if (m_gsvSentences.size() < GSV_GROUP_MAX_MESSAGES)
        m_gsvSentences.push_back(std::move(stored));
    else
        m_spareGsvSentences.push_back(std::move(stored));
    if (m_nGsvMessageNumber == m_nGsvMessageCount)
        ReleaseGroupLock();
}

// Empties the stored group under m_lock, keeping its strings' storage for the
// messages to come.
void CNmeaReader::ClearGsv()
{
    for (std::wstring& sentence : m_gsvSentences)
        m_spareGsvSentences.push_back(std::move(sentence));
    m_gsvSentences.clear();
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
void CNmeaReader::StoreGsa(std::string_view text)
{
    // Filled outside the lock; under it the stored sentence only changes places
    // with the new one, whose storage the next GSA then reuses.
    FillEmptyFields(text, m_strFilled);
    bool heldForGroup = m_groupLock.owns_lock();
    TakeGroupLock();
    m_strGsaSentence.swap(m_strFilled);
    if (!heldForGroup)
        ReleaseGroupLock();
}

void CNmeaReader::TakeGroupLock()
{
    // Never taken twice: the lock is not recursive.
    if (!m_groupLock.owns_lock())
        m_groupLock.lock();
}

void CNmeaReader::ReleaseGroupLock()
{
    if (m_groupLock.owns_lock())
        m_groupLock.unlock();
}

void CNmeaReader::SaveSentenceLog()
{
    // The folder is never created here; a missing one just means no log. A run that
    // recorded nothing (driver mode, no port found) keeps the earlier capture; with
    // none there, the empty file still shows that the program ran.
    if (!m_sentenceLog.empty() || !DeviceFileExists(SENTENCE_LOG_PATH)) {
        std::string text;
        for (const std::wstring& line : m_sentenceLog)
            text += WideToBytes(line); // lines carry their own line ends
        std::error_code ec;
        std::optional<std::filesystem::path> path = ResolveDevicePath(SENTENCE_LOG_PATH);
        std::string error;
        // Written whole or not at all: a full disk or a planted link leaves the
        // earlier log as it was.
        if (path && std::filesystem::is_directory(path->parent_path(), ec) &&
            !ReplaceDeviceFile(SENTENCE_LOG_PATH, text, &error))
            Notice("the sentence log was not written: " + error);
    }
    m_sentenceLog.clear();
}
