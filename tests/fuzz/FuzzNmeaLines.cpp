// Bytes from a serial line through the reader's line handling, then the stored
// satellite sentences through the receiver's GSV and GSA parsing; the input's
// lines are also parsed directly as GSV and GSA text, so the parsers see text
// the reader would never have stored.
#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"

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
    for (std::size_t i = 0; i < size; ++i)
        reader.HandleByte(data[i]);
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
    for (const std::wstring& line : lines)
        receiver.MarkSatellitesUsed(line);
    CheckTable(receiver);
    return 0;
}
