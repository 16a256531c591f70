#include "support/StateTestSupport.h"
#include "support/ShaperStandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace statetest;

namespace
{
    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
        ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        int delivered()
        {
            broadcaster.dispatchPendingMessages();
            return count;
        }

        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };
} // namespace

TEST (ABCompare, FreshSwitchesChangeNothing)
{
    kelvo::test::ShaperStandIn processor;
    setPlain (processor, "attack", 25.0f);
    const auto before = processor.getParameterTree().copyState().toXmlString();

    auto& ab = processor.getABCompare();
    ab.switchTo (1);
    ab.switchTo (0);

    EXPECT_EQ (processor.getParameterTree().copyState().toXmlString(), before);
    EXPECT_EQ (ab.getActive(), 0);
}

TEST (ABCompare, EachSlotKeepsItsOwnSettingsAndBypassStays)
{
    kelvo::test::ShaperStandIn processor;
    auto& ab = processor.getABCompare();

    setPlain (processor, "attack", 50.0f);
    ab.switchTo (1);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 50.0f); // B starts as a copy of A
    setPlain (processor, "attack", -20.0f);
    setPlain (processor, "bypass", 1.0f);

    ab.switchTo (0);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 50.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "bypass"), 1.0f);

    ab.switchTo (1);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), -20.0f);

    ab.switchTo (7); // clamped to B: already active, nothing happens
    EXPECT_EQ (ab.getActive(), 1);
    ab.switchTo (-3);
    EXPECT_EQ (ab.getActive(), 0);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 50.0f);
}

TEST (ABCompare, CopyStoresLiveSettingsInOtherSlotOnly)
{
    kelvo::test::ShaperStandIn processor;
    auto& ab = processor.getABCompare();
    setPlain (processor, "sustain", 33.0f);

    ab.copyToOther();
    EXPECT_EQ (ab.getActive(), 0);
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 33.0f);
    ASSERT_TRUE (ab.getSlot (1).isValid());
    EXPECT_TRUE (ab.getSlot (1).isEquivalentTo (processor.captureSettings()));

    setPlain (processor, "sustain", -10.0f);
    ab.switchTo (1);
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 33.0f);
}

TEST (ABCompare, SaveWithBActiveRestoresIntoNewInstance)
{
    kelvo::test::ShaperStandIn source;
    setPlain (source, "length", 600.0f);
    source.getABCompare().switchTo (1);
    setPlain (source, "length", 90.0f);

    kelvo::test::ShaperStandIn target;
    restore (target, save (source));

    auto& ab = target.getABCompare();
    EXPECT_EQ (ab.getActive(), 1);
    EXPECT_NEAR (plainOf (target, "length"), 90.0f, 1.0e-2f);

    ab.switchTo (0);
    EXPECT_NEAR (plainOf (target, "length"), 600.0f, 1.0e-2f);
}

TEST (ABCompare, RestoreReadsActiveClampedAndFirstRecordOnly)
{
    struct Case { const char* element; int active; bool otherHeld; };
    const Case cases[] = {
        { "", 0, false }, // no element: empty store, A active
        { R"(<AB_COMPARE active="1"/>)", 1, false },
        { R"(<AB_COMPARE active="9"><SNAPSHOT/></AB_COMPARE>)", 1, true },
        { R"(<AB_COMPARE active="-4"><SNAPSHOT/><SNAPSHOT/></AB_COMPARE>)", 0, true },
        { R"(<AB_COMPARE><SNAPSHOT/></AB_COMPARE>)", 0, true },
        { R"(<AB_COMPARE active="1e2147483648"/>)", 1, false },
        { R"(<AB_COMPARE active="nan"/>)", 0, false },
    };

    for (const auto& c : cases)
    {
        kelvo::test::ShaperStandIn processor;
        processor.getABCompare().switchTo (1); // something to forget

        restore (processor, wrap (juce::String ("<KELVO_STATE>") + c.element + "</KELVO_STATE>"));

        auto& ab = processor.getABCompare();
        EXPECT_EQ (ab.getActive(), c.active) << c.element;
        EXPECT_EQ (ab.getSlot (1 - c.active).isValid(), c.otherHeld) << c.element;
        EXPECT_FALSE (ab.getSlot (c.active).isValid()) << c.element;
    }
}

TEST (ABCompare, SwitchOpensNamedTransactionAndSendsMessages)
{
    kelvo::test::ShaperStandIn processor;
    auto& ab = processor.getABCompare();
    ChangeCounter messages (ab);

    ab.switchTo (0); // already active: nothing at all
    EXPECT_EQ (messages.delivered(), 0);
    EXPECT_FALSE (processor.getUndoManager().canUndo());

    setPlain (processor, "attack", 10.0f);
    ab.switchTo (1);
    EXPECT_EQ (messages.delivered(), 1);
    setPlain (processor, "attack", 90.0f);
    ab.switchTo (0);
    EXPECT_EQ (messages.delivered(), 2);
    ab.copyToOther();
    EXPECT_EQ (messages.delivered(), 3);
    ab.restore ({});
    EXPECT_EQ (messages.delivered(), 4);

    // The switch back changed attack inside a gesture: one undo step returns to B's value.
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 10.0f);
    ASSERT_TRUE (processor.getUndoManager().undo());
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 90.0f);
    EXPECT_EQ (ab.getActive(), 0); // undo moves parameters only
}

TEST (ABCompare, NoLockIsHeldWhileSettingsAreApplied)
{
    kelvo::test::ShaperStandIn processor;
    auto& ab = processor.getABCompare();
    setPlain (processor, "attack", 10.0f);
    ab.switchTo (1);
    setPlain (processor, "attack", 80.0f);

    // While the switch applies attack, a host thread saves the state. Were the A/B lock held,
    // the save could not finish before the switch goes on.
    struct SaveDuringApply : juce::AudioProcessorParameter::Listener
    {
        kelvo::KelvoProcessor& processor;
        std::thread saver;
        std::atomic<bool> saved { false };
        bool saveFinished = false;

        explicit SaveDuringApply (kelvo::KelvoProcessor& p) : processor (p) {}

        void parameterValueChanged (int, float) override
        {
            if (saver.joinable())
                return;

            saver = std::thread ([this] { save (processor); saved = true; });

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (! saved && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            saveFinished = saved;
        }

        void parameterGestureChanged (int, bool) override {}
    } listener (processor);

    param (processor, "attack").addListener (&listener);
    ab.switchTo (0);
    param (processor, "attack").removeListener (&listener);
    listener.saver.join();

    EXPECT_TRUE (listener.saveFinished);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 10.0f);
}
