#pragma once

#include <cstdint>
#include <optional>

struct _GstElement;

// Keeps an audio sink's samples in step with the pipeline's clock when the sound device's clock
// drifts from it, like GStreamer's "skew" slaving, but leaves out readings of the device clock
// that no drift explains. Just after a corked PulseAudio stream starts again (every seek), its
// clock can read hours ahead once and then keeps that reading as a floor; the skew method moves
// the samples that far ahead and the sink waits for room in its ring buffer for ever. The same
// reading taken as the device's time when the sink starts playing again (after the next seek)
// would place its samples that far ahead too: such a calibration is replaced by the device time
// the believable readings lead to.
class TQmAudioSlaving {
public:
    // The correction the sink is to make, in nanoseconds (positive: the device runs ahead),
    // given both clocks' times since the sink last calibrated them; 0 while none is due.
    std::int64_t Observe(std::uint64_t pipelineTime, std::uint64_t deviceTime);
    // The sink resynchronised its samples (it flushed, or its caps or alignment changed).
    void Reset() { FAverage.reset(); }
    // The sink starts playing and calibrates the device's time to the pipeline's (both in ns,
    // as the clocks read): the device time to calibrate with. That is deviceTime, unless the
    // device's clock is more than a second further ahead than it can have run since the last
    // reading believed; then the device time that reading leads to, the device having stopped
    // since.
    std::uint64_t Calibrate(std::uint64_t pipelineTime, std::uint64_t deviceTime);

private:
    struct TTimes {
        std::uint64_t Pipeline = 0;
        std::uint64_t Device = 0;
    };

    std::optional<std::int64_t> FAverage;
    std::optional<TTimes> FCalibration; // as the clocks read
    // Both clocks at the last reading, the device's as the believable readings lead to.
    std::optional<TTimes> FLast;
};

// Puts element, when it is an audio sink, and every audio sink inside it under a
// TQmAudioSlaving of its own.
void KeepAudioSinksInStep(_GstElement* element);
