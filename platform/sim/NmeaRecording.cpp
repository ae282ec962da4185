/*
 * Saves a run of simulated epochs to one file, replacing what it held.
 */
#include "platform/sim/NmeaRecording.h"

#include "platform/sim/NmeaGenerator.h"

#include <fstream>

bool WriteNmeaRecording(const std::filesystem::path& path, std::int64_t startUnixTime, std::uint32_t seed,
                        int epochs)
{
    // Binary mode keeps each CR LF as generated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    NmeaGenerator generator(startUnixTime, seed);
    for (int i = 0; i < epochs; ++i) {
        std::string text = generator.NextEpoch();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Closing flushes the last bytes, so a late write error still turns the result false.
    out.close();
    return static_cast<bool>(out);
}
