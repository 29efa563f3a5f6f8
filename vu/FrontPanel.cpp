/*
 * Builds the front face by loading the LR and MS pictures and the backlit dial strip, then placing
 * the two needle meters and the three switches. It paints whichever picture the editor last put
 * into background.
 */
#include "FrontPanel.h"

#include <shared/display/EmbeddedImages.h>

FrontPanel::FrontPanel()
    : tarn::FrontPanelEvents (flipZone())
{
    setSize (540, 167);
    // Starts on frame 2 of the dial strip; the editor's refreshControls compares this index with
    // the stored backlight frame and recomposes the picture when they differ.
    backlightIndex = 2;
    flipRequest = false;
    uiChanged = false;

    lrBackground = tarn::loadOpaqueImage ("frontBackgroundLRImage");
    msBackground = tarn::loadOpaqueImage ("frontBackgroundMSImage");
    // Starts as the LR picture; the editor's composeFrontPicture later switches it to MS and draws
    // the dial frames into it.
    background = lrBackground;
    dialStrip = tarn::loadEmbeddedImage ("backlightDialImage");

    // Both meters get the same pivot and dimensions, so they differ only in where they are placed.
    const juce::Point<float> pivot (128.0f, 155.0f);

    meterL = std::make_unique<COldVuMeter2> (pivot, 3.0f, 134.0f, 121.0f, 134.0f);
    addAndMakeVisible (meterL.get());
    meterL->setBounds (12, 16, 250, 116);

    meterR = std::make_unique<COldVuMeter2> (pivot, 3.0f, 134.0f, 121.0f, 134.0f);
    addAndMakeVisible (meterR.get());
    meterR->setBounds (277, 16, 250, 116);

    lrmsButton = std::make_unique<juce::ToggleButton>();
    setUpLrmsButton (*lrmsButton, { 8, 142, 87, 24 }, lrmsLook);

    holdSwitch = std::make_unique<juce::Slider>();
    setUpHoldSwitch (*holdSwitch, { 433, 142, 87, 24 }, holdLook);

    helpButton = std::make_unique<juce::ToggleButton>();
    setUpHelpButton (*helpButton, { 528, 0, 16, 14 }, helpLook);
}

FrontPanel::~FrontPanel()
{
    // The controls go before the looks they are drawn with.
    meterL.reset();
    meterR.reset();
    lrmsButton.reset();
    holdSwitch.reset();
    helpButton.reset();
    manualFile.reset();
}

void FrontPanel::paint (juce::Graphics& g)
{
    tarn::drawPanelPicture (g, background, *this);
}
