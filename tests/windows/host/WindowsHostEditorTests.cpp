// The Windows bundle's editor opened and closed by a host, in a window on the desktop as a host
// shows it. Closing must return (CTest's time limit turns a hang into a failure).

#include "HostedOstrel.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

TEST (WindowsHostEditor, OpensInAWindowAndClosesTwice)
{
    auto instance = HostedOstrel::createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;

        juce::DocumentWindow window ("Ostrel", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->isShowing(); })) << round;
        EXPECT_EQ (editor->getWidth(), 800) << round;
        EXPECT_EQ (editor->getHeight(), 400) << round;

        window.clearContentComponent();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}
