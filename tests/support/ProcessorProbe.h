/*
 * Gives a test references to a processor's private meter fields. ProcessorProbe is the processor's
 * friend, so its nested view templates can name those fields. Each view is an aggregate whose
 * members are references bound in their default initializers, so reading or writing through a view
 * reads or writes the processor itself. of() chooses the view by the processor's base class and
 * builds it as { { p } }: the inner braces set Core's p first, and the derived members then bind
 * through this->p. A view holds only references, so it must not outlive the processor.
 */
#pragma once

// The tests' and benchmarks' view of a processor's private state: probe (p) returns references to
// its meter fields, so a test can set up a needle, a hold or a latch and look at what an operation
// left, exactly as the audio thread and the editor's tick see them. Production code reaches the
// state only through the snapshot and the named operations; each processor names ProcessorProbe
// its friend for this header alone.
//
// Include the processor's header first; probe() picks the view that fits it.

#include <type_traits>
#include <utility>

// std::is_base_of_v only needs the probed type to be complete. A processor whose header was never
// included is therefore just a base that never matches.
class TarnKestraAudioProcessor;
class TarnOrvelAudioProcessor;
class TarnKestraMAudioProcessor;
class TarnOrvelMAudioProcessor;

namespace tarn::test
{

struct ProcessorProbe
{
    /** What every meter's core holds: the input high-passes and the block stamp. */
    template <class P>
    struct Core
    {
        // p must stay the first member. Members are initialised in declaration order, and every
        // initializer below reads p.
        P& p;
        // decltype with the extra parentheses names an lvalue, so the type is a reference to the
        // member. When the member is a pointer or smart pointer, this is a reference to that
        // pointer, which is why the references dereference highPassL.
        decltype ((std::declval<P&> ().highPassL)) highPassL = p.highPassL;
        decltype ((std::declval<P&> ().highPassR)) highPassR = p.highPassR;
        decltype ((std::declval<P&> ().blockTime)) blockTime = p.blockTime;
        decltype ((std::declval<P&> ().blockSeconds)) blockSeconds = p.blockSeconds;
    };

    /** The stereo VU meter. */
    template <class P>
    struct StereoVu : Core<P>
    {
        // this->p is already bound here, because the Core base is built before any of StereoVu's
        // own members.
        decltype ((std::declval<P&> ().rateForHold)) rateForHold = this->p.rateForHold;
        decltype ((std::declval<P&> ().needleL)) needleL = this->p.needleL;
        decltype ((std::declval<P&> ().needleR)) needleR = this->p.needleR;
        decltype ((std::declval<P&> ().needleLPrev)) needleLPrev = this->p.needleLPrev;
        decltype ((std::declval<P&> ().needleRPrev)) needleRPrev = this->p.needleRPrev;
        decltype ((std::declval<P&> ().needleLShown)) needleLShown = this->p.needleLShown;
        decltype ((std::declval<P&> ().needleRShown)) needleRShown = this->p.needleRShown;
        decltype ((std::declval<P&> ().holdL)) holdL = this->p.holdL;
        decltype ((std::declval<P&> ().holdR)) holdR = this->p.holdR;
        decltype ((std::declval<P&> ().holdCountL)) holdCountL = this->p.holdCountL;
        decltype ((std::declval<P&> ().holdCountR)) holdCountR = this->p.holdCountR;
        decltype ((std::declval<P&> ().holdLPrev)) holdLPrev = this->p.holdLPrev;
        decltype ((std::declval<P&> ().holdRPrev)) holdRPrev = this->p.holdRPrev;
        decltype ((std::declval<P&> ().holdLShown)) holdLShown = this->p.holdLShown;
        decltype ((std::declval<P&> ().holdRShown)) holdRShown = this->p.holdRShown;
        decltype ((std::declval<P&> ().latchL)) latchL = this->p.latchL;
        decltype ((std::declval<P&> ().latchR)) latchR = this->p.latchR;
        decltype ((std::declval<P&> ().holdParam)) holdParam = this->p.holdParam;
        decltype ((std::declval<P&> ().holdMode)) holdMode = this->p.holdMode;
        decltype ((std::declval<P&> ().overCountL)) overCountL = this->p.overCountL;
        decltype ((std::declval<P&> ().overCountR)) overCountR = this->p.overCountR;
        decltype ((std::declval<P&> ().ballisticsL)) ballisticsL = this->p.ballisticsL;
        decltype ((std::declval<P&> ().ballisticsR)) ballisticsR = this->p.ballisticsR;
        // Only the stereo views have lrmsParam. MeterRig's HasLrms detects it and gives 0 for the
        // mono meters.
        decltype ((std::declval<P&> ().lrmsParam)) lrmsParam = this->p.lrmsParam;
        decltype ((std::declval<P&> ().holdSamples)) holdSamples = this->p.holdSamples;
    };

    /** The stereo PPM. */
    template <class P>
    struct StereoPpm : Core<P>
    {
        // lrmsStep exists only in the stereo PPM's view.
        decltype ((std::declval<P&> ().lrmsParam)) lrmsParam = this->p.lrmsParam;
        decltype ((std::declval<P&> ().lrmsStep)) lrmsStep = this->p.lrmsStep;
        decltype ((std::declval<P&> ().holdParam)) holdParam = this->p.holdParam;
        decltype ((std::declval<P&> ().holdMode)) holdMode = this->p.holdMode;
        decltype ((std::declval<P&> ().needleL)) needleL = this->p.needleL;
        decltype ((std::declval<P&> ().needleR)) needleR = this->p.needleR;
        decltype ((std::declval<P&> ().holdL)) holdL = this->p.holdL;
        decltype ((std::declval<P&> ().holdR)) holdR = this->p.holdR;
        decltype ((std::declval<P&> ().holdCountL)) holdCountL = this->p.holdCountL;
        decltype ((std::declval<P&> ().holdCountR)) holdCountR = this->p.holdCountR;
        decltype ((std::declval<P&> ().overCountL)) overCountL = this->p.overCountL;
        decltype ((std::declval<P&> ().overCountR)) overCountR = this->p.overCountR;
        decltype ((std::declval<P&> ().latchL)) latchL = this->p.latchL;
        decltype ((std::declval<P&> ().latchR)) latchR = this->p.latchR;
        decltype ((std::declval<P&> ().needleLPrev)) needleLPrev = this->p.needleLPrev;
        decltype ((std::declval<P&> ().needleRPrev)) needleRPrev = this->p.needleRPrev;
        decltype ((std::declval<P&> ().holdLPrev)) holdLPrev = this->p.holdLPrev;
        decltype ((std::declval<P&> ().holdRPrev)) holdRPrev = this->p.holdRPrev;
        decltype ((std::declval<P&> ().needleLShown)) needleLShown = this->p.needleLShown;
        decltype ((std::declval<P&> ().needleRShown)) needleRShown = this->p.needleRShown;
        decltype ((std::declval<P&> ().holdLShown)) holdLShown = this->p.holdLShown;
        decltype ((std::declval<P&> ().holdRShown)) holdRShown = this->p.holdRShown;
    };

    /** The mono VU meter. */
    template <class P>
    struct MonoVu : Core<P>
    {
        // The mono views have no right-channel fields, so code that names needleR on a mono probe
        // does not compile. That is why the editor tests guard such lines with if constexpr
        // (stereo).
        decltype ((std::declval<P&> ().rateForHold)) rateForHold = this->p.rateForHold;
        decltype ((std::declval<P&> ().needleL)) needleL = this->p.needleL;
        decltype ((std::declval<P&> ().needleLPrev)) needleLPrev = this->p.needleLPrev;
        decltype ((std::declval<P&> ().needleLShown)) needleLShown = this->p.needleLShown;
        decltype ((std::declval<P&> ().holdL)) holdL = this->p.holdL;
        decltype ((std::declval<P&> ().holdCountL)) holdCountL = this->p.holdCountL;
        decltype ((std::declval<P&> ().holdLPrev)) holdLPrev = this->p.holdLPrev;
        decltype ((std::declval<P&> ().holdLShown)) holdLShown = this->p.holdLShown;
        decltype ((std::declval<P&> ().latchL)) latchL = this->p.latchL;
        decltype ((std::declval<P&> ().holdParam)) holdParam = this->p.holdParam;
        decltype ((std::declval<P&> ().holdMode)) holdMode = this->p.holdMode;
        decltype ((std::declval<P&> ().overCountL)) overCountL = this->p.overCountL;
        decltype ((std::declval<P&> ().ballisticsL)) ballisticsL = this->p.ballisticsL;
        decltype ((std::declval<P&> ().holdSamples)) holdSamples = this->p.holdSamples;
    };

    /** The mono PPM. */
    template <class P>
    struct MonoPpm : Core<P>
    {
        // Unlike the VU views, the mono PPM's view has no ballistics filter, rateForHold or
        // holdSamples.
        decltype ((std::declval<P&> ().holdParam)) holdParam = this->p.holdParam;
        decltype ((std::declval<P&> ().holdMode)) holdMode = this->p.holdMode;
        decltype ((std::declval<P&> ().needleL)) needleL = this->p.needleL;
        decltype ((std::declval<P&> ().holdL)) holdL = this->p.holdL;
        decltype ((std::declval<P&> ().holdCountL)) holdCountL = this->p.holdCountL;
        decltype ((std::declval<P&> ().overCountL)) overCountL = this->p.overCountL;
        decltype ((std::declval<P&> ().latchL)) latchL = this->p.latchL;
        decltype ((std::declval<P&> ().needleLPrev)) needleLPrev = this->p.needleLPrev;
        decltype ((std::declval<P&> ().holdLPrev)) holdLPrev = this->p.holdLPrev;
        decltype ((std::declval<P&> ().needleLShown)) needleLShown = this->p.needleLShown;
        decltype ((std::declval<P&> ().holdLShown)) holdLShown = this->p.holdLShown;
    };

    // The checks run in order and the first base that matches wins. Any other type falls through
    // to MonoPpm and fails to compile only where a member it names is missing. The view comes back
    // by value, but copying it copies references and binds the same fields.
    template <class P>
    static auto of (P& p)
    {
        // is_base_of_v is also true for the class itself, so both the processor and a test
        // subclass of it get the stereo VU view.
        if constexpr (std::is_base_of_v<TarnKestraAudioProcessor, P>)        return StereoVu<P> { { p } };
        else if constexpr (std::is_base_of_v<TarnOrvelAudioProcessor, P>)    return StereoPpm<P> { { p } };
        else if constexpr (std::is_base_of_v<TarnKestraMAudioProcessor, P>)  return MonoVu<P> { { p } };
        else                                                              return MonoPpm<P> { { p } };
    }
};

/** References to the processor's private meter fields, for a test or a benchmark. */
template <class P>
auto probe (P& p)      { return ProcessorProbe::of (p); }

} // namespace tarn::test
