/*
 * Builds the back face of the meter: the constructor loads the background picture and makes,
 * places and styles seven controls, then links the four knobs that have texts to their setting
 * numbers. The destructor frees the controls by hand, and paint draws the picture with the version
 * and the four knob texts over it.
 */
#include "BackPanel.h"
#include "PpmSettings.h"

#include <shared/display/EmbeddedImages.h>

BackPanel::BackPanel()
    : referenceKnob (std::make_unique<mySlider1> (referenceFineStep))
{
    setSize (540, 167);
    background = tarn::loadEmbeddedImage ("backBackgroundImage");
    flipRequest = false;
    uiChanged = false;
    setWantsKeyboardFocus (true);

    setUpSlider (*referenceKnob, juce::Slider::RotaryVerticalDrag, { 24, 34, 43, 41 }, 24, referenceLook, 12);
    // Records each drag knob's sensitivity as set up, before anything else changes it.
    referenceKnob->normalDragSensitivity = referenceKnob->getMouseDragSensitivity();

    integrationKnob = std::make_unique<mySlider2>();
    setUpSlider (*integrationKnob, juce::Slider::RotaryVerticalDrag, { 136, 33, 43, 41 }, 20, timeLook, 10);
    integrationKnob->normalDragSensitivity = integrationKnob->getMouseDragSensitivity();

    holdTimeKnob = std::make_unique<mySlider>();
    setUpSlider (*holdTimeKnob, juce::Slider::RotaryVerticalDrag, { 80, 109, 43, 41 }, 20, timeLook, 10);
    holdTimeKnob->normalDragSensitivity = holdTimeKnob->getMouseDragSensitivity();

    returnKnob = std::make_unique<mySlider>();
    setUpSlider (*returnKnob, juce::Slider::RotaryVerticalDrag, { 192, 109, 43, 41 }, 20, timeLook, 10);
    returnKnob->normalDragSensitivity = returnKnob->getMouseDragSensitivity();

    overRefKnob = std::make_unique<juce::Slider>();
    setUpSlider (*overRefKnob, juce::Slider::RotaryVerticalDrag, { 418, 33, 43, 41 }, 3, overRefLook, 3);
    // Truncated to int: JUCE's default of 250 becomes 120, so the over-reference knob turns about
    // twice as fast per pixel dragged.
    overRefKnob->setMouseDragSensitivity ((int) (overRefKnob->getMouseDragSensitivity() * 0.48));

    overCountKnob = std::make_unique<juce::Slider>();
    setUpSlider (*overCountKnob, juce::Slider::RotaryVerticalDrag, { 475, 109, 43, 41 }, 9, overCountLook, 2);

    midAttenSwitch = std::make_unique<juce::Slider>();
    setUpSlider (*midAttenSwitch, juce::Slider::LinearHorizontal, { 200, 34, 70, 67 }, 2, midAttenLook, 0);

    // Only the four knobs with texts are linked to setting numbers; the over and mid controls are
    // not.
    postsCommand (referenceKnob.get(), tarn::ppm::referenceIndex);
    postsCommand (returnKnob.get(), tarn::ppm::returnIndex);
    postsCommand (holdTimeKnob.get(), tarn::ppm::holdIndex);
    postsCommand (integrationKnob.get(), tarn::ppm::integrationIndex);
}

// Members are destroyed in reverse order of declaration, and the looks are declared after the
// controls, so without these resets the looks would go first.
BackPanel::~BackPanel()
{
    // The controls go before the looks they are drawn with.
    holdTimeKnob.reset();
    referenceKnob.reset();
    integrationKnob.reset();
    returnKnob.reset();
    overCountKnob.reset();
    overRefKnob.reset();
    midAttenSwitch.reset();
}

void BackPanel::paint (juce::Graphics& g)
{
    // The picture goes first so that the texts are drawn over it.
    tarn::drawPanelPicture (g, background, *this);

    const juce::String version ("v.2.0.0");
    tarn::drawBackPanelTexts (g, { { version,         { 280, 84, 110, 14 } },
                                   { referenceText,   { 14, 73, 62, 14 } },
                                   { integrationText, { 132, 72, 52, 14 } },
                                   { returnText,      { 187, 147, 52, 14 } },
                                   { holdTimeText,    { 75, 147, 52, 14 } } });
}
