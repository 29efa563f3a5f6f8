#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <initializer_list>
#include <optional>
#include <shared/measurement/HoldMode.h>

// What every editor does between its processor and its needle meters on a display tick, and how it
// turns its faces. The arithmetic keeps each meter's own precision: the VU meters interpolate in
// single precision; the PPMs hold their needles in double and interpolate in a mixed precision.
// Each editor is then its layout and the order in which it calls these.

namespace tarn::display
{

//==============================================================================
/** The fraction of the last block's duration that has passed since the block started, at time
    t (seconds, the clock of blockTime): 0 while the clock stands before the block, unbounded after
    it, and 0 while the block has no duration (before the first block, after an empty one), when the
    division would give no finite number. Divided in double, handed on in single precision. */
float blockFraction (double t, double blockTime, double blockSeconds) noexcept;

/** blockFraction() at the present time of the framework's millisecond counter. */
float blockFractionNow (double blockTime, double blockSeconds) noexcept;

//==============================================================================
/** The shown value of a VU needle or hold: the current value when it rose above the value at the
    start of the last block, else the line through the two at the given fraction of the block,
    (1 - f) x previous + f x current, all in single precision. A falling value keeps gliding past
    the current one while no new block comes. */
inline float shownValueSingle (float previous, float current, float fraction) noexcept
{
    if (current > previous)
        return current;

    return (1.0f - fraction) * previous + fraction * current;
}

/** The shown value of a PPM needle or hold, whose current value is held in double: the current
    value (narrowed) when it rose, else float ((1 - f) x previous + f x current) with the first
    product in single precision and the second product and the sum in double. */
inline float shownValueMixed (float previous, double current, float fraction) noexcept
{
    if (current > (double) previous)
        return (float) current;

    const float older = (1.0f - fraction) * previous;
    return (float) ((double) older + (double) fraction * current);
}

float shownValueSingle (float, double, float) = delete;     // a double value takes the mixed rule

//==============================================================================
/** The Infinity hold of one shown hold value: a shown hold above the latch (compared in double)
    raises the latch; otherwise the latch is shown. Nothing else is checked here. */
template <typename Latch>
void latchInfinityHold (float& holdShown, Latch& latch) noexcept
{
    const double latched = latch;

    if ((double) holdShown > latched)
        latch = (double) holdShown;
    else
        holdShown = (float) latched;
}

/** After a restart of a hold (a click on a meter) the hold's glide starts at the restarted value,
    not at the value the hold had when the last block began: gliding down from that older value,
    the peak the restart is meant to clear, would raise the Infinity latch straight back towards
    it. The next block starts its glide from the restarted value anyway. */
template <typename Value>
void glideFromRestart (float& holdPrevious, Value restartedHold) noexcept
{
    holdPrevious = (float) restartedHold;
}

//==============================================================================
/** The lamp values the editors hand to their meters. */
namespace lamp
{
    constexpr float off = -1.0f, latched = 0.0f, over = 1.0f;
}

/** One over lamp on one display tick: when the over count has reached the over sample count the
    count is taken (reset to 0), the lamp latches and shows 'over'. Otherwise a latch is released
    when the meter showed the lamp off on the last tick (a click turned it off there), and the lamp
    shows 'latched' or 'off'. */
inline float takeOverLamp (double& overCount, double overSamples, bool& isLatched, bool meterShowedOff) noexcept
{
    if (overCount >= overSamples)
    {
        overCount = 0;
        isLatched = true;
        return lamp::over;
    }

    if (meterShowedOff)
        isLatched = false;

    return isLatched ? lamp::latched : lamp::off;
}

/** A click on a meter shows a latched lamp off for this tick (the next tick then releases the
    latch); a lamp that takes an over in this tick stays bright. */
inline float clickedLamp (float lampValue) noexcept
{
    return lampValue == lamp::latched ? lamp::off : lampValue;
}

/** Takes a click flag of every meter: clears them all, true when any was set. */
inline bool takeClick (std::initializer_list<bool*> flags) noexcept
{
    bool any = false;

    for (auto* flag : flags)
    {
        any = any || *flag;
        *flag = false;
    }

    return any;
}

//==============================================================================
/** What every editor's display tick takes from its processor, under the processor's callback lock
    and only when the lock is free (the audio thread is never kept waiting): first the work that
    waited for the lock (pending), then the block fraction now, then a click on a meter's hold
    (restartFromClick with that fraction, when one of the holdClicks flags was set), then the
    snapshot with the needles and holds as shown. Nothing when processing holds the lock; the
    editor lights its lamps, draws and refreshes its controls after the lock is left.
*/
template <typename Processor, typename Pending, typename RestartFromClick>
auto readTick (Processor& p, std::initializer_list<bool*> holdClicks, Pending&& pending,
               RestartFromClick&& restartFromClick) -> std::optional<decltype (p.readDisplayState (0.0f))>
{
    const juce::ScopedTryLock sl (p.getCallbackLock());

    if (! sl.isLocked())
        return std::nullopt;

    pending();
    const float f = blockFractionNow (p.getBlockTime(), p.getBlockSeconds());

    if (takeClick (holdClicks))
        restartFromClick (f);

    return p.readDisplayState (f);
}

//==============================================================================
// The hold-mode rule belongs to the measurement side (HoldMode.h); the display uses it as it is.
using tarn::HoldSum;
using tarn::holdModeOf;

/** Whether the LR/MS button shows MS for an LR/MS parameter value: int (v + 0.5) != 0 with the
    sum in single precision; for a value no int can hold (NaN, infinities, beyond the int range)
    what the meter measures, MS above 0.5. */
bool showsMidSide (float lrmsParameter) noexcept;

//==============================================================================
/** Brings a knob whose value the back face shows as text in line with its setting, only when the
    setting's text differs from the text shown: the knob takes 'value' on its fine grid, then its
    whole steps (snapping without notification, and leaving it on whole steps even while Shift is
    held); the text is renewed and its box on the panel repainted. */
void refreshTextKnob (juce::Slider& knob, double maximum, double fineStep, float value,
                      juce::String& shownText, const juce::String& settingText,
                      juce::Component& panel, juce::Rectangle<int> textArea);

//==============================================================================
/** Turns an editor to its back face: the front panel goes behind and hides, the back panel comes
    forward and shows, and the editor repaints. */
void turnToBackFace (juce::Component& editor, juce::Component& front, juce::Component& back);

/** Turns an editor to its front face: the front panel shows and repaints, the back panel hides,
    the front panel comes forward, the back one goes behind, and the editor repaints. Whatever an
    editor does on leaving the back face (saving or reading the settings) comes before this. */
void turnToFrontFace (juce::Component& editor, juce::Component& front, juce::Component& back);

/** Turns the faces as a click on a panel asked: the front face's request turns to the back face;
    the back face's first runs leavingBack (where an editor saves or reads the settings), then
    turns to the front face. Each request is cleared as it is taken. */
template <typename Front, typename Back, typename LeavingBack>
void turnRequestedFace (juce::Component& editor, Front& front, Back& back, LeavingBack&& leavingBack)
{
    if (front.flipRequest)
    {
        front.flipRequest = false;
        turnToBackFace (editor, front, back);
    }

    if (back.flipRequest)
    {
        leavingBack();
        back.flipRequest = false;
        turnToFrontFace (editor, front, back);
    }
}

} // namespace tarn::display
