#include "gps/CGpsReceiver.h"

#include "core/Notice.h"
#include "core/TextFields.h"
#include "core/Units.h"
#include "gps/CDeviceIdentity.h"
#include "core/HostPort.h"
#include "nmea/CSerialPort.h"
#include "nmea/NmeaFields.h"
#include "platform/device/ActiveDevice.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string_view>

namespace {

// A failed platform call reports its reason in the last error. A call that
// failed without setting one would fold to 0, success, so it becomes E_FAIL.
HRESULT FailureFromLastError()
{
    const HRESULT status = HresultFromWin32(static_cast<std::int32_t>(GPSGetLastError()));
    return Failed(status) ? status : E_FAIL;
}

// A DWORD count from the driver as a 32-bit signed count; nonsense beyond the
// signed range stays at its top instead of turning negative.
std::int32_t CountFromDriver(std::uint32_t value)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// Once per run: where the identity came from and the model it names. Only the
// model prefix of a serial number is shown, never the handset's whole number.
void NoticeIdentity(const std::wstring& serialNumber, bool serialMode)
{
    static std::atomic<bool> said{false};
    if (said.exchange(true))
        return;
    constexpr std::size_t PREFIX = std::char_traits<wchar_t>::length(SERIAL_MODEL_PREFIX);
    std::string serial;
    if (serialNumber.empty())
        serial = "no serial number";
    else if (serialNumber.size() > PREFIX)
        serial = "serial number " + WideToBytes(serialNumber.substr(0, PREFIX)) + "...";
    else
        serial = "a serial number of " + std::to_string(serialNumber.size()) + " characters";
    Notice("identity source: " + TelephonyIdentitySource() + "; " + serial +
           (serialMode ? ": the serial handset model, reading NMEA from a COM port" : ": reading the GPS driver (gpsd)"));
}

} // namespace

CGpsReceiver::CGpsReceiver()
{
    std::wstring serialNumber;
    {
        CDeviceIdentity identity;
        serialNumber = identity.GetSerialNumber();
    }
    m_bSerialMode = serialNumber.find(SERIAL_MODEL_PREFIX) == 0;
    m_sourceFacts.serialMode = m_bSerialMode;
    NoticeIdentity(serialNumber, m_bSerialMode);
}

CGpsReceiver::~CGpsReceiver()
{
    // The scan thread opens the reader; it must be gone before the reader is.
    FinishRescan(true);
    if (m_hGpsDevice != nullptr) {
        GPSCloseDevice(m_hGpsDevice);
        m_hGpsDevice = nullptr;
    }
}

HRESULT CGpsReceiver::Open()
{
    HRESULT status;
    if (m_bSerialMode) {
        status = OpenSerial();
    } else {
        m_hGpsDevice = GPSOpenDevice(nullptr, nullptr, nullptr, 0);
        if (m_hGpsDevice != nullptr)
            return S_OK;
        status = FailureFromLastError();
    }
    if (Failed(status))
        Close();
    return status;
}

HRESULT CGpsReceiver::OpenSerial()
{
    FinishRescan(true);
    m_lastScan = std::chrono::steady_clock::now();
    if (!ScanPorts())
        return E_FAIL;
    m_bSerialOpen = true;
    return S_OK;
}

bool CGpsReceiver::ScanPorts()
{
    try {
        for (const wchar_t* portName : SERIAL_PORT_SCAN_ORDER) {
            if (m_reader.Open(portName)) {
                m_bScanFailureSaid = false;
                Notice("reading from " + DescribeSerialPort(portName));
                return true;
            }
        }
        if (!m_bScanFailureSaid) {
            m_bScanFailureSaid = true;
            std::string tried;
            for (const wchar_t* portName : SERIAL_PORT_SCAN_ORDER)
                tried += (tried.empty() ? "" : ", ") + DescribeSerialPort(portName);
            Notice("no serial port answered the scan: " + tried);
        }
    } catch (...) {
        // An error raised during the scan counts as no port found.
    }
    return false;
}

void CGpsReceiver::StartRescanIfDue()
{
    if (m_rescanThread.joinable())
        return; // one scan at a time
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastScan < m_rescanInterval)
        return;
    m_lastScan = now;
    m_bRescanDone = false;
    // Off this thread: a device that is slow to open must not hold the window up.
    try {
        m_rescanThread = std::thread([this] {
            ScanPorts();
            m_bRescanDone = true;
        });
    } catch (...) {
        // No thread this time; the next due refresh tries again.
    }
}

void CGpsReceiver::FinishRescan(bool wait)
{
    if (m_rescanThread.joinable() && (wait || m_bRescanDone.load()))
        m_rescanThread.join();
}

void CGpsReceiver::ShowNoFix()
{
    ZeroPosition();
    m_nSatellitesUsed = 0;
    m_nSatellitesInView = 0;
    m_nFixQuality = 0;
    m_nInView = 0;
}

HRESULT CGpsReceiver::Close()
{
    if (m_bSerialMode) {
        m_bSerialOpen = false;
        try {
            FinishRescan(true);
            return m_reader.Close() ? S_OK : E_FAIL;
        } catch (...) {
            return E_FAIL;
        }
    }
    const std::uint32_t result = GPSCloseDevice(m_hGpsDevice);
    m_hGpsDevice = nullptr;
    return result == GPS_ERROR_SUCCESS ? S_OK : FailureFromLastError();
}

HRESULT CGpsReceiver::Refresh()
{
    m_lastRefreshTime = std::chrono::steady_clock::now();
    return m_bSerialMode ? RefreshSerial() : RefreshDriver();
}

void CGpsReceiver::NoteSourceState(SourceFacts facts, std::chrono::steady_clock::time_point fixTime)
{
    facts.serialMode = m_bSerialMode;
    if (facts.state == SourceState::Fix && m_nFixQuality <= 0)
        facts.state = SourceState::NoFix;
    if (facts.state != SourceState::Fix)
        m_nFixQuality = 0;
    if (facts.state == SourceState::NoFix)
        facts.satellitesSeen = m_nSatellitesInView;
    if (facts.state == SourceState::Fix) {
        m_lastFixTime = fixTime == std::chrono::steady_clock::time_point{} ? m_lastRefreshTime : fixTime;
        m_bHadFix = true;
    }
    // No source is said by whoever found it (the gpsd session, the port scan), once per outage.
    if (facts.state != m_sourceFacts.state && facts.state != SourceState::NoSource) {
        switch (facts.state) {
        case SourceState::NoData:
            Notice(facts.noReceiver ? "gpsd has no receiver" : "no data from the receiver");
            break;
        case SourceState::NoFix: Notice("the receiver has no fix"); break;
        case SourceState::Fix: Notice("the receiver has a fix"); break;
        case SourceState::NoSource: break;
        }
    }
    m_sourceFacts = std::move(facts);
}

ReceiverStatus CGpsReceiver::GetSourceStatus() const
{
    ReceiverStatus status;
    status.state = m_sourceFacts.state;
    status.status = SourceStatusLine(m_sourceFacts);
    if (m_bHadFix)
        status.fixAgeSeconds = std::chrono::duration<double>(m_lastRefreshTime - m_lastFixTime).count();
    return status;
}

void CGpsReceiver::LockTable(bool bLock)
{
    if (bLock)
        m_csFix.Lock();
    else
        m_csFix.Unlock();
}

void CGpsReceiver::ZeroPosition()
{
    m_dLatitude = 0.0;
    m_dLongitude = 0.0;
    m_dAltitude = 0.0;
    m_dSpeedKmh = 0.0;
    m_dHeading = 0.0;
}

std::vector<SatelliteInfo> CGpsReceiver::SatelliteTable()
{
    std::lock_guard lock(m_csFix);
    std::vector<SatelliteInfo> rows;
    const int count = std::clamp(m_nInView, 0, m_bSerialMode ? SATELLITE_TABLE_ROWS : SATELLITE_TABLE_CAPACITY);
    for (int i = 0; i < count; ++i)
        rows.push_back(SatelliteInfo{m_rgPrn[i], m_rgElevation[i], m_rgAzimuth[i], m_rgSnr[i], m_rgUsed[i] ? 1 : 0,
                                     m_rgGnss[i], m_rgSvid[i]});
    return rows;
}

std::string CGpsReceiver::DriverWhere()
{
    const DeviceProfile& device = ActiveDevice();
    return FormatHostPort({device.gpsdHost, device.gpsdPort, {}});
}

HRESULT CGpsReceiver::RefreshDriver()
{
    if (m_hGpsDevice == nullptr) {
        // Open failed, or the owner closed it (which keeps the last values).
        SourceFacts facts = FactsInState(SourceState::NoSource);
        facts.where = DriverWhere();
        NoteSourceState(std::move(facts));
        return E_FAIL;
    }

    // Released on every way out, also when the query throws: a lock left held
    // would stop the dialog's next table copy for good.
    std::lock_guard lock(m_csFix);

    GPS_POSITION position{};
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof(GPS_POSITION);

    ZeroPosition();
    m_nSatellitesInView = 0;
    m_nSatellitesUsed = 0;
    m_nFixQuality = 0;

    const auto result = static_cast<std::int32_t>(GPSGetPosition(m_hGpsDevice, &position, DRIVER_MAXIMUM_AGE_MS, 0));
    if (result < 0) {
        const HRESULT status = FailureFromLastError();
        m_nInView = 0;
        if (m_details)
            m_details = FixDetails{};
        SourceFacts facts = FactsInState(SourceState::NoSource);
        facts.where = DriverWhere();
        NoteSourceState(std::move(facts));
        return status;
    }

    FixDetails details;
    if (GPSGetFixDetails(m_hGpsDevice, DRIVER_MAXIMUM_AGE_MS, &details) == GPS_ERROR_SUCCESS)
        m_details = details;
    else
        m_details.reset();

    const std::uint32_t valid = position.dwValidFields;
    if (valid & GPS_VALID_LATITUDE)
        m_dLatitude = position.dblLatitude;
    if (valid & GPS_VALID_LONGITUDE)
        m_dLongitude = position.dblLongitude;
    if (valid & GPS_VALID_ALTITUDE_WRT_ELLIPSOID)
        m_dAltitude = position.flAltitudeWRTEllipsoid;
    // Applied after the ellipsoid value, so it wins when both are valid.
    if (valid & GPS_VALID_ALTITUDE_WRT_SEA_LEVEL)
        m_dAltitude = position.flAltitudeWRTSeaLevel;
    if (valid & GPS_VALID_HEADING)
        m_dHeading = position.flHeading;
    if (valid & GPS_VALID_SPEED)
        m_dSpeedKmh = static_cast<double>(position.flSpeed) * KNOTS_TO_KMH;

    if (valid & GPS_VALID_SATELLITES_IN_VIEW)
        m_nSatellitesInView = CountFromDriver(position.dwSatellitesInView);
    if (valid & GPS_VALID_SATELLITE_COUNT)
        m_nSatellitesUsed = CountFromDriver(position.dwSatelliteCount);
    m_nFixQuality = position.FixQuality;

    if (!TableFromDriverList()) {
        if (valid & GPS_VALID_SATELLITES_IN_VIEW) {
            // The record lists 12 satellites at most: later ones are dropped.
            m_nInView = std::clamp(m_nSatellitesInView, 0, static_cast<std::int32_t>(GPS_MAX_SATELLITES));
            // The used list is read whatever its flags say, up to its 12 entries.
            const std::uint32_t usedCount = std::min<std::uint32_t>(position.dwSatelliteCount, GPS_MAX_SATELLITES);
            for (int i = 0; i < m_nInView; ++i) {
                if (valid & GPS_VALID_SATELLITES_IN_VIEW_PRNS)
                    m_rgPrn[i] = static_cast<std::int32_t>(position.rgdwSatellitesInViewPRNs[i]);
                if (valid & GPS_VALID_SATELLITES_IN_VIEW_ELEVATION)
                    m_rgElevation[i] = static_cast<std::int32_t>(position.rgdwSatellitesInViewElevation[i]);
                if (valid & GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH)
                    m_rgAzimuth[i] = static_cast<std::int32_t>(position.rgdwSatellitesInViewAzimuth[i]);
                if (valid & GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO)
                    m_rgSnr[i] = static_cast<std::int32_t>(position.rgdwSatellitesInViewSignalToNoiseRatio[i]);
                m_rgGnss[i] = GnssSystem::GPS;
                m_rgSvid[i] = 0;
                m_rgUsed[i] = 0;
                for (std::uint32_t u = 0; u < usedCount; ++u) {
                    if (static_cast<std::int32_t>(position.rgdwSatellitesUsedPRNs[u]) == m_rgPrn[i]) {
                        m_rgUsed[i] = 1;
                        break;
                    }
                }
            }
        } else {
            // No sky in the record (stale or never sent): none on the screens either.
            m_nInView = 0;
        }
    }

    if (m_nSatellitesInView == 0 || m_nSatellitesUsed == 0) {
        ZeroPosition();
        m_nSatellitesUsed = 0;
        // The lamp would otherwise show a fix beside the zeroed position.
        m_nFixQuality = 0;
    } else if (m_nSatellitesInView < m_nSatellitesUsed) {
        m_nSatellitesInView = m_nSatellitesUsed;
    }
    std::chrono::steady_clock::time_point fixTime{};
    SourceFacts facts = DriverFacts(&fixTime);
    NoteSourceState(std::move(facts), fixTime);
    return S_OK;
}

bool CGpsReceiver::TableFromDriverList()
{
    std::vector<SatelliteInfo> satellites;
    if (GPSGetSatellites(m_hGpsDevice, DRIVER_MAXIMUM_AGE_MS, &satellites) != GPS_ERROR_SUCCESS)
        return false;
    const int rows = static_cast<int>(std::min<std::size_t>(satellites.size(), SATELLITE_TABLE_CAPACITY));
    std::int32_t used = 0;
    for (int i = 0; i < rows; ++i) {
        const SatelliteInfo& s = satellites[static_cast<std::size_t>(i)];
        m_rgPrn[i] = s.prn;
        m_rgElevation[i] = s.elevation;
        m_rgAzimuth[i] = s.azimuth;
        m_rgSnr[i] = s.snr;
        m_rgUsed[i] = s.used ? 1 : 0;
        m_rgGnss[i] = s.gnss;
        m_rgSvid[i] = s.svid;
        used += s.used ? 1 : 0;
    }
    m_nInView = rows;
    // The true counts: the record's stop at its 12 entries.
    m_nSatellitesInView = rows;
    m_nSatellitesUsed = used;
    return true;
}

bool CGpsReceiver::HasFirstData() const
{
    if (m_bSerialMode)
        return m_bSerialOpen && m_reader.m_nSentencesDecoded.load() > 0;
    GpsSourceState state;
    if (m_hGpsDevice == nullptr || GPSGetSourceState(m_hGpsDevice, &state) != GPS_ERROR_SUCCESS)
        return false;
    return state.reachable && state.reportAgeMs >= 0 && state.skyAgeMs >= 0;
}

SourceFacts CGpsReceiver::DriverFacts(std::chrono::steady_clock::time_point* fixTime)
{
    GpsSourceState state;
    if (GPSGetSourceState(m_hGpsDevice, &state) != GPS_ERROR_SUCCESS)
        return FactsInState(SourceState::Fix); // a driver that tells nothing more: the record decides
    SourceFacts facts;
    facts.where = state.where.empty() ? DriverWhere() : state.where;
    const auto fresh = [](std::int64_t ageMs) { return ageMs >= 0 && ageMs <= DRIVER_MAXIMUM_AGE_MS; };
    if (!state.reachable) {
        facts.state = SourceState::NoSource;
    } else if (state.receivers == 0) {
        facts.state = SourceState::NoData;
        facts.noReceiver = true;
    } else if (!fresh(state.reportAgeMs) && !fresh(state.skyAgeMs)) {
        facts.state = SourceState::NoData;
        // Silent since the younger of the two reports, or since gpsd answered when neither came.
        std::int64_t silentMs = -1;
        for (std::int64_t age : {state.reportAgeMs, state.skyAgeMs})
            if (age >= 0 && (silentMs < 0 || age < silentMs))
                silentMs = age;
        if (silentMs < 0)
            silentMs = std::max<std::int64_t>(state.reachableForMs, 0);
        facts.silentSeconds = static_cast<double>(silentMs) / 1000.0;
    } else {
        facts.state = SourceState::Fix; // NoteSourceState makes it NoFix without a fix quality
    }
    if (facts.state != SourceState::Fix) {
        // Neither a position nor a sky goes with a source that is not reporting.
        ShowNoFix();
    }
    // The driver's own age of the fix where it knows one: the report may be a moment old.
    if (facts.state == SourceState::Fix && m_nFixQuality > 0 && state.fixAgeMs >= 0)
        *fixTime = m_lastRefreshTime - std::chrono::milliseconds(state.fixAgeMs);
    return facts;
}

HRESULT CGpsReceiver::RefreshSerial()
{
    if (m_bSerialOpen) {
        FinishRescan(false);
        if (!m_reader.IsReading()) {
            // The device has gone: its last values are no longer a fix.
            ShowNoFix();
            StartRescanIfDue();
            NoteSourceState(FactsInState(SourceState::NoSource));
            return S_OK;
        }
        // A port that stays open but sends nothing is a receiver that has gone
        // silent: its last values are no longer a fix either.
        const std::uint64_t decoded = m_reader.m_nSentencesDecoded.load();
        if (decoded != m_nSentencesSeen || m_sourceFacts.state == SourceState::NoSource) {
            m_nSentencesSeen = decoded;
            m_lastSentenceTime = m_lastRefreshTime;
        }
        const auto silent = m_lastRefreshTime - m_lastSentenceTime;
        if (silent >= SOURCE_SILENCE_LIMIT) {
            ShowNoFix();
            SourceFacts facts = FactsInState(SourceState::NoData);
            facts.silentSeconds = std::chrono::duration<double>(silent).count();
            NoteSourceState(facts);
            return S_OK;
        }
    }

    m_dLatitude = m_reader.m_dLatitude.load();
    m_dLongitude = m_reader.m_dLongitude.load();
    m_nSatellitesUsed = m_reader.m_nSatellitesUsed.load();
    m_dAltitude = m_reader.m_dAltitude.load();
    m_dSpeedKmh = m_reader.m_dSpeedKmh.load();
    m_dHeading = m_reader.m_dHeading.load();
    m_nFixQuality = m_nSatellitesUsed > 0 ? 1 : 0;

    RefreshSerialTable();
    // As in driver mode: a receiver that sends no GSV (or sends it late) still
    // has at least the satellites it uses in view.
    m_nSatellitesInView = std::max(m_nSatellitesInView, m_nSatellitesUsed);
    // Satellites used but a void fix by both GGA and RMC: the receiver itself
    // says its position is not one (RMC absent leaves GGA's word alone).
    const bool voidFix = m_reader.m_nGgaQuality.load() == 0 && m_reader.m_nRmcStatus.load() != L'A';
    NoteSourceState(FactsInState(voidFix ? SourceState::NoFix : SourceState::Fix),
                    m_bSerialOpen ? m_lastSentenceTime : std::chrono::steady_clock::time_point{});
    return S_OK;
}

void CGpsReceiver::RefreshSerialTable()
{
    // A group whose last message never arrives keeps the reader's lock held;
    // rather than freeze the dashboard, keep the previous table this tick.
    std::unique_lock readerLock(m_reader.m_lock, READER_LOCK_WAIT);
    if (!readerLock.owns_lock())
        return;
    std::vector<std::wstring> gsvSentences = m_reader.m_gsvSentences;
    std::wstring gsaSentence = m_reader.m_strGsaSentence;
    readerLock.unlock();

    if (!gsvSentences.empty()) {
        // A group of one message is as whole as any; one that starts at a
        // later message (the stream began mid-group) gives no rows.
        const std::wstring& first = gsvSentences.front();
        m_nSatellitesInView = GsvSatellitesInView(first);
        if (GsvMessageNumber(first) != 1) {
            m_nInView = 0;
            return;
        }
        ParseSatellitesInView(gsvSentences);
    }
    MarkSatellitesUsed(gsaSentence);
}

void CGpsReceiver::ParseSatellitesInView(const std::vector<std::wstring>& gsvSentences)
{
    m_nInView = 0;
    for (const std::wstring& sentence : gsvSentences) {
        for (const SatelliteInfo& satellite : GsvSatellitesWithSignal(sentence)) {
            // Past 12 rows a satellite is dropped.
            if (m_nInView >= SATELLITE_TABLE_ROWS)
                return;
            m_rgPrn[m_nInView] = satellite.prn;
            m_rgElevation[m_nInView] = satellite.elevation;
            m_rgAzimuth[m_nInView] = satellite.azimuth;
            m_rgSnr[m_nInView] = satellite.snr;
            m_rgUsed[m_nInView] = 0;
            ++m_nInView;
        }
    }
}

void CGpsReceiver::MarkSatellitesUsed(const std::wstring& gsaSentence)
{
    if (gsaSentence.size() <= 2 || m_nInView <= 0)
        return;
    const int rows = std::min(m_nInView, SATELLITE_TABLE_ROWS);
    for (const std::int32_t prn : GsaUsedPrns(gsaSentence)) {
        for (int i = 0; i < rows; ++i) {
            if (m_rgPrn[i] == prn) {
                m_rgUsed[i] = 1;
                break;
            }
        }
    }
}
