// The mono meters' back face: the two layouts, the version text and the press that turns back.
#include "EditorTestSupport.h"
#include <shared/display/MonoBackPanel.h>

using tarn::MonoBackPanel;

namespace
{
    struct Listener : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++calls; }
        int calls = 0;
    };
}

TEST (MonoBackPanel, LayoutsOfTheTwoMonoMeters)
{
    struct Case { int x; bool focus; };

    for (auto c : { Case { 84, false }, Case { 82, true } })    // the mono VU meter, the mono PPM
    {
        MonoBackPanel panel (c.x, c.focus);
        EXPECT_EQ (panel.getWidth(), 274);
        EXPECT_EQ (panel.getHeight(), 167);
        EXPECT_EQ (panel.versionTextArea(), juce::Rectangle<int> (c.x, 84, 110, 14));
        EXPECT_EQ (panel.getWantsKeyboardFocus(), c.focus);
        EXPECT_FALSE (panel.flipRequest);

        // The version text is drawn in its colour, inside its area and nowhere else.
        panel.background = {};
        const auto image = tarn::test::paintToImage (panel);
        const auto drawn = tarn::test::visibleBounds (image);
        EXPECT_TRUE (panel.versionTextArea().contains (drawn)) << tarn::test::describe (drawn);
        EXPECT_GT (drawn.getWidth(), 20);

        int solid = 0;
        for (int y = drawn.getY(); y < drawn.getBottom(); ++y)
            for (int x = drawn.getX(); x < drawn.getRight(); ++x)
                solid += image.getPixelAt (x, y) == juce::Colour (204, 203, 203) ? 1 : 0;

        EXPECT_GT (solid, 0);                       // (178, 177, 177) at brightness 0.8
    }
}

TEST (MonoBackPanel, AnyPressAnywhereAsksForTheFrontFace)
{
    MonoBackPanel panel (82, true);
    Listener listener;
    panel.addChangeListener (&listener);

    for (auto mods : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                       juce::ModifierKeys::middleButtonModifier })
        for (auto p : { juce::Point<float> (0, 0), juce::Point<float> (273, 166), juce::Point<float> (130, 90) })
        {
            panel.flipRequest = false;
            panel.mouseDown (tarn::test::mouseEvent (panel, p, juce::ModifierKeys (mods), p));
            EXPECT_TRUE (panel.flipRequest);
        }

    panel.dispatchPendingMessages();
    EXPECT_EQ (listener.calls, 1);                  // the change messages arrive as one
    panel.removeChangeListener (&listener);
}
