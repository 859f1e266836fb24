#pragma once

#include <cstdint>
#include <optional>

struct _GstElement;

// Keeps an audio sink's samples in step with the pipeline's clock when the sound device's clock
// drifts from it, like GStreamer's "skew" slaving, but leaves out readings of the device clock
// that no drift explains. Just after a corked PulseAudio stream starts again (every seek), its
// clock can read hours ahead once and then keeps that reading as a floor; the skew method moves
// the samples that far ahead and the sink waits for room in its ring buffer for ever.
class TQmAudioSlaving {
public:
    // The correction the sink is to make, in nanoseconds (positive: the device runs ahead),
    // given both clocks' times since the sink last calibrated them; 0 while none is due.
    std::int64_t Observe(std::uint64_t pipelineTime, std::uint64_t deviceTime);
    // The sink calibrated both clocks again (it started, flushed or resynchronised).
    void Reset() { FAverage.reset(); }

private:
    std::optional<std::int64_t> FAverage;
};

// Puts element, when it is an audio sink, and every audio sink inside it under a
// TQmAudioSlaving of its own.
void KeepAudioSinksInStep(_GstElement* element);
