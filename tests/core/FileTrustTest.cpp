// Which owners and modes make a file the program may take code or settings from.
#include "core/FileTrust.h"

#include <gtest/gtest.h>

namespace {

TEST(UntrustedFileProblem, OnlyTheRunnersOrRootsFilesThatNoOneElseMayWrite)
{
    struct Case {
        std::uint32_t owner, mode, runner;
        const char* said; // nullptr: trusted
    };
    const Case cases[] = {
        {1000, 0100644, 1000, nullptr},
        {1000, 0100600, 1000, nullptr},
        {1000, 040755, 1000, nullptr},          // a folder
        {0, 0100644, 1000, nullptr},            // root's own file, read by a user
        {0, 0100644, 0, nullptr},
        {1000, 0104755, 1000, nullptr},         // set-user-id: not a way to write
        {1000, 0100664, 1000, "can be written by its group (mode 0664)"},
        {1000, 0100646, 1000, "can be written by others (mode 0646)"},
        {1000, 0100666, 1000, "can be written by its group and by others (mode 0666); if it is as it should be, "
                              "make it writable by its owner only: chmod go-w /p/f.ini"},
        {0, 041777, 0, "(mode 1777)"},          // even a sticky folder: others may add to it
        {0, 0100666, 1000, "chmod go-w /p/f.ini"}, // root's, but anyone's to write
        {65534, 0100644, 0, "belongs to the user with uid 65534, neither to the user running the program (uid 0) "
                            "nor to root"},
        {1001, 0100600, 1000, "uid 1001"},
        {65534, 0100666, 1000, "use a copy of your own"}, // the owner is said first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << ", mode 0" << std::oct << c.mode << std::dec
                                        << ", runner " << c.runner);
        const std::string problem = UntrustedFileProblem("/p/f.ini", c.owner, c.mode, c.runner);
        if (!c.said)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    }
}

} // namespace
