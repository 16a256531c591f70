#include "kelvo/processor/MessageThreadSignal.h"
#include "support/ShaperStandIn.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace
{

// Voluntary context switches so far of the process's thread named `name` (Linux), or -1.
long long wakesOfThread (const std::string& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim().toStdString() != name)
            continue;

        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }

    return -1;
}

// A call raised from another thread, many times over, arrives on the message thread, once per
// look at the flags rather than once per raise.
TEST (MessageThreadSignal, RaisesFromAnyThreadArriveOnTheMessageThreadCoalesced)
{
    int calls = 0;
    bool onMessageThread = false;
    kelvo::MessageThreadSignal signal ([&] {
        ++calls;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    std::thread audio ([&] {
        for (int i = 0; i < 1000; ++i)
            signal.raise();
    });
    audio.join();

    EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return calls > 0; }));
    EXPECT_TRUE (onMessageThread);
    kelvo::test::runMessagesUntil ([] { return false; }, 3 * kelvo::MessageThreadSignal::pollIntervalMs);
    EXPECT_EQ (calls, 1);
}

// A host may delete a plug-in on its own thread while the plug-in's message thread is inside
// one of its calls: close() waits for that call to finish, and no call runs after it, whether
// posted, raised or already queued.
TEST (MessageThreadSignal, CloseFromAnotherThreadWaitsForTheCallInProgressAndStopsLaterOnes)
{
    std::atomic<int> calls { 0 };
    std::atomic<bool> inCall { false }, finished { false }, finishedBeforeClose { false }, closed { false };
    kelvo::MessageThreadSignal signal ([&] {
        ++calls;
        inCall = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        finished = true;
    });

    signal.post();

    std::thread host ([&] {
        while (! inCall)
            std::this_thread::yield();

        signal.close();
        finishedBeforeClose = finished.load();
        closed = true;
    });

    EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return closed.load(); }));
    host.join();
    EXPECT_TRUE (finishedBeforeClose);

    signal.post();
    signal.raise();
    kelvo::test::runMessagesUntil ([] { return false; }, 3 * kelvo::MessageThreadSignal::pollIntervalMs);
    EXPECT_EQ (calls, 1);
}

// A loaded plug-in with no audio and no editor keeps the CPU asleep: the one thread it starts
// wakes at most 20 times a second.
TEST (MessageThreadSignal, IdlePluginWakesTheCpuAtMost20TimesASecond)
{
    kelvo::test::ShaperStandIn processor;
    const std::string poller = "kelvo signals";
    const auto before = wakesOfThread (poller);
    ASSERT_GE (before, 0) << "the poller thread was not found";

    std::this_thread::sleep_for (std::chrono::seconds (2));

    const auto wakes = wakesOfThread (poller) - before;
    EXPECT_LE (wakes, 2 * 20 + 1);
    EXPECT_GE (wakes, 1); // it does still look
}

} // namespace
