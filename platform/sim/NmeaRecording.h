#pragma once
// The simulated chip's stream saved to a file for replay (gpsfake, the serial
// reader's tests): the given number of epochs, bytes exactly as the chip sends.
#include <cstdint>
#include <filesystem>

bool WriteNmeaRecording(const std::filesystem::path& path, std::int64_t startUnixTime, std::uint32_t seed,
                        int epochs);
