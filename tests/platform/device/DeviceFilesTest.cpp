// Replacing a device file: writers of the same folder at once each get their whole
// file in place, although each removes what it takes for killed writers' leftovers.
#include "platform/device/ActiveDevice.h"
#include "platform/device/DeviceFiles.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DeviceFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceProfile profile;
        profile.deviceRoot = m_temporary.Path().string();
        SetActiveDevice(profile);
        fs::create_directories(m_temporary.Path() / "Shared");
    }
    void TearDown() override { SetActiveDevice(DeviceProfile{}); }
    TemporaryDirectory m_temporary{"kelvane-device-files"};
};

// Processes replacing one file at once: a writer that removed another's temporary
// as a leftover while that one was still being written would fail its rename. Each
// child exits with the number of its writes that failed.
TEST_F(DeviceFilesTest, WritersAtOnceNeverRemoveEachOthersTemporaries)
{
    constexpr int WRITERS = 4;
    constexpr int WRITES = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string content(20000, static_cast<char>('a' + w));
            int failed = 0;
            for (int i = 0; i < WRITES; ++i)
                failed += !ReplaceDeviceFile(L"\\Shared\\file.txt", content);
            _exit(failed > 100 ? 100 : failed);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed";
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_temporary.Path() / "Shared"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"file.txt"});
    std::ifstream in(m_temporary.Path() / "Shared" / "file.txt", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(content.size(), 20000u);
    EXPECT_EQ(content.find_first_not_of(content[0]), std::string::npos) << "one writer's whole file";
}

} // namespace
