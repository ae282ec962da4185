// Serial-mode refresh: the stored GSV group and GSA sentence become the
// satellite table. The reader is not opened; its stored sentences and readings
// are set as its thread would leave them.
#include "tests/gps/ReceiverTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A sentence in its stored form: leading line feed, trailing carriage return.
std::wstring Stored(const std::wstring& body) { return L"\n" + body + L"\r"; }

// One group of eleven satellites, up to four per message, each as PRN, elevation, azimuth and
// signal. PRN 10 has signal 00 and PRN 29 an empty one, so the group yields 4 + 3 + 2 = 9 rows
// while its announced count is 11.
const std::wstring GSV_1_OF_3 = Stored(L"$GPGSV,3,1,11,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42*71");
const std::wstring GSV_2_OF_3 = Stored(L"$GPGSV,3,2,11,09,23,313,42,04,19,159,41,15,12,041,42,10,07,189,00*7E");
const std::wstring GSV_3_OF_3 = Stored(L"$GPGSV,3,3,11,05,06,289,38,08,04,058,36,29,02,117,*4D");

// PRNs 4, 5 and 9, all unmarked. A GSA listing 04,05,09 would mark every one of them, so the used
// column shows whether the sentence was applied to these rows.
const std::vector<SatelliteInfo> EARLIER_ROWS = {{4, 10, 20, 30, 0}, {5, 11, 21, 31, 0}, {9, 12, 22, 32, 0}};

// The stored sentences of one refresh and what it must leave. The in-view count comes from the GSV
// header and the rows only from satellites with a signal, so the two can differ, as 11 and 9 do in
// the first case.
struct SerialCase {
    const char* name;
    // An empty vector means no group has arrived, which keeps the earlier rows and count; a group
    // announcing 00 is different and clears both.
    std::vector<std::wstring> gsv;
    std::wstring gsa;
    std::int32_t inView;
    std::vector<SatelliteInfo> rows;
};

// Every case starts from EARLIER_ROWS and an in-view count of 7. No group here announces 7, so an
// expected 7 means the refresh left the count alone.
const SerialCase SERIAL_CASES[] = {
    {"a three-message group, 00 signal and empty last signal give no row",
     {GSV_1_OF_3, GSV_2_OF_3, GSV_3_OF_3}, L"",
     11,
     {{7, 79, 48, 42, 0}, {2, 51, 62, 43, 0}, {26, 36, 256, 42, 0}, {27, 27, 138, 42, 0},
      {9, 23, 313, 42, 0}, {4, 19, 159, 41, 0}, {15, 12, 41, 42, 0},
      {5, 6, 289, 38, 0}, {8, 4, 58, 36, 0}}},
    {"the GSA sentence marks the rows of its PRNs, empty PRN fields read 0",
     {GSV_1_OF_3, GSV_2_OF_3, GSV_3_OF_3}, Stored(L"$GPGSA,A,3,07,02,0,0,26,09,05,0,0,0,0,0,2.5,1.3,2.1*39"),
     11,
     {{7, 79, 48, 42, 1}, {2, 51, 62, 43, 1}, {26, 36, 256, 42, 1}, {27, 27, 138, 42, 0},
      {9, 23, 313, 42, 1}, {4, 19, 159, 41, 0}, {15, 12, 41, 42, 0},
      {5, 6, 289, 38, 1}, {8, 4, 58, 36, 0}}},
    {"an empty field in GSV moves the later fields down",
     {Stored(L"$GPGSV,2,1,08,,79,048,42,02,51,062,43*71"), Stored(L"$GPGSV,2,2,08*70")}, L"",
     8,
     // 79 becomes the PRN field, 048 the elevation, 42 the azimuth, 02 the signal.
     {{79, 48, 42, 2, 0}}},
    {"first stored message number 2: no rows, GSA not applied",
     {GSV_2_OF_3, GSV_3_OF_3}, Stored(L"$GPGSA,A,3,04,05,09,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39"),
     11, {}},
    {"a one-message group is whole: its rows, its in-view count, then the GSA marks",
     {Stored(L"$GPGSV,1,1,03,04,40,100,30,05,50,200,35,09,10,300,0*70")},
     Stored(L"$GPGSA,A,3,05,09,0,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39"),
     3, {{4, 40, 100, 30, 0}, {5, 50, 200, 35, 1}}},
    {"a one-message group announcing no satellites empties the table",
     {Stored(L"$GPGSV,1,1,00*79")}, Stored(L"$GPGSA,A,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,*1E"),
     0, {}},
    {"no GSV stored: the earlier rows stay and GSA 04,05,09 marks them",
     {}, Stored(L"$GPGSA,A,3,04,05,09,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39"),
     7, {{4, 10, 20, 30, 1}, {5, 11, 21, 31, 1}, {9, 12, 22, 32, 1}}},
    {"a GSA sentence of two characters or less marks nothing",
     {}, L"\n\r", 7, EARLIER_ROWS},
    {"GSA PRN fields end at field 14: a DOP equal to a PRN is no mark",
     {}, Stored(L"$GPGSA,A,3,0,0,0,0,0,0,0,0,0,0,0,0,4,5,9*39"), 7, EARLIER_ROWS},
    {"a PRN listed twice in view: only its first row is marked",
     {Stored(L"$GPGSV,2,1,08,12,40,100,30,12,50,200,35*70"), Stored(L"$GPGSV,2,2,08*70")},
     Stored(L"$GPGSA,A,3,12,0,0,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39"),
     8, {{12, 40, 100, 30, 1}, {12, 50, 200, 35, 0}}},
    {"thirteen satellites with a signal: the thirteenth is dropped",
     {Stored(L"$GPGSV,4,1,13,01,10,100,21,02,10,100,22,03,10,100,23,04,10,100,24*70"),
      Stored(L"$GPGSV,4,2,13,05,10,100,25,06,10,100,26,07,10,100,27,08,10,100,28*70"),
      Stored(L"$GPGSV,4,3,13,09,10,100,29,10,10,100,30,11,10,100,31,12,10,100,32*70"),
      Stored(L"$GPGSV,4,4,13,13,10,100,33*70")},
     Stored(L"$GPGSA,A,3,13,12,0,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39"),
     13,
     {{1, 10, 100, 21, 0}, {2, 10, 100, 22, 0}, {3, 10, 100, 23, 0}, {4, 10, 100, 24, 0},
      {5, 10, 100, 25, 0}, {6, 10, 100, 26, 0}, {7, 10, 100, 27, 0}, {8, 10, 100, 28, 0},
      {9, 10, 100, 29, 0}, {10, 10, 100, 30, 0}, {11, 10, 100, 31, 0}, {12, 10, 100, 32, 1}}},
    {"fields after the fourth satellite and text without digits are ignored",
     {Stored(L"$GPGSV,2,1,05,01,10,100,21,02,10,100,22,03,10,100,23,04,10,100,24,05,10,100,25*70"),
      Stored(L"$GPGSV,2,2,05,x7,ab,1e2,0x9*70")},
     L"", 5,
     {{1, 10, 100, 21, 0}, {2, 10, 100, 22, 0}, {3, 10, 100, 23, 0}, {4, 10, 100, 24, 0}}},
};

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Within one
// test the receiver is shared by all loop passes, which is why the loops set its state again.
class SerialReceiverTest : public ::testing::Test {
protected:
    // Members are constructed in declaration order, so the device with the serial handset must
    // stand before the receiver, which picks its source from it.
    TestDevice device{SERIAL_HANDSET};
    CGpsReceiver receiver;
};

TEST_F(SerialReceiverTest, StoredSentencesBecomeTheSatelliteTable)
{
    ASSERT_TRUE(receiver.m_bSerialMode);
    for (const SerialCase& c : SERIAL_CASES) {
        SCOPED_TRACE(c.name);
        // Put back on each pass, because a case without GSV keeps whatever rows and count the pass
        // before it left.
        SetTableRows(receiver, EARLIER_ROWS);
        receiver.m_nSatellitesInView = 7;
        receiver.m_reader.m_gsvSentences = c.gsv;
        receiver.m_reader.m_strGsaSentence = c.gsa;
        // The reader's used count is not set in this test, so the rule that in view is at least
        // used does not raise the expected counts, not even the 0 of the empty group.
        EXPECT_EQ(receiver.Refresh(), S_OK);
        EXPECT_EQ(receiver.GetSatellitesInView(), c.inView);
        EXPECT_EQ(receiver.SatelliteTable(), c.rows);
    }
}

TEST_F(SerialReceiverTest, AGsaNotAppliedLeavesTheOldRowsUnmarked)
{
    SetTableRows(receiver, EARLIER_ROWS);
    receiver.m_reader.m_gsvSentences = {GSV_2_OF_3};
    receiver.m_reader.m_strGsaSentence = Stored(L"$GPGSA,A,3,04,05,09,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39");
    ASSERT_EQ(receiver.Refresh(), S_OK);
    // Reads the arrays directly: a group starting at message 2 leaves no valid rows, so
    // SatelliteTable() would come back empty and could not show a mark made on the old slots.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(receiver.m_rgUsed[i], 0) << "row " << i;
}

// Marks are cleared by rebuilding the rows from a group, not by a new GSA. With no group stored,
// PRN 4 keeps its mark from the first refresh when the second sentence lists only 9, and PRN 5 is
// never marked.
TEST_F(SerialReceiverTest, MarksAccumulateWhileNoGroupArrives)
{
    SetTableRows(receiver, EARLIER_ROWS);
    receiver.m_reader.m_strGsaSentence = Stored(L"$GPGSA,A,3,04,0,0,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39");
    ASSERT_EQ(receiver.Refresh(), S_OK);
    receiver.m_reader.m_strGsaSentence = Stored(L"$GPGSA,A,3,09,0,0,0,0,0,0,0,0,0,0,0,2.5,1.3,2.1*39");
    ASSERT_EQ(receiver.Refresh(), S_OK);
    EXPECT_EQ(receiver.SatelliteTable(), (std::vector<SatelliteInfo>{{4, 10, 20, 30, 1}, {5, 11, 21, 31, 0}, {9, 12, 22, 32, 1}}));
}

TEST_F(SerialReceiverTest, ReadingsAreCopiedAndTheFixFollowsSatellitesUsed)
{
    struct ReadingCase {
        std::int32_t used;
        std::int32_t quality;
    };
    for (ReadingCase c : {ReadingCase{8, 1}, ReadingCase{0, 0}, ReadingCase{1, 1}}) {
        SCOPED_TRACE(c.used);
        // A value neither outcome uses, so the 0 or 1 checked below must have been written by this
        // refresh: 1 when at least one satellite is used, 0 when none is.
        receiver.m_nFixQuality = 5;
        receiver.m_reader.m_dLatitude = 48.1173;
        receiver.m_reader.m_dLongitude = -11.5;
        receiver.m_reader.m_nSatellitesUsed = c.used;
        receiver.m_reader.m_dAltitude = 545.4;
        receiver.m_reader.m_dSpeedKmh = 18.5325;
        receiver.m_reader.m_dHeading = 84.4;
        ASSERT_EQ(receiver.Refresh(), S_OK);
        // The reader holds degrees and the getters give minutes with the sign kept: 48.1173
        // becomes 2887.038 and -11.5 becomes -690.
        EXPECT_DOUBLE_EQ(receiver.GetLatitudeMinutes(), 48.1173 * 60.0);
        EXPECT_DOUBLE_EQ(receiver.GetLongitudeMinutes(), -11.5 * 60.0);
        EXPECT_EQ(receiver.GetSatellitesUsed(), c.used);
        EXPECT_DOUBLE_EQ(receiver.GetAltitude(), 545.4);
        EXPECT_DOUBLE_EQ(receiver.GetSpeedKmh(), 18.5325);
        EXPECT_DOUBLE_EQ(receiver.GetHeading(), 84.4);
        EXPECT_EQ(receiver.GetFixQuality(), c.quality);
    }
}

// A receiver that sends no GSV, or sends it late, still has at least the
// satellites it uses in view; the rows are what the group gave.
TEST_F(SerialReceiverTest, InViewIsAtLeastTheUsedCount)
{
    struct InViewCase {
        const char* name;
        std::vector<std::wstring> gsv;
        std::int32_t used;
        std::int32_t inView;
        std::size_t rows;
    };
    // The expected count is the larger of announced and used: 2 announced with 6 used gives 6, 11
    // with 8 gives 11. Raising the count adds no rows, so the second case still has 2.
    const InViewCase cases[] = {
        {"no GSV yet", {}, 8, 8, 0},
        {"a group announcing fewer than are used",
         {Stored(L"$GPGSV,1,1,02,04,40,100,30,05,50,200,35*70")}, 6, 6, 2},
        {"a group announcing more than are used", {GSV_1_OF_3, GSV_2_OF_3, GSV_3_OF_3}, 8, 11, 9},
        {"a group starting mid-way announces fewer", {GSV_2_OF_3}, 12, 12, 0},
        {"nothing used, nothing in view", {}, 0, 0, 0},
    };
    for (const InViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the cases that store no GSV would inherit the rows and count of the pass
        // before; the last one would not come out as 0.
        receiver.m_nInView = 0;
        receiver.m_nSatellitesInView = 0;
        receiver.m_reader.m_gsvSentences = c.gsv;
        receiver.m_reader.m_nSatellitesUsed = c.used;
        ASSERT_EQ(receiver.Refresh(), S_OK);
        EXPECT_EQ(receiver.GetSatellitesInView(), c.inView);
        EXPECT_EQ(receiver.GetSatellitesUsed(), c.used);
        EXPECT_EQ(receiver.SatelliteTable().size(), c.rows);
    }
}

TEST_F(SerialReceiverTest, ParsersCalledDirectlyKeepToTwelveRows)
{
    // Many satellites with a signal, as a fuzzer would send: never past 12 rows.
    std::wstring many = L"\n$GPGSV,9,1,99";
    // Forty satellites in one sentence, of which the parser takes the first four. Five copies
    // therefore offer 20 rows, enough to run past the table if it were not bounded.
    for (int i = 1; i <= 40; ++i)
        many += L"," + std::to_wstring(i) + L",10,100,40";
    receiver.ParseSatellitesInView(std::vector<std::wstring>(5, many));
    EXPECT_EQ(receiver.m_nInView, SATELLITE_TABLE_ROWS);
    std::vector<std::wstring> group;
    // Eight well-numbered messages of four satellites offer 32 rows, this time with PRNs 1 to 4
    // repeating, so duplicates fill slots like other rows do.
    for (int i = 1; i <= 8; ++i)
        group.push_back(L"\n$GPGSV,8," + std::to_wstring(i) + L",32,1,1,1,1,2,2,2,2,3,3,3,3,4,4,4,4*70\r");
    receiver.ParseSatellitesInView(group);
    EXPECT_EQ(receiver.m_nInView, SATELLITE_TABLE_ROWS);
    // Eighteen PRNs where a GSA has room for twelve, with repeats. Marking may change the used
    // flags but must not change the number of rows.
    receiver.MarkSatellitesUsed(L"\n$GPGSA,A,3,1,2,3,4,1,2,3,4,1,2,3,4,1,2,3,4,1,2*00\r");
    EXPECT_EQ(receiver.SatelliteTable().size(), 12u);
}

// What the screens and the trace tool take of the table: the valid rows, in
// order, with "used" as 0 or 1, and the table's lock free again afterwards.
TEST_F(SerialReceiverTest, TheCopiedTableHoldsOnlyTheValidRows)
{
    // Fills all twelve slots with values derived from the index, so a copied row shows which slot
    // it came from and rows beyond the valid count would be noticed.
    for (int i = 0; i < SATELLITE_TABLE_ROWS; ++i) {
        receiver.m_rgPrn[i] = i + 1;
        receiver.m_rgElevation[i] = 10 + i;
        receiver.m_rgAzimuth[i] = 100 + i;
        receiver.m_rgSnr[i] = 30 + i;
        // Odd slots hold 7 rather than 1, to check that any nonzero flag is copied out as 1.
        receiver.m_rgUsed[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0 : 7);
    }
    // Counts outside the table are clamped: -1 gives no rows and 13 gives 12, so a bad count never
    // reads past the arrays.
    const struct {
        std::int32_t inView;
        std::size_t rows;
    } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {SATELLITE_TABLE_ROWS, 12}, {SATELLITE_TABLE_ROWS + 1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inView);
        receiver.m_nInView = c.inView;
        const std::vector<SatelliteInfo> table = receiver.SatelliteTable();
        // Fatal on a wrong size, since the loop below indexes by the table's own size and would
        // pass without comparing anything if it were empty.
        ASSERT_EQ(table.size(), c.rows);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const int n = static_cast<int>(i);
            EXPECT_EQ(table[i], (SatelliteInfo{n + 1, 10 + n, 100 + n, 30 + n, n % 2 == 0 ? 0 : 1})) << "row " << i;
        }
        // A zero wait takes the lock at once or fails, so the check cannot hang. The Unlock pairs
        // with it before the next pass copies the table again.
        EXPECT_TRUE(receiver.m_csFix.TryLockFor(std::chrono::milliseconds(0)));
        receiver.m_csFix.Unlock();
    }
}

} // namespace
