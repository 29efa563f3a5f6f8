#pragma once

namespace tarn::knobScale
{

//==============================================================================
/** The raw setting (0 .. 1) of a back-panel knob's position: the position times the knob's
    single-precision step factor widened to double, the product narrowed. The same for the VU and
    the PPM back panels. */
inline float rawOf (double position, float factor) noexcept    { return (float) (position * (double) factor); }

/** Over reference knob, 0 .. 3 (four steps). */
inline float overReference (double position) noexcept          { return rawOf (position, 0.333f); }

/** Over count knob, 0 .. 9 (ten counts). */
inline float overCount (double position) noexcept              { return rawOf (position, 0.111f); }

/** Time knobs (integration, hold, return), 0 .. 20. */
inline float time (double position) noexcept                   { return rawOf (position, 0.05f); }

/** Reference level knob, 0 .. 24 dB. */
inline float reference (double position) noexcept              { return rawOf (position, 0.041666f); }

} // namespace tarn::knobScale
