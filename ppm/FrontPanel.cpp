/*
 * Builds the stereo front face: two identical needle meters placed from the header's bounds and
 * pivots, the LR/MS, hold and help controls, and two background pictures. The editor chooses which
 * picture is shown; paint only draws the current one.
 */
#include "FrontPanel.h"

#include <shared/display/EmbeddedImages.h>

FrontPanel::FrontPanel()
    : tarn::FrontPanelEvents (flipZone())
{
    setSize (540, 167);
    // Both flags start clear. The editor reads flipRequest when this panel's change message
    // arrives, and reads uiChanged on every timer tick.
    flipRequest = false;
    uiChanged = false;

    lrBackground = tarn::loadOpaqueImage ("frontBackgroundLRImage");
    msBackground = tarn::loadOpaqueImage ("frontBackgroundMSImage");
    // The LR picture is shown first; the editor's showLrmsPicture swaps in the MS picture while
    // the LR/MS button is on.
    background = lrBackground;

    // Main needles from radius 3 to 121; the hold needle is the 13-pixel tip from 108 to 121.
    meterL = std::make_unique<tarn::ppm::COldVuMeter2> (pivotL(), 3.0f, 121.0f, 108.0f, 121.0f);
    addAndMakeVisible (meterL.get());
    meterL->setBounds (meterBoundsL());

    meterR = std::make_unique<tarn::ppm::COldVuMeter2> (pivotR(), 3.0f, 121.0f, 108.0f, 121.0f);
    addAndMakeVisible (meterR.get());
    meterR->setBounds (meterBoundsR());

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
    holdSwitch.reset();
    lrmsButton.reset();
    helpButton.reset();
    manualFile.reset();
}

void FrontPanel::paint (juce::Graphics& g)
{
    tarn::drawPanelPicture (g, background, *this);
}
