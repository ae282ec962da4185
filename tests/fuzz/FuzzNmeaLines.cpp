// How every sentence is read (nmea/NmeaFields): bytes from a serial line
// through the reader's line handling (each sentence's kind, filling, decoding),
// handed on in blocks line by line as the reader thread does, and held after
// every line against the plain reference (tests/support/NmeaReferenceReader.h):
// any difference in a reading's bits, a stored sentence or the log aborts.
// Then the stored satellite sentences go through the receiver's GSV and GSA
// parsing; the input's lines are also read directly by every field rule and
// parsed as GSV and GSA text, so the rules see text the reader would never
// have stored or filled.
#include "gps/CGpsReceiver.h"
#include "nmea/NmeaFields.h"
#include "platform/device/ActiveDevice.h"
#include "tests/support/NmeaReferenceReader.h"

#include <algorithm>
#include <cstdio>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

CGpsReceiver& Receiver()
{
    static CGpsReceiver* receiver = [] {
        DeviceProfile profile;
        profile.identitySource = IdentitySource::None;
        profile.deviceRoot = "/nonexistent-kelvane-fuzz-root"; // the log write at exit is skipped
        SetActiveDevice(profile);
        return new CGpsReceiver();
    }();
    return *receiver;
}

void CheckTable(const CGpsReceiver& receiver)
{
    if (receiver.m_nInView < 0 || receiver.m_nInView > SATELLITE_TABLE_ROWS)
        std::abort();
    for (int i = 0; i < receiver.m_nInView; ++i) {
        if (receiver.m_rgUsed[i] > 1)
            std::abort();
    }
}

// Each field rule on a line as it came, unfilled and filled: none may read
// past the text or loop, and none gives more than its fields hold.
void ReadEveryField(const std::wstring& line, std::wstring& filled)
{
    FillEmptyFields(line, filled);
    if (filled.size() > 2 * line.size())
        std::abort();
    for (const std::wstring_view text : {std::wstring_view(line), std::wstring_view(filled)}) {
        (void)ClassifySentence(text);
        (void)GsvMessageNumber(text);
        (void)GsvSatellitesInView(text);
        if (GsvSatellitesWithSignal(text).size() > 4 || GsaUsedPrns(text).size() > 12)
            std::abort();
        const std::vector<std::wstring_view> fields = GsvFields(text);
        for (std::size_t i = 0; i < fields.size(); ++i)
            (void)SignedCoordinate(fields, i, L'S');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CGpsReceiver& receiver = Receiver();
    CNmeaReader& reader = receiver.m_reader;

    // State carried from input to input would look like a leak to libFuzzer
    // and hide what one input does; start each from an empty reader.
    reader.ResetReaderState();
    reader.m_sentenceLog.clear();
    reader.m_gsvSentences.clear();
    reader.m_strGsaSentence.clear();
    // Blocks of a size the input's length picks, as reads of the port would cut it.
    NmeaReferenceReader expected;
    expected.linesEnded = reader.m_nLinesEnded.load();
    expected.sentencesDecoded = reader.m_nSentencesDecoded.load();
    const std::size_t block = 1 + size % 97;
    for (std::size_t at = 0; at < size; at += block) {
        const std::size_t count = std::min(block, size - at);
        for (std::size_t used = 0; used < count;) {
            const std::size_t taken = reader.HandleBytes(data + at + used, count - used);
            expected.HandleBytes(std::string_view(reinterpret_cast<const char*>(data + at + used), taken));
            used += taken;
            if (const std::string difference = DifferencesFrom(reader, expected, LogCheck::Newest); !difference.empty()) {
                std::fputs(difference.c_str(), stderr);
                std::abort();
            }
        }
    }
    if (!DifferencesFrom(reader, expected).empty())
        std::abort();
    std::vector<std::wstring> gsv = reader.m_gsvSentences;
    std::wstring gsa = reader.m_strGsaSentence;
    reader.ReleaseGroupLock();

    receiver.ParseSatellitesInView(gsv);
    receiver.MarkSatellitesUsed(gsa);
    CheckTable(receiver);

    std::vector<std::wstring> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        lines.back().push_back(static_cast<wchar_t>(data[i]));
        if (data[i] == '\r')
            lines.emplace_back();
    }
    receiver.ParseSatellitesInView(lines);
    std::wstring filled;
    for (const std::wstring& line : lines) {
        receiver.MarkSatellitesUsed(line);
        ReadEveryField(line, filled);
    }
    CheckTable(receiver);
    return 0;
}
