#include "engine/QmAudioSlaving.h"

#include "engine/QmEngineLog.h"

#include <gst/audio/gstaudiobasesink.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Drift below this is left alone (GStreamer's skew method allows the same).
constexpr std::int64_t Tolerance = 20 * GST_MSECOND;
// A reading is believed when the clocks are no further apart than the device's timing jitter
// plus a drift far beyond any real sound card's (2000 ppm) over the time since calibration.
constexpr std::int64_t Jitter = 50 * GST_MSECOND;
constexpr std::uint64_t MaxDriftDivisor = 500;
// As a stream starts again its clock may move ahead by a few hundred ms (PulseAudio estimates
// the device's latency anew): readings that much ahead of what can have been played are taken.
constexpr std::uint64_t StartJitter = GST_SECOND;

void OnSlaving(GstAudioBaseSink* sink, GstClockTime etime, GstClockTime itime,
    GstClockTimeDiff* requestedSkew, GstAudioBaseSinkDiscontReason reason, gpointer data)
{
    auto* slaving = static_cast<TQmAudioSlaving*>(data);
    if (reason == GST_AUDIO_BASE_SINK_DISCONT_REASON_SYNC_LATENCY) {
        // The sink has just taken the device clock's reading as the time of its first sample.
        GstClockTime internal = 0;
        GstClockTime external = 0;
        GstClockTime rateNum = 0;
        GstClockTime rateDenom = 0;
        gst_clock_get_calibration(sink->provided_clock, &internal, &external, &rateNum, &rateDenom);
        const GstClockTime device = slaving->Calibrate(external, internal);
        if (device != internal) {
            qCWarning(lcEngine) << "The sound device's clock read"
                                << (internal - device) / GST_MSECOND
                                << "ms ahead as playing started; its earlier readings stand";
            gst_clock_set_calibration(sink->provided_clock, device, external, rateNum, rateDenom);
        }
        return;
    }
    if (reason != GST_AUDIO_BASE_SINK_DISCONT_REASON_NO_DISCONT) {
        slaving->Reset();
        return;
    }
    *requestedSkew = slaving->Observe(etime, itime);
}

void KeepInStep(GstElement* element)
{
    if (!GST_IS_AUDIO_BASE_SINK(element))
        return;
    gst_audio_base_sink_set_custom_slaving_callback(GST_AUDIO_BASE_SINK(element), OnSlaving,
        new TQmAudioSlaving, [](gpointer data) { delete static_cast<TQmAudioSlaving*>(data); });
    g_object_set(element, "slave-method", GST_AUDIO_BASE_SINK_SLAVE_CUSTOM, nullptr);
}

} // namespace

std::int64_t TQmAudioSlaving::Observe(std::uint64_t pipelineTime, std::uint64_t deviceTime)
{
    const std::int64_t skew
        = static_cast<std::int64_t>(deviceTime) - static_cast<std::int64_t>(pipelineTime);
    const auto believable = Jitter + static_cast<std::int64_t>(pipelineTime / MaxDriftDivisor);
    const bool believed = std::llabs(skew) <= believable;
    if (FCalibration) {
        const std::uint64_t pipeline = FCalibration->Pipeline + pipelineTime;
        if (believed)
            FLast = TTimes { pipeline, FCalibration->Device + deviceTime };
        else if (FLast && pipeline > FLast->Pipeline)
            FLast = TTimes { pipeline, FLast->Device + (pipeline - FLast->Pipeline) };
    }
    if (!believed)
        return 0;
    FAverage = FAverage ? (31 * *FAverage + skew) / 32 : skew;
    if (std::llabs(*FAverage) <= Tolerance)
        return 0;
    // The sink shifts the pipeline's time by the correction, which takes it out of later
    // readings: the average starts again from nothing.
    const std::int64_t correction = *FAverage;
    FAverage = 0;
    if (FCalibration) {
        const auto pipeline = static_cast<std::int64_t>(FCalibration->Pipeline) - correction;
        FCalibration->Pipeline = static_cast<std::uint64_t>(std::max<std::int64_t>(pipeline, 0));
    }
    return correction;
}

std::uint64_t TQmAudioSlaving::Calibrate(std::uint64_t pipelineTime, std::uint64_t deviceTime)
{
    FAverage.reset();
    std::uint64_t device = deviceTime;
    if (FLast && pipelineTime >= FLast->Pipeline) {
        const std::uint64_t since = pipelineTime - FLast->Pipeline;
        const std::uint64_t limit = FLast->Device + since + StartJitter + since / MaxDriftDivisor;
        if (deviceTime > limit)
            device = FLast->Device;
    }
    FCalibration = TTimes { pipelineTime, device };
    FLast = FCalibration;
    return device;
}

void KeepAudioSinksInStep(_GstElement* element)
{
    if (GST_IS_BIN(element)) {
        // A bin added whole brings its sinks along; those added later are announced on their own.
        GstIterator* children = gst_bin_iterate_recurse(GST_BIN(element));
        gst_iterator_foreach(
            children,
            [](const GValue* child, gpointer) {
                KeepInStep(GST_ELEMENT(g_value_get_object(child)));
            },
            nullptr);
        gst_iterator_free(children);
    }
    KeepInStep(element);
}
