#pragma once

// The colour mixer: an element of the program's own, a bin of videoconvert, videobalance and
// gamma, that takes the overlay mixer's colour controls in their DirectDraw units (properties
// "brightness", "contrast", "hue", "saturation", "gamma", and GstColorBalance channels of the
// same names in capitals, with the same ranges). At its defaults, 750, 10000, 0, 10000 and 1,
// the picture passes unchanged and unconverted.

#include "engine/QmFilterGraph.h"

#include <memory>

inline constexpr char ColorMixerFactoryName[] = "qmcolormixer";

// Registers the element with GStreamer; InitMediaFramework calls it.
bool RegisterColorMixer();
// The mixer's type: what GetMixerPinConfig looks for in a graph.
TQmIID ColorMixerIID();
// The colour controls of a mixer element.
std::shared_ptr<IMixerPinConfig2> MixerPinConfigOf(const TQmFilter& mixer);

// The DirectDraw units on the scales of videobalance (brightness -1..1, contrast 0..2, hue
// -1..1, saturation 0..2) and gamma (0.01..10). Brightness maps 0..750 onto -1..0 and
// 750..10000 onto 0..1; gamma maps 1..500 onto 1..10. Values outside the ranges are clamped.
struct TQmColorLevels {
    double Brightness;
    double Contrast;
    double Hue;
    double Saturation;
    double Gamma;
};
TQmColorLevels ColorLevelsOf(int brightness, int contrast, int hue, int saturation, int gamma);
