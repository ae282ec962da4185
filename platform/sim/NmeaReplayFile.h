#pragma once
// A recorded NMEA stream read from its file in bounded pieces, epoch by epoch,
// for the simulated chip to play: a sentence log of the dashboard, a capture of
// a real receiver, or any text with CR LF, LF or CR line ends.
#include "platform/sim/NmeaReplay.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Opens path for reading when it is a regular file; otherwise null with the
// reason ("is a directory", "is not a regular file", the system's error). The
// open never waits: a FIFO or a device is refused at once, not waited on.
std::FILE* OpenRegularFile(const std::string& path, std::string* error);

class NmeaReplayFile {
public:
    NmeaReplayFile() = default;
    ~NmeaReplayFile();
    NmeaReplayFile(const NmeaReplayFile&) = delete;
    NmeaReplayFile& operator=(const NmeaReplayFile&) = delete;

    // loop: start again after the last epoch. False with the reason when the
    // file cannot be read or holds no sentence at all.
    bool Open(const std::string& path, bool loop, std::string* error);
    // After a failed Open: the path named no regular file that opens (missing,
    // a directory, a FIFO, a device), as against a file that is no recording.
    bool NotAFile() const { return m_notAFile; }

    // The next epoch's sentences with CR LF ends; nullopt at the end of the
    // recording (never with loop, unless the file can no longer be read).
    std::optional<std::string> NextEpoch();

    // What the recording holds for the serial path: checked from its start to a MiB
    // past its first sentence, or to its end when that comes first.
    const NmeaStreamCheck& Check() const { return m_check; }
    // What Check() covers, for notes: "it" (the whole file), "its first MiB", or
    // "its first MiB of sentences" (a MiB from the first sentence, when that lies
    // beyond the file's first MiB).
    std::string CheckedPart() const;

private:
    bool Rewind();
    bool ReadPiece();

    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_loop = false;
    bool m_atEnd = false;
    bool m_notAFile = false;
    bool m_checkedWhole = false;
    bool m_firstSentenceInFirstMiB = false;
    NmeaLineSplitter m_splitter;
    NmeaEpochGrouper m_grouper;
    std::vector<std::string> m_lines;
    std::size_t m_nextLine = 0;
    std::vector<std::string> m_ready; // finished epochs not yet taken
    NmeaStreamCheck m_check;
};
