#include "platform/sim/NmeaReplayFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read at a time: a recording of any size is never held whole.
constexpr std::size_t PIECE = 64 * 1024;
// How much of a recording, from its first sentence on, is checked before it plays.
constexpr std::size_t CHECKED_BYTES = 1024 * 1024;

} // namespace

std::FILE* OpenRegularFile(const std::string& path, std::string* error)
{
    // Not blocking: opening a FIFO without a writer (or a device that waits for a
    // carrier) would hang here before the file could be refused.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    // Checked on the open file, so what is read is what was checked.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
        close(fd);
        return nullptr;
    }
    // A regular file never blocks; plain reads from here on.
    std::FILE* file = nullptr;
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(file = fdopen(fd, "rb"))) {
        *error = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return file;
}

NmeaReplayFile::~NmeaReplayFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool NmeaReplayFile::Open(const std::string& path, bool loop, std::string* error)
{
    m_path = path;
    m_loop = loop;
    std::string why;
    m_file = OpenRegularFile(path, &why);
    if (!m_file) {
        *error = path + ": " + why;
        m_notAFile = true;
        return false;
    }
    // Check the recording before it plays, so a note can come at once: from its
    // start to a MiB past its first sentence. Whatever comes before that sentence
    // is read through, in pieces, however long: a file is refused for holding no
    // sentence only when none is in it at all.
    NmeaLineSplitter splitter;
    std::vector<std::string> lines;
    std::string piece(PIECE, '\0');
    std::uint64_t total = 0;
    std::uint64_t sinceFirstSentence = 0;
    bool afterLineFeed = false;
    bool atEnd = false;
    while (sinceFirstSentence < CHECKED_BYTES) {
        std::size_t n = std::fread(piece.data(), 1, piece.size(), m_file);
        if (n == 0) {
            atEnd = true;
            break;
        }
        const bool sentenceBefore = m_check.Sentences() > 0;
        total += n;
        splitter.Feed(std::string_view(piece.data(), n), &lines);
        for (const std::string& line : lines) {
            m_check.Add(line, afterLineFeed);
            // Replayed lines all end in CR LF.
            afterLineFeed = true;
        }
        lines.clear();
        if (m_check.Sentences() == 0)
            continue;
        if (!sentenceBefore)
            m_firstSentenceInFirstMiB = total - n < CHECKED_BYTES;
        sinceFirstSentence += n;
    }
    if (std::ferror(m_file)) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (atEnd) {
        splitter.Finish(&lines);
        for (const std::string& line : lines)
            m_check.Add(line, afterLineFeed);
        m_checkedWhole = true;
    }
    if (m_check.Sentences() == 0) {
        *error = path + ": no NMEA 0183 sentence (a line starting with '$') in it";
        return false;
    }
    return Rewind();
}

std::string NmeaReplayFile::CheckedPart() const
{
    if (m_checkedWhole)
        return "it";
    return m_firstSentenceInFirstMiB ? "its first MiB" : "its first MiB of sentences";
}

bool NmeaReplayFile::Rewind()
{
    if (std::fseek(m_file, 0, SEEK_SET) != 0)
        return false;
    m_splitter = NmeaLineSplitter();
    m_grouper = NmeaEpochGrouper();
    m_lines.clear();
    m_nextLine = 0;
    m_atEnd = false;
    return true;
}

bool NmeaReplayFile::ReadPiece()
{
    std::string piece(PIECE, '\0');
    std::size_t n = std::fread(piece.data(), 1, piece.size(), m_file);
    m_lines.clear();
    m_nextLine = 0;
    if (n > 0) {
        m_splitter.Feed(std::string_view(piece.data(), n), &m_lines);
        return true;
    }
    m_splitter.Finish(&m_lines);
    m_atEnd = true;
    return !m_lines.empty();
}

std::optional<std::string> NmeaReplayFile::NextEpoch()
{
    if (!m_file)
        return std::nullopt;
    bool rewound = false;
    for (;;) {
        while (m_nextLine < m_lines.size()) {
            if (auto epoch = m_grouper.Add(m_lines[m_nextLine++]))
                return epoch;
        }
        if (!m_atEnd && ReadPiece())
            continue;
        if (!m_atEnd)
            continue; // ReadPiece marked the end with no last line
        if (auto epoch = m_grouper.Finish())
            return epoch;
        // A loop that found nothing since its start would spin: stop instead.
        if (!m_loop || rewound || std::ferror(m_file) || !Rewind())
            return std::nullopt;
        rewound = true;
    }
}
