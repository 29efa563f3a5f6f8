// The stereo VU meter's two faces on their own: the back panel's control table and the messages
// each control sends, and which of the front panel's controls opens the manual.
#include <vu/BackPanel.h>
#include <vu/FrontPanel.h>
#include <vu/VuSettings.h>
#include <platform/settings/SettingsStore.h>
#include <support/MessagePump.h>
#include <support/TestSupport.h>

using namespace tarn;

namespace
{
    /** Stands in for the editor: the panel's parent, which its command messages reach. */
    struct CommandRecorder : public juce::Component
    {
        // Each command the panel posts to its parent lands here in arrival order, so a test can
        // compare the whole sequence, including that none arrived.
        void handleCommandMessage (int commandId) override     { commands.push_back (commandId); }
        std::vector<int> commands;
    };

    // Counts change broadcasts from a panel; the tests compare against a count taken just before a
    // change, so only the difference matters.
    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++changes; }
        int changes = 0;
    };
}

// Every back-panel control is checked against one row: geometry, style, range, double-click value,
// look-and-feel, drag sensitivity, and exactly what one value change sends.
TEST (VuBackPanel, ControlTableAndTheMessagesEachControlSends)
{
    // Components and posted messages need the GUI system running, so this must come before any
    // panel is built.
    juce::ScopedJuceInitialiser_GUI gui;
    CommandRecorder editor;
    BackPanel back;
    // The panel is made a child of the recorder so the command messages it posts to its parent
    // have somewhere to arrive.
    editor.addChildComponent (back);
    ChangeCounter listener;
    back.addChangeListener (&listener);

    using Style = juce::Slider::SliderStyle;
    // Marks a column that does not apply: for drag it skips the sensitivity check, for command it
    // expects an empty command list.
    constexpr int none = -1;

    struct Row
    {
        const char* name;
        // Refers to a knob owned by the panel, so the table must not outlive back.
        juce::Slider& knob;
        juce::Rectangle<int> bounds;
        Style style;
        double maximum, doubleClick;
        int drag;                         // pixels for the whole range (none: the value follows the mouse)
        const juce::LookAndFeel& look;
        int command;                      // posted to the editor on every change (none: no command)
    };

    const Row rows[] =
    {
        { "backlight",   *back.backlightKnob,   { 195, 33, 43, 41 },  Style::RotaryVerticalDrag, 4,  2,  112,  back.backlightLook, none },
        { "integration", *back.integrationKnob, { 105, 33, 43, 41 },  Style::RotaryVerticalDrag, 20, 10, 250,  back.timeLook,      vu::integrationIndex },
        { "reference",   *back.referenceKnob,   { 24, 34, 43, 41 },   Style::RotaryVerticalDrag, 24, 12, 250,  back.referenceLook, vu::referenceIndex },
        { "mid atten",   *back.midAttenSwitch,  { 215, 125, 70, 41 }, Style::LinearHorizontal,   2,  0,  none, back.midAttenLook,  none },
        { "hold time",   *back.holdTimeKnob,    { 64, 108, 43, 41 },  Style::RotaryVerticalDrag, 20, 10, 250,  back.timeLook,      vu::holdIndex },
        { "over ref",    *back.overRefKnob,     { 434, 33, 43, 41 },  Style::RotaryVerticalDrag, 3,  3,  120,  back.overRefLook,   none },
        { "over count",  *back.overCountKnob,   { 475, 109, 43, 41 }, Style::RotaryVerticalDrag, 9,  2,  250,  back.overCountLook, none },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& k = row.knob;

        EXPECT_EQ (k.getBounds(), row.bounds);
        EXPECT_EQ (k.getSliderStyle(), row.style);
        EXPECT_EQ (k.getMinimum(), 0.0);
        EXPECT_EQ (k.getMaximum(), row.maximum);
        EXPECT_EQ (k.getInterval(), 1.0);
        EXPECT_EQ (k.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_TRUE (k.isDoubleClickReturnEnabled());
        EXPECT_EQ (k.getDoubleClickReturnValue(), row.doubleClick);
        EXPECT_EQ (&k.getLookAndFeel(), &row.look);
        EXPECT_TRUE (k.isVisible());

        // The mid attenuation switch has no drag count, because its value follows the mouse.
        if (row.drag != none)
        {
            EXPECT_EQ (k.getMouseDragSensitivity(), row.drag);
        }

        // Any control that is a FineStepKnob must also keep 250 as its normal sensitivity,
        // whatever the row's current drag value.
        if (auto* fine = dynamic_cast<FineStepKnob*> (&k))
        {
            EXPECT_EQ (fine->normalDragSensitivity, 250);
        }

        // A change: the command (if any) first, then the change flag and one change message.
        editor.commands.clear();
        // Clears the flag and takes a count snapshot so that this row's change is measured on its
        // own.
        back.uiChanged = false;
        const int changesBefore = listener.changes;
        // Toggling between 1 and 2 makes sure the value really changes, and both lie inside every
        // row's range, since the smallest maximum is 2. The synchronous notification runs the
        // slider's listeners before the queue is drained.
        k.setValue (k.getValue() == 1.0 ? 2.0 : 1.0, juce::sendNotificationSync);
        // Commands and change messages arrive through the message queue, so nothing can be checked
        // until it is drained.
        test::deliverPostedMessages();

        // For example, the integration row must produce exactly one vu::integrationIndex command,
        // while backlight must produce none.
        EXPECT_EQ (editor.commands, row.command == none ? std::vector<int>() : std::vector<int> { row.command });
        EXPECT_TRUE (back.uiChanged);
        EXPECT_EQ (listener.changes, changesBefore + 1);
        EXPECT_FALSE (back.flipRequest);
    }

    // The type button: toggled by a click, no command, a change.
    auto& type = *back.vuTypeButton;
    EXPECT_EQ (type.getBounds(), juce::Rectangle<int> (140, 125, 65, 41));
    EXPECT_EQ (&type.getLookAndFeel(), &back.vuTypeLook);
    editor.commands.clear();
    back.uiChanged = false;
    const bool wasOn = type.getToggleState();
    // triggerClick is handled through the message queue, so the toggle and the change only take
    // effect after deliverPostedMessages.
    type.triggerClick();
    test::deliverPostedMessages();
    EXPECT_NE (type.getToggleState(), wasOn);
    EXPECT_TRUE (editor.commands.empty());
    EXPECT_TRUE (back.uiChanged);
}

TEST (VuFrontPanel, OnlyTheHelpButtonOpensTheManual)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The manual path written below goes into this test's own temporary store.
    test::ScopedStoreFolder store;
    // The fake opener creates its record file and keeps the arguments only when something is
    // opened through it.
    test::FakeOpener opener;
    const auto manual = opener.dir.getChildFile ("manual.pdf");
    // Stops the test if the manual file cannot be created, since the final check compares against
    // its full path.
    ASSERT_TRUE (manual.replaceWithText ("manual"));
    ASSERT_TRUE (platform::SettingsStore::setValue ("HKEY_CURRENT_USER\\Software\\Tarn-well\\QUILLBANK\\manualpath",
                                                    manual.getFullPathName()));
    FrontPanel front;
    ChangeCounter listener;
    front.addChangeListener (&listener);

    // Every other control reports its change and opens nothing.
    front.lrmsButton->triggerClick();
    front.holdSwitch->setValue (2.0, juce::sendNotificationSync);
    test::deliverPostedMessages();
    EXPECT_TRUE (front.uiChanged);
    EXPECT_EQ (listener.changes, 1);
    // Gives an opener started in the background time to write its record before the check that it
    // never ran.
    juce::Thread::sleep (300);
    EXPECT_FALSE (opener.record.exists());

    // The help click is the second reported change, and the opener must receive the manual's path
    // as its only argument.
    front.helpButton->triggerClick();
    test::deliverPostedMessages();
    EXPECT_EQ (opener.arguments(), juce::StringArray (manual.getFullPathName()));
    EXPECT_EQ (listener.changes, 2);
}
