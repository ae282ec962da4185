#pragma once
// The one object through which the dashboard gets GPS data: the current fix,
// the 12-row satellite table, and the two sources it can come from (the
// platform's GPS driver, or the serial NMEA reader on one handset model).
#include "core/CriticalSection.h"
#include "core/SatelliteInfo.h"
#include "core/SourceState.h"
#include "core/Status.h"
#include "gps/SourceStatusLine.h"
#include "nmea/CNmeaReader.h"
#include "platform/gpsdriver/GpsDriver.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A handset whose serial number (IMEI) begins with these digits uses the serial source.
inline constexpr wchar_t SERIAL_MODEL_PREFIX[] = L"35169501";

// Rows of the serial source's satellite table: the handset's GSV groups are
// read up to 12 satellites, the 13th and later of a refresh are dropped.
inline constexpr int SATELLITE_TABLE_ROWS = 12;

// Rows the table can hold: every satellite of a driver's sky report (gpsd
// lists one per tracked signal, far more than the record's 12).
inline constexpr int SATELLITE_TABLE_CAPACITY = GPS_MAX_SKY_SATELLITES;
static_assert(SATELLITE_TABLE_CAPACITY >= SATELLITE_TABLE_ROWS);

// The driver query accepts positions up to this old (milliseconds). A receiver
// reports once a second, so three missed reports mean it has stopped: the
// dashboard then shows no fix instead of the last one, minutes old.
inline constexpr std::uint32_t DRIVER_MAXIMUM_AGE_MS = 3000;

// The reader holds its sentence lock from the first to the last message of a
// GSV group. If that last message never comes (a pulled cable mid-group) the
// lock can stay held indefinitely, so the serial refresh waits at most this
// long for it and then keeps the satellite table of the previous refresh.
inline constexpr std::chrono::milliseconds READER_LOCK_WAIT{250};

// While the serial source is lost (its reader has ended: cable pulled, device
// gone), the port scan runs again at most this often.
inline constexpr std::chrono::milliseconds SERIAL_RESCAN_INTERVAL{5000};

// What the screens say of the source after the last refresh.
struct ReceiverStatus {
    SourceState state = SourceState::NoSource;
    std::wstring status;         // the status line; empty in the Fix state
    double fixAgeSeconds = -1.0; // since the last live fix; negative before the first
};

// A source silent this long (serial: no decoded sentence) has no data.
inline constexpr std::chrono::milliseconds SOURCE_SILENCE_LIMIT{3000};

class CGpsReceiver {
public:
    // Constructs the reader and chooses the source from the handset's serial number.
    CGpsReceiver();
    // Waits for a port scan in progress, then destroys the reader (which writes
    // the sentence log). A driver handle the owner left open is closed, so its
    // connection does not outlive the receiver.
    ~CGpsReceiver();
    CGpsReceiver(const CGpsReceiver&) = delete;
    CGpsReceiver& operator=(const CGpsReceiver&) = delete;

    // S_OK when the source is open; negative otherwise (the receiver is then closed).
    HRESULT Open();
    // S_OK, or a negative status; the record keeps its values.
    HRESULT Close();
    // Rewrites the fix and the satellite table from the source. In driver mode
    // it holds m_csFix across the query, which returns at once: nothing waits
    // after it, so the user interface thread that calls this never stalls. In
    // serial mode, once the reader of an open receiver has ended, it shows no
    // fix and runs the port scan again in the background (at most every
    // m_rescanInterval) until a port answers.
    HRESULT Refresh();

    std::int32_t GetFixQuality() const { return m_nFixQuality; }
    double GetHeading() const { return m_dHeading; }
    double GetSpeedKmh() const { return m_dSpeedKmh; }
    double GetAltitude() const { return m_dAltitude; }
    std::int32_t GetSatellitesUsed() const { return m_nSatellitesUsed; }
    std::int32_t GetSatellitesInView() const { return m_nSatellitesInView; }
    double GetLatitudeMinutes() const { return m_dLatitude * 60.0; }
    double GetLongitudeMinutes() const { return m_dLongitude * 60.0; }

    // The source's state as of the last refresh; Fix exactly when GetFixQuality() > 0.
    ReceiverStatus GetSourceStatus() const;

    // What the driver reported beyond the record at the last refresh (FixDetails: the
    // mode, both altitudes, climb, dilutions, error estimates, UTC time); each value
    // unknown where it has none. Nothing in serial mode (the sentences read tell
    // nothing beyond the screens' readings) and from a driver without the query.
    std::optional<FixDetails> GetFixDetails() const { return m_details; }

    // True once the open source has delivered what a refresh would show: from the
    // driver a position and a sky report on its connection, from the serial reader a
    // decoded sentence. Refreshes nothing, so it may be asked often while the
    // dashboard waits for its first data; false from a driver that tells no more
    // than its position record (its data then waits for the regular refresh).
    bool HasFirstData() const;

    // true enters m_csFix (waiting while another holder has it), false leaves it.
    void LockTable(bool bLock);
    // The valid rows of the satellite table, copied under m_csFix so a refresh
    // on another thread is never seen half done.
    std::vector<SatelliteInfo> SatelliteTable();

    // Rebuilds the rows from a GSV group (stored form, in arrival order): one
    // row per satellite with a signal, in sentence order, at most 12.
    void ParseSatellitesInView(const std::vector<std::wstring>& gsvSentences);
    // Marks as used the first row of each PRN listed in a GSA sentence.
    void MarkSatellitesUsed(const std::wstring& gsaSentence);

    // Satellite table: rows 0 to m_nInView - 1 are valid (at most
    // SATELLITE_TABLE_ROWS in serial mode, SATELLITE_TABLE_CAPACITY from the driver).
    std::int32_t m_nInView = 0;
    std::int32_t m_rgPrn[SATELLITE_TABLE_CAPACITY] = {};
    std::int32_t m_rgElevation[SATELLITE_TABLE_CAPACITY] = {}; // degrees above the horizon
    std::int32_t m_rgAzimuth[SATELLITE_TABLE_CAPACITY] = {};   // degrees clockwise from true north
    std::int32_t m_rgSnr[SATELLITE_TABLE_CAPACITY] = {};       // as reported, NMEA 0 to 99
    std::uint8_t m_rgUsed[SATELLITE_TABLE_CAPACITY] = {};      // 1 when used in the fix
    GnssSystem m_rgGnss[SATELLITE_TABLE_CAPACITY] = {};        // GPS unless the driver says otherwise
    std::int32_t m_rgSvid[SATELLITE_TABLE_CAPACITY] = {};      // number within the system; 0: the PRN

    bool m_bSerialMode = false;
    GpsDeviceHandle m_hGpsDevice = nullptr;
    CCriticalSection m_csFix;

    // The fix.
    double m_dLatitude = 0.0;  // signed decimal degrees, north positive
    double m_dLongitude = 0.0; // signed decimal degrees, east positive
    std::int32_t m_nSatellitesInView = 0; // as the source states it
    std::int32_t m_nSatellitesUsed = 0;
    std::int32_t m_nFixQuality = 0; // 0 no fix, positive a fix
    double m_dAltitude = 0.0; // metres
    double m_dSpeedKmh = 0.0; // km/h
    double m_dHeading = 0.0;  // degrees clockwise from true north

    CNmeaReader m_reader;

    // Serial mode: the least time between two port scans while the source is
    // lost; tests shorten it.
    std::chrono::milliseconds m_rescanInterval = SERIAL_RESCAN_INTERVAL;

    // Set by every refresh from what it found; see NoteSourceState.
    SourceFacts m_sourceFacts;
    std::chrono::steady_clock::time_point m_lastRefreshTime{};
    std::chrono::steady_clock::time_point m_lastFixTime{};
    bool m_bHadFix = false;

    // Ends every refresh: a state other than Fix takes the lamp's fix quality to 0 (the
    // screens then show dashes), a Fix state without a fix quality is NoFix; a change
    // of state among no data, no fix and fix is said once on stderr. `fixTime`:
    // when the fix's data arrived, where the source knows it (else this refresh).
    void NoteSourceState(SourceFacts facts, std::chrono::steady_clock::time_point fixTime = {});

private:
    HRESULT OpenSerial();
    // Tries the ports in scan order; says which one it reads, or (once per run
    // of failing scans) that none answered.
    bool ScanPorts();
    void StartRescanIfDue();
    // Joins the background scan: always when `wait`, otherwise only once it has finished.
    void FinishRescan(bool wait);
    // What a receiver without a fix reports: zeros and an empty table.
    void ShowNoFix();
    // Position, altitude, speed and heading back to 0, as shown without a fix.
    void ZeroPosition();
    HRESULT RefreshDriver();
    // The driver's satellite list into the table and the counts; false from a
    // driver that has none (the record's lists then fill the table).
    bool TableFromDriverList();
    // The facts of a driver refresh whose query succeeded.
    // The facts of a driver refresh whose query succeeded; *fixTime is set when the
    // driver knows when its fix was reported.
    SourceFacts DriverFacts(std::chrono::steady_clock::time_point* fixTime);
    // The gpsd address of the active device, as the status line names it.
    static std::string DriverWhere();
    HRESULT RefreshSerial();
    // The stored GSV group and GSA sentence into the table and in-view count.
    void RefreshSerialTable();

    // Serial mode. m_bSerialOpen: a port was accepted by Open and Close has not
    // run since, so a reader that has ended means the source was lost. The
    // scan thread is the only other thread that opens the reader; the
    // user-interface thread joins it before it touches the reader's port.
    bool m_bSerialOpen = false;
    // The reader's sentence count at the last refresh, and when it last moved.
    std::uint64_t m_nSentencesSeen = 0;
    std::chrono::steady_clock::time_point m_lastSentenceTime{};
    bool m_bScanFailureSaid = false; // for the current run of failing scans
    std::chrono::steady_clock::time_point m_lastScan{};
    std::thread m_rescanThread;
    std::optional<FixDetails> m_details;
    std::atomic<bool> m_bRescanDone{false};
};
