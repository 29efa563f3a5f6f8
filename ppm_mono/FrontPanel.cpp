/*
 * Builds the mono front face: one needle meter with the same pivot and radii as the stereo left
 * meter, the hold and help controls, and one background picture that paint draws.
 */
#include "FrontPanel.h"

#include <shared/display/EmbeddedImages.h>

FrontPanel::FrontPanel()
    : tarn::FrontPanelEvents (flipZone())
{
    setSize (274, 167);
    flipRequest = false;
    uiChanged = false;

    background = tarn::loadOpaqueImage ("frontBackgroundImage");

    // The main needle runs from radius 3 to 121 about the pivot; the hold needle is the tip from
    // 108 to 121.
    meter = std::make_unique<tarn::ppm::COldVuMeter2> (juce::Point<float> (126.0f, 149.8f), 3.0f, 121.0f, 108.0f, 121.0f);
    addAndMakeVisible (meter.get());
    meter->setBounds (12, 16, 250, 115);

    holdSwitch = std::make_unique<juce::Slider>();
    setUpHoldSwitch (*holdSwitch, { 167, 142, 87, 24 }, holdLook);

    helpButton = std::make_unique<juce::ToggleButton>();
    setUpHelpButton (*helpButton, { 262, 0, 16, 14 }, helpLook);
}

FrontPanel::~FrontPanel()
{
    // The controls go before the looks they are drawn with.
    meter.reset();
    holdSwitch.reset();
    helpButton.reset();
    manualFile.reset();
}

void FrontPanel::paint (juce::Graphics& g)
{
    tarn::drawPanelPicture (g, background, *this);
}
