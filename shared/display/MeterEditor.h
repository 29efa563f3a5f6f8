#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarn
{

//==============================================================================
/** What the four meters' editors have in common towards the host's window: the editor stays
    where the host puts it. Each plug-in's editor derives from this instead of the framework's
    editor class directly.

    On X11 the framework sends a new window's bounds to the server once more with the window's
    first paint (it creates the window's image then, which can change where the server reports
    the window). It paints early on purpose, but the VST wrapper adds the editor's window to the
    host's window while it is still hidden, so that early paint has nothing to draw and the
    resend waits for the first paint after the window shows. A host moves the window as soon as
    its open call returns (JUCE's own host puts it below its title bar), and a first paint that
    comes after that move but before the framework has read it sends the old position (0, 0):
    the editor jumps over the host's title bar. So the editor paints once as soon as its window
    shows, still inside the host's open call, where the window stands where it was created.
*/
class MeterEditor  : public juce::AudioProcessorEditor
{
public:
    explicit MeterEditor (juce::AudioProcessor& p)     : AudioProcessorEditor (p) {}

    void parentHierarchyChanged() override;

protected:
    /** Adds one face (a panel) of the editor: opaque, at the editor's top left corner at the size
        it gave itself, shown or hidden, its change messages going to the listener. A face added
        later lies in front of the ones before it. */
    template <typename Face>
    void addFace (Face& face, bool shown, juce::ChangeListener& listener)
    {
        addAndMakeVisible (face);
        face.setOpaque (true);
        face.setTopLeftPosition (0, 0);
        face.setVisible (shown);
        face.addChangeListener (&listener);
    }

private:
    juce::uint32 paintedPeer = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterEditor)
};

} // namespace tarn
