// Keeping an audio sink to the pipeline's clock: real drift is corrected in small steps, readings
// no drift explains change nothing.

#include "engine/QmAudioSlaving.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t Ms = 1000000;

// The sink's side: a correction shifts the pipeline's time it reports from then on.
struct TSink {
    TQmAudioSlaving Slaving;
    std::int64_t Applied = 0;
    int Corrections = 0;

    // Plays for seconds, reading both clocks every 10 ms; returns how far apart they end.
    std::int64_t Play(int seconds, const std::function<std::uint64_t(std::uint64_t)>& device)
    {
        std::uint64_t time = 0;
        for (; time <= seconds * 1000 * Ms; time += 10 * Ms) {
            const std::int64_t correction = Slaving.Observe(time + Applied, device(time));
            Applied += correction;
            Corrections += correction != 0;
        }
        return static_cast<std::int64_t>(device(time)) - static_cast<std::int64_t>(time + Applied);
    }
};

} // namespace

TEST(AudioSlaving, RealDriftIsCorrectedInSmallSteps)
{
    // A sound card 1000 ppm fast or slow, over 2 minutes: 120 ms.
    for (const int sign : { 1, -1 }) {
        TSink sink;
        const auto apart = sink.Play(
            120, [&](std::uint64_t t) { return t + sign * static_cast<std::int64_t>(t / 1000); });
        EXPECT_LE(std::llabs(apart), 25 * static_cast<std::int64_t>(Ms)) << sign;
        EXPECT_GE(sink.Corrections, 4) << sign;
        EXPECT_LE(sink.Corrections, 8) << sign;
    }
}

TEST(AudioSlaving, ReadingsNoDriftExplainsChangeNothing)
{
    const struct {
        const char* What;
        std::function<std::uint64_t(std::uint64_t)> Device;
    } cases[] = {
        { "jitter of 15 ms", [](std::uint64_t t) { return t + (t / (10 * Ms) % 2) * 15 * Ms; } },
        { "two hours ahead after 5 s, kept as a floor",
            [](std::uint64_t t) {
                const std::uint64_t wild = 5000 * Ms + 7200000 * Ms;
                return t < 5000 * Ms ? t : wild;
            } },
        { "a clock that stands still", [](std::uint64_t) { return std::uint64_t(0); } },
    };
    for (const auto& c : cases) {
        TSink sink;
        sink.Play(60, c.Device);
        EXPECT_EQ(sink.Applied, 0) << c.What;
    }
}

TEST(AudioSlaving, ACalibrationStartsTheAverageAgain)
{
    TSink sink;
    // 15 ms apart settles the average just inside the tolerance...
    sink.Play(10, [](std::uint64_t t) { return t + 15 * Ms; });
    EXPECT_EQ(sink.Corrections, 0);
    // ...and after a calibration the first reading 25 ms apart is taken as it is.
    sink.Slaving.Reset();
    EXPECT_EQ(sink.Slaving.Observe(1000 * Ms, 1025 * Ms), static_cast<std::int64_t>(25 * Ms));
}

TEST(AudioSlaving, AStartAtAReadingNoDriftExplainsTakesTheTimeTheBelievedOnesLeadTo)
{
    constexpr std::uint64_t S = 1000 * Ms;
    TQmAudioSlaving slaving;
    // The first start has nothing to go by.
    const std::uint64_t wild = 7200 * S;
    EXPECT_EQ(slaving.Calibrate(1000 * S, 5 * S), 5 * S);
    for (std::uint64_t t = 0; t <= 3 * S; t += 10 * Ms)
        slaving.Observe(t, t + 10 * Ms);
    // The device clock jumps hours ahead and keeps that as a floor while 2 s more play...
    for (std::uint64_t t = 3 * S; t <= 5 * S; t += 10 * Ms)
        slaving.Observe(t, wild - 5 * S);
    // ...then a seek stops the device for a second: it starts again where it stopped.
    EXPECT_EQ(slaving.Calibrate(1006 * S, wild), 10 * S + 10 * Ms);
    for (std::uint64_t t = 0; t <= 2 * S; t += 10 * Ms)
        slaving.Observe(t, wild - 10 * S);
    EXPECT_EQ(slaving.Calibrate(1010 * S, wild), 12 * S + 10 * Ms);

    // A device clock that ran on as far as the pipeline's and moved a few hundred ms further
    // (a new latency estimate), or went back (a new stream), is taken as it reads.
    EXPECT_EQ(slaving.Calibrate(1020 * S, 22 * S + 300 * Ms), 22 * S + 300 * Ms);
    EXPECT_EQ(slaving.Calibrate(1021 * S, 0), 0u);
}
