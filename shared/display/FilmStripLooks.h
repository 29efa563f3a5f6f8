#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The looks of the editors' controls. Each look draws one kind of control from a film strip: a
// picture compiled into the library that holds every position of the control as frames of equal
// size stacked vertically (frame 0 at the top). A look replaces exactly one drawing operation of
// the framework's look-and-feel and leaves everything else to it; the frame is chosen afresh on
// every draw from the control's value or state.
//
// Each look's frameFor() gives the frame that a value or state selects, or tarn::noFrame where the
// control draws nothing at all.

namespace tarn
{
    /** What a look's frame rule gives where the control draws nothing. */
    constexpr int noFrame = -1;

    /** Sets the opacity to 1, then draws frame 'frame' (frameWidth x frameHeight, at row
        frame * frameHeight of the strip) into 'destination', without filling the alpha channel.
        noFrame draws nothing. The framework clips the source rectangle to the strip and scales it
        to the destination. */
    void drawFilmStripFrame (juce::Graphics&, const juce::Image& strip, juce::Rectangle<int> destination,
                             int frame, int frameWidth, int frameHeight);

    /** The thumb radius of the framework's classic look, min (7, height / 2, width / 2) + 2: it
        decides where a horizontal slider's track starts (x = the radius) and how the mouse maps to
        its value. The switches drawn as linear sliders keep this geometry. */
    int classicSliderThumbRadius (const juce::Slider&) noexcept;
}

//==============================================================================
/** The help button: helpButtonImage (two 11 x 11 frames), frame 1 while the mouse is over the
    button (or presses it), else frame 0, drawn at the button's top left corner. The toggle state
    is ignored. */
class ButtonHelpLook  : public juce::LookAndFeel_V4,
                        public juce::DeletedAtShutdown
{
public:
    ButtonHelpLook();
    ~ButtonHelpLook() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static int frameFor (bool isMouseOver) noexcept         { return isMouseOver ? 1 : 0; }

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonHelpLook)
};

//==============================================================================
/** The LR/MS button: lrmsButtonImage (two 87 x 24 frames), frame 1 when on, 0 when off, always
    drawn 87 x 24 at the button's origin. */
class ButtonLook1  : public juce::LookAndFeel_V4,
                     public juce::DeletedAtShutdown
{
public:
    ButtonLook1();
    ~ButtonLook1() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static int frameFor (bool toggleState) noexcept         { return toggleState ? 1 : 0; }

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLook1)
};

//==============================================================================
/** The VU type button: vuTypeButtonImage (two 65 x 41 frames), frame 1 when on, 0 when off,
    scaled to the button's bounds. */
class ButtonLook  : public juce::LookAndFeel_V4,
                    public juce::DeletedAtShutdown
{
public:
    ButtonLook();
    ~ButtonLook() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static int frameFor (bool toggleState) noexcept         { return toggleState ? 1 : 0; }

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLook)
};

//==============================================================================
/** The three-position hold switch, a horizontal slider 0 to 2: holdSwitchImage (three frames of
    24 rows). The frame order is Off, On, Infinity: value 0 gives frame 0, 2 gives frame 1, any
    other value frame 2. The frame (87 x 24 source, of which the strip has 86 columns) is drawn
    unscaled at the track's top left corner, which is 9 pixels right of the slider's left edge for
    the 87 x 24 switches; the part beyond the slider's right edge is cut off. */
class SliderHoldLook  : public juce::LookAndFeel_V4,
                        public juce::DeletedAtShutdown
{
public:
    SliderHoldLook();
    ~SliderHoldLook() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** The classic geometry (9 for an 87 x 24 slider) rather than this base's wider thumb. */
    int getSliderThumbRadius (juce::Slider& s) override     { return tarn::classicSliderThumbRadius (s); }

    static int frameFor (double value) noexcept;

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderHoldLook)
};

//==============================================================================
/** The three-position mid-attenuation switch, a horizontal slider 0 to 2: midAttenSwitchImage,
    three frames 70 pixels wide: value 0 gives frame 0, 2 gives frame 2, any other value frame 1,
    drawn unscaled at the slider's origin whatever track rectangle the slider hands in.

    The VU meter's strip has 41-pixel frames (the default); the PPM's has 67-pixel frames, for
    which its panel passes 67. */
class SliderMidAttenLook  : public juce::LookAndFeel_V4,
                            public juce::DeletedAtShutdown
{
public:
    explicit SliderMidAttenLook (int frameHeightInPixels = 41);
    ~SliderMidAttenLook() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** The classic geometry, so that the mouse maps to the value as on the classic slider. */
    int getSliderThumbRadius (juce::Slider& s) override     { return tarn::classicSliderThumbRadius (s); }

    static int frameFor (double value) noexcept;

    juce::Image filmStrip;
    const int frameHeight;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderMidAttenLook)
};

//==============================================================================
/** The dial backlight knob, 0 to 4 in whole steps: knobImage frames 15, 20, 25, 30, 35 for the
    values 0 to 4 exactly; any other value draws nothing. */
class Slider1Look  : public juce::LookAndFeel_V4,
                     public juce::DeletedAtShutdown
{
public:
    Slider1Look();
    ~Slider1Look() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    static int frameFor (double value) noexcept;

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider1Look)
};

//==============================================================================
/** The reference knob, 0 to 24: knobImage frame floor (value x 2.09), with 2.09 the single-precision
    constant widened to double (2.0899999141693115). */
class SliderRefLook  : public juce::LookAndFeel_V4,
                       public juce::DeletedAtShutdown
{
public:
    SliderRefLook();
    ~SliderRefLook() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    static int frameFor (double value) noexcept;

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderRefLook)
};

//==============================================================================
/** The knobs from 0 to their maximum (the time knobs, 0 to 20): knobImage frame
    floor (value x 50 / maximum), in double precision. */
class SliderUniLook  : public juce::LookAndFeel_V4,
                       public juce::DeletedAtShutdown
{
public:
    SliderUniLook();
    ~SliderUniLook() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    static int frameFor (double value, double maximum) noexcept;

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderUniLook)
};

//==============================================================================
/** The over-reference knob (0 to 3), from the slider position p (0 to 1): knobImage frame 44 at
    p exactly 1, else 32 from 0.6, else 19 from 0.3, else 6 at p exactly 0; any other p draws
    nothing. The thresholds are double-precision. */
class SliderRefLedLook  : public juce::LookAndFeel_V4,
                          public juce::DeletedAtShutdown
{
public:
    SliderRefLedLook();
    ~SliderRefLedLook() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    static int frameFor (float sliderPos) noexcept;

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderRefLedLook)
};

//==============================================================================
/** The over-count knob (0 to 9), from the slider position p (0 to 1): knobImage frame 2 at p
    exactly 0, 48 at exactly 1, else the first of p >= 0.8: 42, 0.7: 37, 0.6: 33, 0.5: 28,
    0.4: 23, 0.3: 18, 0.2: 12, 0.1: 8; below 0.1 nothing. The thresholds are single-precision. */
class SliderOverLedLook  : public juce::LookAndFeel_V4,
                           public juce::DeletedAtShutdown
{
public:
    SliderOverLedLook();
    ~SliderOverLedLook() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    static int frameFor (float sliderPos) noexcept;

    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderOverLedLook)
};
