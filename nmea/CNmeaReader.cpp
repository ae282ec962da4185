#include "nmea/CNmeaReader.h"

#include "core/Notice.h"
#include "core/TextFields.h"
#include "core/Units.h"
#include "nmea/CSerialPort.h"
#include "nmea/NmeaFields.h"
#include "platform/device/ActiveDevice.h"
#include "platform/device/DeviceFiles.h"
#include "platform/serial/ReaderThread.h"

#include <cstdio>
#include <cstring>

namespace {

const wchar_t* const SENTENCE_LOG_PATH = L"\\Program Files\\Wayfen\\GPSdata.txt";

// How many fields, counted from the tag's, each decoding reads: GGA up to the
// altitude (9), VTG up to the speed (7), RMC up to the course (8), GSV up to
// the message number (2). A decoder that reads a later field raises its count.
constexpr std::size_t GGA_FIELDS_READ = 10;
constexpr std::size_t VTG_FIELDS_READ = 8;
constexpr std::size_t RMC_FIELDS_READ = 9;
constexpr std::size_t GSV_FIELDS_READ = 3;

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
        std::uint8_t byte = 0;
        while (g_serialPort.ReadByte(&byte)) {
            reader->HandleByte(byte);
            // Once per block read, not per byte: the user interface still gets
            // the processor whenever the reader has caught up.
            if (!g_serialPort.HasBufferedBytes())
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

// The carriage return of HandleByte: the line is handled (unless it was too
// long) and the next one starts clean.
void CNmeaReader::EndLine()
{
    bool tooLong = m_bLineTooLong;
    std::wstring line;
    if (!tooLong) {
        // By count, not up to the first zero byte: every received byte is kept.
        line = TakeOldestLineIfFull();
        BytesToWide(std::string_view(reinterpret_cast<const char*>(m_rgLine), m_nLineCount), line);
    }
    std::memset(m_rgLine, 0, sizeof m_rgLine);
    m_nLineCount = 0;
    m_bLineTooLong = false;
    if (!tooLong)
        HandleLine(std::move(line));
    // Only this thread writes the count: no read-modify-write needed.
    m_nLinesEnded.store(m_nLinesEnded.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// A full log gives up its oldest line, whose storage then holds the new one,
// so a long run adds lines to the log without allocating for them.
std::wstring CNmeaReader::TakeOldestLineIfFull()
{
    std::wstring oldest;
    if (m_nLogCapacity > 0 && m_sentenceLog.size() >= static_cast<std::size_t>(m_nLogCapacity)) {
        oldest = std::move(m_sentenceLog.front());
        m_sentenceLog.pop_front();
    }
    return oldest;
}

void CNmeaReader::HandleLine(std::wstring line)
{
    // The log keeps every byte; decoding reads the line as text, which ends at
    // a zero byte. No checksum is verified: "*hh" stays part of the last field.
    std::wstring_view text(line);
    text = text.substr(0, text.find(L'\0'));
    SentenceKind kind = ClassifySentence(text);
    if (kind != SentenceKind::Other)
        FillEmptyFields(text, m_strFilled);

    m_sentenceLog.push_back(std::move(line)); // text is not used from here on
    while (m_sentenceLog.size() > static_cast<std::size_t>(m_nLogCapacity))
        m_sentenceLog.pop_front();

    if (kind != SentenceKind::Other)
        m_nSentencesDecoded.store(m_nSentencesDecoded.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    switch (kind) {
    case SentenceKind::Gsa: StoreGsa(m_strFilled); break;
    case SentenceKind::Gsv: StoreGsv(FilledFields(GSV_FIELDS_READ), m_strFilled); break;
    case SentenceKind::Gga: DecodeGga(FilledFields(GGA_FIELDS_READ)); break;
    case SentenceKind::Vtg: DecodeVtg(FilledFields(VTG_FIELDS_READ)); break;
    case SentenceKind::Rmc: DecodeRmc(FilledFields(RMC_FIELDS_READ)); break;
    case SentenceKind::Other: break;
    }
}

// The first `count` fields of the filled line, split the way wcstok does,
// each trimmed. Fields past those a sentence's decoding reads are not split.
const std::vector<std::wstring_view>& CNmeaReader::FilledFields(std::size_t count)
{
    SplitLikeWcstok(m_strFilled, L',', m_fields, count);
    for (std::wstring_view& field : m_fields)
        field = TrimFieldSpace(field);
    return m_fields;
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
// Fields a shorter sentence lacks leave their readings unchanged.
void CNmeaReader::DecodeGga(const std::vector<std::wstring_view>& fields)
{
    // The hemisphere applies to the coordinate just read; both are published
    // together so no reading ever shows the wrong sign.
    if (fields.size() > 2)
        m_dLatitude = SignedCoordinate(fields, 2, L'S');
    if (fields.size() > 4)
        m_dLongitude = SignedCoordinate(fields, 4, L'W');
    if (fields.size() > 6)
        m_nGgaQuality = ParseLongLikeWtol(fields[6]);
    if (fields.size() > 7)
        m_nSatellitesUsed = ParseLongLikeWtol(fields[7]);
    if (fields.size() > 9) {
        // Below sea level is a negative altitude, unlike other decimal fields.
        double altitude = ParseDecimal(fields[9]);
        m_dAltitude = (!fields[9].empty() && fields[9].front() == L'-') ? -altitude : altitude;
    }
}

// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48
void CNmeaReader::DecodeVtg(const std::vector<std::wstring_view>& fields)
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
void CNmeaReader::DecodeRmc(const std::vector<std::wstring_view>& fields)
{
    // The receiver's own word on its fix, whichever sentence gives the speed.
    if (fields.size() > 2 && !fields[2].empty())
        m_nRmcStatus = static_cast<std::int32_t>(fields[2].front());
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
void CNmeaReader::StoreGsv(const std::vector<std::wstring_view>& fields, const std::wstring& stored)
{
    if (fields.size() > 1)
        m_nGsvMessageCount = ParseLongLikeWtol(fields[1]);
    if (fields.size() > 2)
        m_nGsvMessageNumber = ParseLongLikeWtol(fields[2]);

    TakeGroupLock();
    // A one-message group (4 satellites or fewer in view) is a whole group
    // like any other: it replaces the stored one and ends at once.
    if (m_nGsvMessageNumber == 1)
        m_gsvSentences.clear();
    AppendGsv(stored);
    if (m_nGsvMessageNumber == m_nGsvMessageCount)
        ReleaseGroupLock();
}

// A group has at most nine messages (its count is one digit). A garbled
// stream whose numbers never reach 1 or the count would otherwise keep
// appending for as long as it runs; the messages past the ninth are dropped.
void CNmeaReader::AppendGsv(const std::wstring& stored)
{
    if (m_gsvSentences.size() < GSV_GROUP_MAX_MESSAGES)
        m_gsvSentences.push_back(stored);
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
void CNmeaReader::StoreGsa(const std::wstring& stored)
{
    bool heldForGroup = m_groupLock.owns_lock();
    TakeGroupLock();
    m_strGsaSentence = stored;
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
