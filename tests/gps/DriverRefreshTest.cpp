// Driver-mode open, close and refresh against an in-process driver.
#include "tests/support/FakeGpsDriver.h"
#include "tests/gps/ReceiverTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

constexpr std::uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;

// The query result as the driver returns it: a negative 32-bit status.
constexpr std::uint32_t NegativeStatus() { return 0x80004005u; }

// Tests may leave the receiver open, and its destructor then closes the handle through the driver.
// TearDown therefore drops the receiver while the backend is still installed, and the member order
// gives the same sequence on destruction.
class DriverReceiverTest : public ::testing::Test {
protected:
    // Table-driven tests also call this once per case, to start each from a new receiver.
    void SetUp() override
    {
        receiver = std::make_unique<CGpsReceiver>();
    }
    void TearDown() override { receiver.reset(); }

    TestDevice device; // no serial number: driver source
    std::shared_ptr<FakeGpsDriver> driver = std::make_shared<FakeGpsDriver>();
    ScopedGpsDriverBackend installed{driver};
    std::unique_ptr<CGpsReceiver> receiver;
};

// Satellites already in the table before a refresh, to see which refreshes keep them.
const std::vector<SatelliteInfo> EARLIER_ROWS = {{3, 10, 20, 30, 1}, {4, 11, 21, 31, 0}};

// inView is the count the receiver reports and rows is its satellite table. They are kept apart
// because they can differ: a count of 20 goes with a table of 12 rows.
struct Expected {
    HRESULT status;
    double latitude, longitude, altitude, speedKmh, heading;
    std::int32_t inView, used, quality;
    std::vector<SatelliteInfo> rows;
};

// fill writes the record during the query, queryStatus is what the query returns, and lastError is
// the reason the receiver can fetch after a failure.
struct DriverCase {
    const char* name;
    std::function<void(GPS_POSITION&)> fill;
    std::uint32_t queryStatus;
    std::uint32_t lastError;
    Expected expected;
};

// Sets both flags along with the values, since a count whose flag is clear is not believed. A case
// that leaves this call out tests exactly that.
void Counts(GPS_POSITION& p, std::uint32_t inView, std::uint32_t used)
{
    p.dwValidFields |= GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITE_COUNT;
    p.dwSatellitesInView = inView;
    p.dwSatelliteCount = used;
}

void Position(GPS_POSITION& p, double latitude, double longitude)
{
    p.dwValidFields |= GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
    p.dblLatitude = latitude;
    p.dblLongitude = longitude;
}

// The in-view PRNs, with all four per-satellite lists marked valid (the others read 0).
void InViewPrns(GPS_POSITION& p, std::initializer_list<std::uint32_t> prns)
{
    p.dwValidFields |= GPS_VALID_SATELLITES_IN_VIEW_PRNS | GPS_VALID_SATELLITES_IN_VIEW_ELEVATION
        | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
    int i = 0;
    // There is no bounds check: the record's lists have 12 entries, so callers must not pass more.
    for (std::uint32_t prn : prns)
        p.rgdwSatellitesInViewPRNs[i++] = prn;
}

// Leaves the used list's own validity flag clear on purpose, so a case that expects marks also
// shows that the receiver reads the list without that flag.
void UsedPrns(GPS_POSITION& p, std::initializer_list<std::uint32_t> prns)
{
    int i = 0;
    for (std::uint32_t prn : prns)
        p.rgdwSatellitesUsedPRNs[i++] = prn;
}

// PRNs run from 1 up to count, matching the lists that the cases pass to InViewPrns, and the first
// used rows are marked.
std::vector<SatelliteInfo> NumberedRows(int count, int used)
{
    std::vector<SatelliteInfo> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({i + 1, 0, 0, 0, i < used ? 1 : 0});
    return rows;
}

// Each case starts with EARLIER_ROWS in the table, so an empty expected list means the refresh
// emptied it, not that it was empty before.
const DriverCase DRIVER_CASES[] = {
    {"satellite counts not valid: neither the position nor the fix quality counts, and no sky",
     [](GPS_POSITION& p) {
         Position(p, 48.1, 11.5);
         // These three flags are set as well, yet altitude, speed and heading are expected to be
         // 0: without a valid count of used satellites no measured value is shown.
         p.dwValidFields |= GPS_VALID_ALTITUDE_WRT_SEA_LEVEL | GPS_VALID_SPEED | GPS_VALID_HEADING;
         p.flAltitudeWRTSeaLevel = 500.0f;
         p.flSpeed = 10.0f;
         p.flHeading = 90.0f;
         p.FixQuality = GPS_FIX_QUALITY_GPS;
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 0, 0, 0, 0, 0, 0, {}}},
    {"satellites in view but none used: the zeroed position shows no fix quality either",
     [](GPS_POSITION& p) {
         Position(p, 48.1, 11.5);
         // The two counts act separately. None used clears the position and the quality, while two
         // in view still fill two table rows.
         Counts(p, 2, 0);
         InViewPrns(p, {1, 2});
         p.FixQuality = GPS_FIX_QUALITY_DGPS;
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 0, 0, 0, 2, 0, 0, NumberedRows(2, 0)}},
    {"4 in view and 6 used: in view is raised to 6",
     [](GPS_POSITION& p) {
         Position(p, -33.5, 18.25);
         // Only the reported count is raised. Four PRNs were given, so the table keeps four rows,
         // and used PRNs 5 and 6 have no row to mark.
         Counts(p, 4, 6);
         InViewPrns(p, {1, 2, 3, 4});
         UsedPrns(p, {1, 2, 3, 4, 5, 6});
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, -33.5, 18.25, 0, 0, 0, 6, 6, 0, NumberedRows(4, 4)}},
    {"both altitudes: sea level wins over the ellipsoid",
     [](GPS_POSITION& p) {
         // No used PRNs are listed, so the count of 4 comes from the record's own field while all
         // five rows stay unmarked.
         Counts(p, 5, 4);
         InViewPrns(p, {1, 2, 3, 4, 5});
         p.dwValidFields |= GPS_VALID_ALTITUDE_WRT_ELLIPSOID | GPS_VALID_ALTITUDE_WRT_SEA_LEVEL;
         p.flAltitudeWRTEllipsoid = 120.0f;
         p.flAltitudeWRTSeaLevel = 95.5f;
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 95.5, 0, 0, 5, 4, 0, NumberedRows(5, 0)}},
    {"ellipsoid altitude alone is taken",
     [](GPS_POSITION& p) {
         Counts(p, 1, 1);
         InViewPrns(p, {1});
         p.dwValidFields |= GPS_VALID_ALTITUDE_WRT_ELLIPSOID;
         p.flAltitudeWRTEllipsoid = 120.0f;
         p.flAltitudeWRTSeaLevel = 95.5f; // flag clear
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 120.0, 0, 0, 1, 1, 0, NumberedRows(1, 0)}},
    {"10 knots and a heading",
     [](GPS_POSITION& p) {
         Counts(p, 1, 1);
         InViewPrns(p, {1});
         p.dwValidFields |= GPS_VALID_SPEED | GPS_VALID_HEADING;
         // The factor from knots is 1.85325: 10 × 1.85325 = 18.5325 km/h.
         p.flSpeed = 10.0f;
         p.flHeading = 271.5f;
         p.FixQuality = GPS_FIX_QUALITY_DGPS;
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 0, 18.5325, 271.5, 1, 1, 2, NumberedRows(1, 0)}},
    {"used PRN marks, read although the used list's flag is clear",
     [](GPS_POSITION& p) {
         Counts(p, 3, 2);
         InViewPrns(p, {5, 12, 29});
         p.dwValidFields |= GPS_VALID_SATELLITES_IN_VIEW_ELEVATION | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH
             | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
         // No value occurs in two of the lists, so a receiver that swapped two columns or shifted
         // a row would fail. PRN 12 must come out as elevation 65, azimuth 200 and signal 41.
         const std::uint32_t elevation[] = {40, 65, 12}, azimuth[] = {100, 200, 300}, snr[] = {35, 41, 22};
         for (int i = 0; i < 3; ++i) {
             p.rgdwSatellitesInViewElevation[i] = elevation[i];
             p.rgdwSatellitesInViewAzimuth[i] = azimuth[i];
             p.rgdwSatellitesInViewSignalToNoiseRatio[i] = snr[i];
         }
         UsedPrns(p, {12, 29});
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 0, 0, 0, 3, 2, 0, {{5, 40, 100, 35, 0}, {12, 65, 200, 41, 1}, {29, 12, 300, 22, 1}}}},
    {"used marks look only at the first used-count entries",
     [](GPS_POSITION& p) {
         // The used count is 1, so only the first entry, 29, is looked at. PRN 12 stands second in
         // the list and must stay unmarked.
         Counts(p, 3, 1);
         InViewPrns(p, {5, 12, 29});
         UsedPrns(p, {29, 12});
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 0, 0, 0, 3, 1, 0, {{5, 0, 0, 0, 0}, {12, 0, 0, 0, 0}, {29, 0, 0, 0, 1}}}},
    {"a per-satellite value whose flag is clear keeps the row's earlier value",
     [](GPS_POSITION& p) {
         Counts(p, 2, 1);
         InViewPrns(p, {7, 8});
         // InViewPrns has just set these flags, so they are cleared again. The kept values belong
         // to the row and not to the satellite: PRN 7 lands in row 0 and shows the 10, 20 and 30
         // that PRN 3 left there.
         p.dwValidFields &= ~(GPS_VALID_SATELLITES_IN_VIEW_ELEVATION | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH
                              | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO);
         p.rgdwSatellitesInViewElevation[0] = 77; // flag clear
         UsedPrns(p, {8});
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 0, 0, 0, 2, 1, 0, {{7, 10, 20, 30, 0}, {8, 11, 21, 31, 1}}}},
    {"no satellites in view with some used: position cleared, table emptied",
     [](GPS_POSITION& p) {
         Position(p, 10, 20);
         // In view is not raised to the used count here, unlike with 4 and 6. A count of 0 in view
         // instead brings the used count down to 0 as well.
         Counts(p, 0, 5);
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 0, 0, 0, 0, 0, 0, 0, 0, {}}},
    {"failing query: the reason folded, values 0, table emptied",
     [](GPS_POSITION& p) {
         // The record is filled in properly although the query fails, so only the returned status
         // can keep these values from being shown.
         Position(p, 10, 20);
         Counts(p, 1, 1);
         InViewPrns(p, {9});
     },
     NegativeStatus(), ERROR_DEVICE_NOT_CONNECTED,
     {HresultFromWin32(ERROR_DEVICE_NOT_CONNECTED), 0, 0, 0, 0, 0, 0, 0, 0, {}}},
    {"failing query without a reason is still a failure",
     [](GPS_POSITION&) {}, NegativeStatus(), 0, {E_FAIL, 0, 0, 0, 0, 0, 0, 0, 0, {}}},
    {"positive status is not a failure: the untouched record reads 0, with no sky",
     [](GPS_POSITION&) {}, GPS_ERROR_INVALID_PARAMETER, GPS_ERROR_INVALID_PARAMETER,
     {S_OK, 0, 0, 0, 0, 0, 0, 0, 0, {}}},
    {"more than 12 in view and used: 12 rows, the lists read to their 12 entries",
     [](GPS_POSITION& p) {
         Position(p, 1, 2);
         // Both counts exceed the 12 entries of the lists, so loops running to 15 or 20 would read
         // past them. The in-view count is still raised from 15 to 20.
         Counts(p, 15, 20);
         InViewPrns(p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
         UsedPrns(p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
     },
     GPS_ERROR_SUCCESS, 0, {S_OK, 1, 2, 0, 0, 0, 20, 20, 0, NumberedRows(12, 12)}},
};

TEST_F(DriverReceiverTest, RefreshFollowsTheRecordsValidityRules)
{
    for (const DriverCase& c : DRIVER_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(receiver->Open(), S_OK);
        SetTableRows(*receiver, EARLIER_ROWS);
        // Leftovers of an earlier tick, which every refresh clears first.
        receiver->m_dLatitude = receiver->m_dAltitude = receiver->m_dHeading = 7.0;
        // The value 7 is expected in none of these fields by any case, so one that was not cleared
        // shows up.
        receiver->m_nSatellitesUsed = receiver->m_nSatellitesInView = receiver->m_nFixQuality = 7;
        driver->fill = c.fill;
        driver->queryStatus = c.queryStatus;
        driver->queryError = c.lastError;

        EXPECT_EQ(receiver->Refresh(), c.expected.status);
        // The comparison allows a few units in the last place, which the converted speed needs.
        // The fractional altitudes and headings in the table are exact in a float, so widening
        // them to double loses nothing.
        EXPECT_DOUBLE_EQ(receiver->m_dLatitude, c.expected.latitude);
        EXPECT_DOUBLE_EQ(receiver->m_dLongitude, c.expected.longitude);
        EXPECT_DOUBLE_EQ(receiver->m_dAltitude, c.expected.altitude);
        EXPECT_DOUBLE_EQ(receiver->m_dSpeedKmh, c.expected.speedKmh);
        EXPECT_DOUBLE_EQ(receiver->m_dHeading, c.expected.heading);
        // The getter gives the reported count, whereas the table comparison below covers only the
        // rows, so both are needed.
        EXPECT_EQ(receiver->GetSatellitesInView(), c.expected.inView);
        EXPECT_EQ(receiver->GetSatellitesUsed(), c.expected.used);
        EXPECT_EQ(receiver->GetFixQuality(), c.expected.quality);
        EXPECT_EQ(receiver->SatelliteTable(), c.expected.rows);
        receiver->Close();
    }
}

TEST_F(DriverReceiverTest, QueryIsPreparedAsTheDriverExpects)
{
    ASSERT_EQ(receiver->Open(), S_OK);
    ASSERT_EQ(receiver->Refresh(), S_OK);
    EXPECT_EQ(driver->lastHandle, driver->Handle());
    // The receiver has to fill in the version and the size before it asks, as the driver reads
    // them from the record to know its layout.
    EXPECT_EQ(driver->seenVersion, 1u);
    EXPECT_EQ(driver->seenSize, 344u);
    // A receiver that stopped reporting 3 s ago has no fix any more.
    EXPECT_EQ(driver->lastMaximumAge, 3000u);
    EXPECT_EQ(driver->lastFlags, 0u);
}

TEST_F(DriverReceiverTest, TheQueryRunsUnderTheTableLock)
{
    ASSERT_EQ(receiver->Open(), S_OK);
    // Starts as true, so the test also fails if the query never calls fill.
    bool lockFreeDuringQuery = true;
    driver->fill = [&](GPS_POSITION&) {
        // The attempt is made from a second thread, because the thread running the query is the
        // one that should own the lock. Waiting on get() makes the answer available before the
        // query goes on.
        lockFreeDuringQuery = std::async(std::launch::async, [&] {
                                  // A zero timeout tries once and gives up. Waiting here would
                                  // hang, since Refresh releases the lock only after this callback
                                  // returns.
                                  std::unique_lock lock(receiver->m_csFix, std::chrono::milliseconds(0));
                                  return lock.owns_lock();
                              }).get();
    };
    ASSERT_EQ(receiver->Refresh(), S_OK);
    EXPECT_FALSE(lockFreeDuringQuery);
    // Released afterwards: the dialog's table copy can take it.
    receiver->LockTable(true);
    receiver->LockTable(false);
}

TEST_F(DriverReceiverTest, ARefreshWaitsWhileTheDialogHoldsTheTable)
{
    ASSERT_EQ(receiver->Open(), S_OK);
    receiver->LockTable(true);
    auto refresh = std::async(std::launch::async, [&] { return receiver->Refresh(); });
    // A timeout is the wanted outcome, as it means the refresh is still blocked. EXPECT is used
    // because the test must go on to release the lock: the future's destructor waits for the
    // refresh, which could otherwise never finish.
    EXPECT_EQ(refresh.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    receiver->LockTable(false);
    ASSERT_EQ(refresh.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(refresh.get(), S_OK);
}

TEST_F(DriverReceiverTest, AQueryThatThrowsLeavesTheTableLockFree)
{
    ASSERT_EQ(receiver->Open(), S_OK);
    driver->fill = [](GPS_POSITION&) { throw std::runtime_error("driver failed"); };
    EXPECT_THROW(receiver->Refresh(), std::runtime_error);
    // Free at once: a lock left held would stop the dialog's next table copy for good.
    std::unique_lock lock(receiver->m_csFix, std::chrono::milliseconds(0));
    ASSERT_TRUE(lock.owns_lock());
    // Must be released before the next Refresh, which takes the same lock.
    lock.unlock();
    driver->fill = [](GPS_POSITION& p) {
        Position(p, 1.0, 2.0);
        Counts(p, 1, 1);
        InViewPrns(p, {17});
        UsedPrns(p, {17});
    };
    // A complete refresh after the exception shows that the receiver needs no reopening to work
    // again.
    EXPECT_EQ(receiver->Refresh(), S_OK);
    EXPECT_EQ(receiver->SatelliteTable(), (std::vector<SatelliteInfo>{{17, 0, 0, 0, 1}}));
}

TEST_F(DriverReceiverTest, RefreshWithoutAHandleFailsAndChangesNothing)
{
    // The test never calls Open, so these values must survive. That differs from a query that
    // fails on an open handle, which sets the values to 0 and empties the table.
    receiver->m_dLatitude = 5.0;
    receiver->m_nSatellitesUsed = 3;
    SetTableRows(*receiver, EARLIER_ROWS);
    EXPECT_EQ(receiver->Refresh(), E_FAIL);
    EXPECT_EQ(driver->queries, 0);
    EXPECT_DOUBLE_EQ(receiver->m_dLatitude, 5.0);
    EXPECT_EQ(receiver->m_nSatellitesUsed, 3);
    EXPECT_EQ(receiver->SatelliteTable(), EARLIER_ROWS);
}

TEST_F(DriverReceiverTest, OpenAndCloseReportTheDriversOutcome)
{
    struct OpenCase {
        const char* name;
        bool openSucceeds;
        std::uint32_t openError;
        std::uint32_t closeStatus, closeError;
        HRESULT openResult, closeResult;
    };
    const OpenCase cases[] = {
        {"open and close succeed", true, 0, 0, 0, S_OK, S_OK},
        {"open fails with a reason", false, ERROR_ACCESS_DENIED, 0, 0, HresultFromWin32(ERROR_ACCESS_DENIED), S_OK},
        {"open fails without a reason", false, 0, 0, 0, E_FAIL, S_OK},
        {"close fails with a reason", true, 0, GPS_ERROR_INVALID_HANDLE, GPS_ERROR_INVALID_HANDLE, S_OK,
         HresultFromWin32(GPS_ERROR_INVALID_HANDLE)},
        {"close fails without a reason", true, 0, GPS_ERROR_INVALID_HANDLE, 0, S_OK, E_FAIL},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Comes after SetUp, so that whatever replacing the receiver does to the driver is
        // forgotten too. The count of exactly one close below depends on starting from zero.
        driver->Reset();
        driver->openSucceeds = c.openSucceeds;
        driver->openError = c.openError;
        EXPECT_EQ(receiver->Open(), c.openResult);
        if (!c.openSucceeds) {
            // A failed open runs the receiver's close, with the null handle.
            EXPECT_EQ(driver->closeCalls, 1);
            EXPECT_EQ(driver->lastClosed, nullptr);
            EXPECT_EQ(receiver->m_hGpsDevice, nullptr);
            continue;
        }
        EXPECT_EQ(receiver->m_hGpsDevice, driver->Handle());
        // GPS_ERROR_INVALID_HANDLE is enough to make the close fail, whereas a refresh accepts
        // GPS_ERROR_INVALID_PARAMETER from its query and returns S_OK.
        driver->closeStatus = c.closeStatus;
        driver->closeError = c.closeError;
        // Clears any reason left over from earlier calls. Otherwise the case without a reason
        // could pick up an old code and return that instead of E_FAIL.
        GPSSetLastError(0);
        EXPECT_EQ(receiver->Close(), c.closeResult);
        EXPECT_EQ(driver->lastClosed, driver->Handle());
        // The handle is dropped even when the driver reports that closing failed, so the refresh
        // below finds none and fails.
        EXPECT_EQ(receiver->m_hGpsDevice, nullptr);
        EXPECT_EQ(receiver->Refresh(), E_FAIL);
    }
}

TEST_F(DriverReceiverTest, CloseKeepsTheLastValues)
{
    ASSERT_EQ(receiver->Open(), S_OK);
    driver->fill = [](GPS_POSITION& p) {
        Position(p, -33.5, 18.25);
        Counts(p, 1, 1);
        InViewPrns(p, {17});
        UsedPrns(p, {17});
    };
    ASSERT_EQ(receiver->Refresh(), S_OK);
    ASSERT_EQ(receiver->Close(), S_OK);
    // Minutes are degrees × 60, with the sign kept: -33.5 × 60 = -2010 and 18.25 × 60 = 1095.
    EXPECT_DOUBLE_EQ(receiver->GetLatitudeMinutes(), -2010.0);
    EXPECT_DOUBLE_EQ(receiver->GetLongitudeMinutes(), 1095.0);
    EXPECT_EQ(receiver->SatelliteTable(), (std::vector<SatelliteInfo>{{17, 0, 0, 0, 1}}));
}

TEST_F(DriverReceiverTest, ADestroyedReceiverClosesAHandleLeftOpen)
{
    ASSERT_EQ(receiver->Open(), S_OK);
    // Destroys the receiver inside the test so that the driver can be checked afterwards. The
    // reset in TearDown then finds an empty pointer and does nothing.
    receiver.reset();
    EXPECT_EQ(driver->closeCalls, 1);
    EXPECT_EQ(driver->lastClosed, driver->Handle());
}

TEST_F(DriverReceiverTest, ANewReceiverReadsZero)
{
    EXPECT_FALSE(receiver->m_bSerialMode);
    EXPECT_EQ(receiver->m_hGpsDevice, nullptr);
    EXPECT_EQ(receiver->GetFixQuality(), 0);
    EXPECT_EQ(receiver->GetHeading(), 0.0);
    EXPECT_EQ(receiver->GetSpeedKmh(), 0.0);
    EXPECT_EQ(receiver->GetAltitude(), 0.0);
    EXPECT_EQ(receiver->GetSatellitesUsed(), 0);
    EXPECT_EQ(receiver->GetSatellitesInView(), 0);
    EXPECT_EQ(receiver->GetLatitudeMinutes(), 0.0);
    EXPECT_EQ(receiver->GetLongitudeMinutes(), 0.0);
    EXPECT_EQ(receiver->m_nInView, 0);
    // The column arrays are read directly, because m_nInView is 0 and the rows beyond it would
    // otherwise go unchecked.
    for (int i = 0; i < SATELLITE_TABLE_ROWS; ++i)
        EXPECT_EQ((SatelliteInfo{receiver->m_rgPrn[i], receiver->m_rgElevation[i], receiver->m_rgAzimuth[i],
                       receiver->m_rgSnr[i], receiver->m_rgUsed[i]}),
                  (SatelliteInfo{0, 0, 0, 0, 0}));
}

} // namespace

namespace {

// A driver that knows only the record gives no details, and the tick then says null.
TEST_F(DriverReceiverTest, ADriverWithoutTheDetailsQueryGivesNone)
{
    ASSERT_EQ(receiver->Open(), S_OK);
    // A refresh comes first, so the missing details are the result of a completed tick and not
    // just the state of a new receiver.
    receiver->Refresh();
    EXPECT_FALSE(receiver->GetFixDetails().has_value());
}

} // namespace
