// The ending signals the window hosts share: caught only where each is at its default,
// each one wakes a wait on the pipe and is taken once, and removal gives back exactly
// what was there before; the headless host ends its dialog on one.
#include "platform/window/EndingSignals.h"
#include "platform/window/HeadlessHost.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstring>

namespace {

// Raises real signals in the test process and checks who receives them. InstallEndingSignals takes
// over those of the three that are at their default, a raised one makes the descriptor readable
// until TakeEndingSignal consumes it, and RemoveEndingSignals restores the dispositions. These
// belong to the whole process, so a test must remove what it installed before the next begins. A
// signal may be raised only while something catches or ignores it, as its default action would end
// the test program.
constexpr int ENDING[] = {SIGINT, SIGTERM, SIGHUP};

// Passing no new action makes sigaction report the current one without changing it.
void (*HandlerOf(int signal))(int)
{
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// With ms at 0 it only looks and does not wait. A descriptor in error or hung up without data does
// not count as readable.
bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

// Written inside a signal handler, hence the type the language allows there.
volatile sig_atomic_t g_othersCalls = 0;
void OthersHandler(int) { g_othersCalls = g_othersCalls + 1; }

// Sets one signal's disposition for the test and puts the earlier one back.
class ScopedDisposition {
public:
    ScopedDisposition(int signal, void (*handler)(int)) : m_signal(signal)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &m_old);
    }
    // Restores the whole saved action, its mask and flags included, not just the handler.
    ~ScopedDisposition() { sigaction(m_signal, &m_old, nullptr); }

private:
    int m_signal;
    struct sigaction m_old {};
};

TEST(EndingSignals, EachWakesTheWaitOnceAndIsGivenBackAtItsDefault)
{
    for (int signal : ENDING) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_EQ(EndingSignalFd(), -1);
        // Fatal on failure, because the raise below would then kill the process.
        ASSERT_TRUE(InstallEndingSignals());
        ASSERT_GE(EndingSignalFd(), 0);
        EXPECT_NE(HandlerOf(signal), SIG_DFL);
        EXPECT_FALSE(TakeEndingSignal()) << "nothing came yet";
        raise(signal);
        // raise returns after the handler has run, so both have arrived before the wait; one take
        // must clear them together.
        raise(signal);
        EXPECT_TRUE(Readable(EndingSignalFd(), 5000));
        EXPECT_TRUE(TakeEndingSignal());
        EXPECT_FALSE(TakeEndingSignal()) << "taken once, however many came";
        EXPECT_FALSE(Readable(EndingSignalFd(), 0));
        RemoveEndingSignals();
        EXPECT_EQ(HandlerOf(signal), SIG_DFL);
        EXPECT_EQ(EndingSignalFd(), -1);
        EXPECT_FALSE(TakeEndingSignal());
    }
}

TEST(EndingSignals, OneIgnoredOrHandledElsewhereIsLeftAsItWas)
{
    // Set before the install, which decides by the disposition it finds; both objects put the
    // earlier ones back when the test ends.
    ScopedDisposition ignoredHangUp(SIGHUP, SIG_IGN);
    ScopedDisposition handledTerminate(SIGTERM, OthersHandler);
    g_othersCalls = 0;
    ASSERT_TRUE(InstallEndingSignals());
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), OthersHandler);
    EXPECT_NE(HandlerOf(SIGINT), SIG_DFL) << "the one at its default is still caught";
    raise(SIGHUP);
    raise(SIGTERM);
    // One call, from SIGTERM; the ignored SIGHUP reaches no handler.
    EXPECT_EQ(g_othersCalls, 1);
    EXPECT_FALSE(TakeEndingSignal()) << "neither is the host's";
    raise(SIGINT);
    EXPECT_TRUE(TakeEndingSignal());
    RemoveEndingSignals();
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), OthersHandler);
    EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
}

TEST(EndingSignals, ASecondHolderIsRefusedAndTheFirstKeepsThem)
{
    ASSERT_TRUE(InstallEndingSignals());
    const int fd = EndingSignalFd();
    EXPECT_FALSE(InstallEndingSignals());
    EXPECT_EQ(EndingSignalFd(), fd);
    raise(SIGTERM);
    EXPECT_TRUE(TakeEndingSignal());
    RemoveEndingSignals();
    // Had the refused install saved the first one's handler as the earlier state, this would not
    // be the default again.
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL) << "the refused second install took nothing over";
    RemoveEndingSignals(); // removing what is not installed changes nothing
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    ASSERT_TRUE(InstallEndingSignals()) << "free again once removed";
    RemoveEndingSignals();
}

TEST(HeadlessHostSignals, AnEndingSignalEndsTheDialogAndIsGivenBackAfterwards)
{
    using std::chrono::milliseconds;
    for (int signal : ENDING) {
        SCOPED_TRACE(strsignal(signal));
        {
            // Scoped so that the host is destroyed before the disposition is checked below.
            HeadlessHost host;
            HostEvent event;
            EXPECT_FALSE(host.WaitEvent(&event, milliseconds(0))) << "no signal, no cancel";
            raise(signal);
            ASSERT_TRUE(host.WaitEvent(&event, milliseconds(5000)));
            EXPECT_EQ(event.kind, HostEvent::Kind::Close);
            EXPECT_FALSE(host.WaitEvent(&event, milliseconds(0))) << "one signal, one cancel";
        }
        EXPECT_EQ(HandlerOf(signal), SIG_DFL);
    }
}

} // namespace
