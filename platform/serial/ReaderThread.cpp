#include "platform/serial/ReaderThread.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Below normal, as the handheld's priority 4 is below its user interface.
constexpr int NICE_STEP = 5;

void LowerThisThreadPriority()
{
    // On Linux the nice value is per thread when addressed by thread id.
    auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0)
        return;
    int lowered = current + NICE_STEP > 19 ? 19 : current + NICE_STEP;
    (void)setpriority(PRIO_PROCESS, tid, lowered); // failure is not fatal
}

} // namespace

std::thread StartBelowNormalThread(std::function<void()> body)
{
    return std::thread([body = std::move(body)] {
        LowerThisThreadPriority();
        body();
    });
}
