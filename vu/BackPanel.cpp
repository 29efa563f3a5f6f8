/*
 * Builds the editor's back face, 540 by 167, over an embedded background picture, with eight
 * controls placed at fixed pixel bounds, each drawn with its own look. Three knobs are passed to
 * postsCommand with their parameter indices, and the toggle reports clicks to this panel. paint
 * draws the picture, then a fixed version text and three value texts in fixed rectangles.
 */
#include "BackPanel.h"
#include "VuSettings.h"

#include <shared/display/EmbeddedImages.h>

BackPanel::BackPanel()
{
    setSize (540, 167);
    background = tarn::loadEmbeddedImage ("backBackgroundImage");
    // Both flags start cleared; nothing in the constructor sets them.
    flipRequest = false;
    uiChanged = false;

    backlightKnob = std::make_unique<juce::Slider>();
    setUpSlider (*backlightKnob, juce::Slider::RotaryVerticalDrag, { 195, 33, 43, 41 }, 4, backlightLook, 2);
    // The drag distance for the knob's full range is cut to 45 percent of the default, so a
    // shorter drag covers it; overRefKnob uses 48 percent.
    backlightKnob->setMouseDragSensitivity ((int) (backlightKnob->getMouseDragSensitivity() * 0.45));

    integrationKnob = std::make_unique<mySlider>();
    setUpSlider (*integrationKnob, juce::Slider::RotaryVerticalDrag, { 105, 33, 43, 41 }, 20, timeLook, 10);
    // The sensitivity is read after setup, so it is the unscaled value for this control.
    integrationKnob->normalDragSensitivity = integrationKnob->getMouseDragSensitivity();

    referenceKnob = std::make_unique<mySlider1>();
    setUpSlider (*referenceKnob, juce::Slider::RotaryVerticalDrag, { 24, 34, 43, 41 }, 24, referenceLook, 12);
    referenceKnob->normalDragSensitivity = referenceKnob->getMouseDragSensitivity();

    vuTypeButton = std::make_unique<juce::ToggleButton>();
    vuTypeButton->setClickingTogglesState (true);
    vuTypeButton->setBounds (140, 125, 65, 41);
    // With clicking toggling the state, each click flips the button and notifies this panel as its
    // listener.
    vuTypeButton->addListener (this);
    vuTypeButton->setLookAndFeel (&vuTypeLook);
    addAndMakeVisible (vuTypeButton.get());

    midAttenSwitch = std::make_unique<juce::Slider>();
    setUpSlider (*midAttenSwitch, juce::Slider::LinearHorizontal, { 215, 125, 70, 41 }, 2, midAttenLook, 0);

    holdTimeKnob = std::make_unique<myholdSlider>();
    setUpSlider (*holdTimeKnob, juce::Slider::RotaryVerticalDrag, { 64, 108, 43, 41 }, 20, timeLook, 10);
    holdTimeKnob->normalDragSensitivity = holdTimeKnob->getMouseDragSensitivity();

    overRefKnob = std::make_unique<juce::Slider>();
    setUpSlider (*overRefKnob, juce::Slider::RotaryVerticalDrag, { 434, 33, 43, 41 }, 3, overRefLook, 3);
    overRefKnob->setMouseDragSensitivity ((int) (overRefKnob->getMouseDragSensitivity() * 0.48));

    overCountKnob = std::make_unique<juce::Slider>();
    setUpSlider (*overCountKnob, juce::Slider::RotaryVerticalDrag, { 475, 109, 43, 41 }, 9, overCountLook, 2);

    postsCommand (integrationKnob.get(), tarn::vu::integrationIndex);
    postsCommand (referenceKnob.get(), tarn::vu::referenceIndex);
    postsCommand (holdTimeKnob.get(), tarn::vu::holdIndex);
}

BackPanel::~BackPanel()
{
    // The controls go before the looks they are drawn with.
    backlightKnob.reset();
    referenceKnob.reset();
    integrationKnob.reset();
    vuTypeButton.reset();
    overCountKnob.reset();
    overRefKnob.reset();
    midAttenSwitch.reset();
    holdTimeKnob.reset();
}

void BackPanel::paint (juce::Graphics& g)
{
    // The picture goes first so the texts land on top of it.
    tarn::drawPanelPicture (g, background, *this);

    const juce::String version ("v.2.0.0");
    tarn::drawBackPanelTexts (g, { { version,         { 290, 84, 110, 14 } },
                                   { referenceText,   { 14, 73, 62, 14 } },
                                   { integrationText, { 100, 72, 52, 14 } },
                                   { holdTimeText,    { 59, 147, 52, 14 } } });
}
