/*
 * Checks the slider at two levels: the arithmetic and drag rules in TQmSliderLogic without a
 * widget, then TQmSlider and TQmVolumeBar with real pointer events. The logic tests use
 * TSliderFixture, which counts repaints and position changes through the two callbacks. The widget
 * tests record signals with TPointerLog and compare grabbed pictures. A drag runs from press
 * through moves to release, and a position is reported through the change callback or signal at
 * each new value.
 */
#include "controls/Slider.h"

#include "controls/QmSliderLogic.h"
#include "controls/VolumeBar.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TSliderFixture {
    TSliderFixture(int width, qint32 barWidth, qint64 minPosition, qint64 maxPosition)
    {
        Logic.SetClientWidth(width);
        Logic.SetBarWidth(barWidth);
        Logic.SetMinPosition(minPosition);
        Logic.SetMaxPosition(maxPosition);
        // Hooked up after the range is set, so changes made while setting up are not counted and
        // both counters start at 0.
        Logic.OnRepaint = [this] { ++Repaints; };
        Logic.OnPositionChange = [this] { ++Changes; };
    }
    // The callbacks hold this, so a copy would go on counting into the original. The two functions
    // below can still return a fixture by value, because C++17 builds it directly in the caller's
    // variable.
    TSliderFixture(const TSliderFixture&) = delete;
    TQmSliderLogic Logic;
    int Repaints = 0;
    int Changes = 0;
};

TSliderFixture SeekBar() { return TSliderFixture(367, 15, 0, 100); }
TSliderFixture VolumeBar() { return TSliderFixture(48, 12, 1, 100); }

} // namespace

TEST(SliderLogic, MapsPointerToPositionWithTiesToEven)
{
    struct TCase {
        int width;
        qint32 barWidth;
        qint64 minPosition, maxPosition;
        int x;
        qint32 position;
    };
    // The expected values fit x * (max - min) / (width - barWidth): 176 * 100 / 352 = 50 and 18 *
    // 99 / 36 = 49.5. The result is not clamped here, so 360 gives 102 and -20 gives -55; limiting
    // is left to SetPosition.
    const TCase cases[] = {
        { 367, 15, 0, 100, 0, 0 }, { 367, 15, 0, 100, 176, 50 }, { 367, 15, 0, 100, 353, 100 },
        { 367, 15, 0, 100, 360, 102 }, { 48, 12, 1, 100, 0, 0 },
        { 48, 12, 1, 100, 18, 50 }, // 49.5 rounds to even
        { 48, 12, 1, 100, 36, 99 }, { 48, 12, 1, 100, 37, 102 },
        { 48, 12, 1, 100, -20, -55 }, // dragged past the left edge
        { 110, 10, 0, qint64(1) << 33, 100, 0 }, // 2^33: only the low 32 bits are kept
        { 14, 15, 0, 100, 10, 0 }, // no travel at all
    };
    for (const TCase& c : cases) {
        TSliderFixture slider(c.width, c.barWidth, c.minPosition, c.maxPosition);
        EXPECT_EQ(slider.Logic.XToPosition(c.x), c.position) << "width " << c.width << " x " << c.x;
    }
}

TEST(SliderLogic, MapsPositionToThumbCentre)
{
    // Half the thumb is 15 / 2 = 7 and the scale is 367 - 2 * 7 = 353 pixels, so 50 gives 176.5,
    // rounded to 176, plus 7. Position 100 gives 353 + 7 = 360.
    EXPECT_EQ(SeekBar().Logic.PositionToX(50), 183); // 176.5 rounds to even
    EXPECT_EQ(SeekBar().Logic.PositionToX(0), 7);
    EXPECT_EQ(SeekBar().Logic.PositionToX(100), 360);
    EXPECT_EQ(VolumeBar().Logic.PositionToX(50), 24);

    // An empty or reversed range has nothing to divide by, and the thumb rests at the left end.
    TSliderFixture empty(367, 15, 0, 0);
    EXPECT_EQ(empty.Logic.PositionToX(0), 7);
    TSliderFixture reversed(367, 15, 10, 5);
    EXPECT_EQ(reversed.Logic.PositionToX(10), 7);

    // Four hours in microseconds is 14,400,000,000, more than 32 bits hold, so position and range
    // must stay 64-bit on this path.
    TSliderFixture hours(367, 15, 0, 4LL * 3600 * 1000 * 1000);
    hours.Logic.SetPosition(2LL * 3600 * 1000 * 1000);
    EXPECT_EQ(hours.Logic.Position(), 2LL * 3600 * 1000 * 1000);
    EXPECT_EQ(hours.Logic.PositionToX(hours.Logic.Position()), 183);
}

TEST(SliderLogic, PositionRuleClampsAndReportsEveryNewValue)
{
    TSliderFixture slider = SeekBar();
    // The value equals the current one, so neither callback runs.
    slider.Logic.SetPosition(0);
    EXPECT_EQ(slider.Changes, 0);
    EXPECT_EQ(slider.Repaints, 0);

    slider.Logic.SetPosition(40);
    EXPECT_EQ(slider.Logic.Position(), 40);
    EXPECT_EQ(slider.Changes, 1);

    // The limit is applied after the comparison: 150 differs from 40, is cut to 100 and is
    // reported once.
    slider.Logic.SetPosition(150);
    EXPECT_EQ(slider.Logic.Position(), 100);
    EXPECT_EQ(slider.Changes, 2);
    // Already at the maximum: the value still differs, so the event fires again.
    slider.Logic.SetPosition(150);
    EXPECT_EQ(slider.Logic.Position(), 100);
    EXPECT_EQ(slider.Changes, 3);

    slider.Logic.SetPosition(-5);
    EXPECT_EQ(slider.Logic.Position(), 0);
    EXPECT_EQ(slider.Changes, 4);
}

TEST(SliderLogic, MinimumWinsOverALowerMaximum)
{
    TSliderFixture slider(200, 15, 50, 20);
    EXPECT_EQ(slider.Logic.Position(), 50);
    // The maximum is applied first and the minimum last: 30 is cut to 20, then raised to 50. The
    // other order would leave 20.
    slider.Logic.SetPosition(30);
    EXPECT_EQ(slider.Logic.Position(), 50);
    slider.Logic.SetPosition(10);
    EXPECT_EQ(slider.Logic.Position(), 50);
}

TEST(SliderLogic, RangeChangesMoveThePositionOnlyWhenItFallsOutside)
{
    TSliderFixture slider = SeekBar();
    slider.Logic.SetPosition(80);
    // The move to 80 was counted too, so both counters are cleared before the range changes.
    slider.Changes = 0;
    slider.Repaints = 0;

    slider.Logic.SetMaxPosition(200);
    slider.Logic.SetMinPosition(-10);
    EXPECT_EQ(slider.Changes, 0);
    EXPECT_EQ(slider.Repaints, 0);

    slider.Logic.SetMaxPosition(60);
    EXPECT_EQ(slider.Logic.Position(), 60);
    EXPECT_EQ(slider.Changes, 1);

    // The minimum now lies above the maximum of 60, and the position follows the minimum.
    slider.Logic.SetMinPosition(70);
    EXPECT_EQ(slider.Logic.Position(), 70);
    EXPECT_EQ(slider.Changes, 2);
}

TEST(SliderLogic, DragMovesThePositionAndReleaseSetsIt)
{
    TSliderFixture slider = SeekBar();
    slider.Logic.MouseMove(176); // no button held
    EXPECT_EQ(slider.Logic.Position(), 0);

    slider.Logic.MouseDown();
    EXPECT_TRUE(slider.Logic.Dragging());
    EXPECT_EQ(slider.Logic.Position(), 0);
    EXPECT_EQ(slider.Changes, 0);

    slider.Logic.MouseMove(176);
    EXPECT_EQ(slider.Logic.Position(), 50);
    // 400 maps to 114, which SetPosition cuts to 100.
    slider.Logic.MouseMove(400);
    EXPECT_EQ(slider.Logic.Position(), 100);
    slider.Logic.MouseMove(420); // past the end: clamped, but reported again
    // The three reports are 50, 100 and 100; the press itself added none.
    EXPECT_EQ(slider.Changes, 3);

    slider.Logic.MouseUp(176);
    EXPECT_FALSE(slider.Logic.Dragging());
    EXPECT_EQ(slider.Logic.Position(), 50);
    EXPECT_EQ(slider.Changes, 4);

    // A click without movement moves the thumb at the release only.
    slider.Logic.MouseDown();
    EXPECT_EQ(slider.Logic.Position(), 50);
    slider.Logic.MouseUp(0);
    EXPECT_EQ(slider.Logic.Position(), 0);
}

TEST(SliderLogic, DisabledControlKeepsItsState)
{
    TSliderFixture slider = SeekBar();
    slider.Logic.SetPosition(30);
    // Disabling shuts out the pointer calls only, while SetPosition keeps working.
    slider.Logic.SetEnabled(false);
    slider.Changes = 0;

    slider.Logic.MouseDown();
    slider.Logic.MouseMove(300);
    slider.Logic.MouseUp(300);
    EXPECT_FALSE(slider.Logic.Dragging());
    EXPECT_EQ(slider.Logic.Position(), 30);
    EXPECT_EQ(slider.Changes, 0);

    // The owner still moves it.
    slider.Logic.SetPosition(60);
    EXPECT_EQ(slider.Logic.Position(), 60);
    EXPECT_EQ(slider.Changes, 1);
}

TEST(Slider, ConstructionDefaults)
{
    TQmSlider slider;
    EXPECT_EQ(slider.size(), QSize(200, 20));
    EXPECT_EQ(slider.BarWidth(), 15);
    EXPECT_EQ(slider.MinPosition(), 0);
    EXPECT_EQ(slider.MaxPosition(), 100);
    EXPECT_EQ(slider.Position(), 0);
    EXPECT_EQ(slider.IncStep(), 1);
    EXPECT_FALSE(slider.Dragging());

    TQmVolumeBar volume;
    EXPECT_EQ(volume.size(), QSize(50, 25));
    EXPECT_EQ(volume.BarWidth(), 12);
    EXPECT_EQ(volume.MaxPosition(), 100);
}

namespace {

// Records the slider's signals from its construction on, so create it after the setup calls whose
// changes should not count.
struct TPointerLog {
    explicit TPointerLog(TQmSlider& slider)
        : Changes(&slider, &TQmSlider::OnPositionChange)
        , Downs(&slider, &TQmSlider::OnMouseDown)
        , Moves(&slider, &TQmSlider::OnMouseMove)
        , Ups(&slider, &TQmSlider::OnMouseUp)
    {
    }
    QSignalSpy Changes, Downs, Moves, Ups;
};

} // namespace

TEST(Slider, DragsWithThePointerAndTellsTheOwner)
{
    TQmSlider slider;
    // Gives the geometry of SeekBar() above, 352 pixels of travel, so the same pointer numbers
    // apply.
    slider.resize(367, 20);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    TPointerLog log(slider);

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(176, 10));
    EXPECT_TRUE(slider.Dragging());
    EXPECT_EQ(slider.Position(), 0);
    QTest::mouseMove(&slider, QPoint(300, 10));
    // 300 * 100 / 352 = 85.2, so 85.
    EXPECT_EQ(slider.Position(), 85);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(176, 10));
    EXPECT_FALSE(slider.Dragging());
    EXPECT_EQ(slider.Position(), 50);

    // One change for the move to 85 and one for the release at 50.
    EXPECT_EQ(log.Changes.count(), 2);
    ASSERT_EQ(log.Downs.count(), 1);
    // Argument 2 is the pointer's x; for the release below, argument 0 is the button.
    EXPECT_EQ(log.Downs.at(0).at(2).toInt(), 176);
    // The window system may deliver extra moves, so only a lower bound holds.
    EXPECT_GE(log.Moves.count(), 1);
    ASSERT_EQ(log.Ups.count(), 1);
    EXPECT_EQ(log.Ups.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
}

TEST(Slider, DisabledControlStillPassesThePointerToTheOwner)
{
    TQmVolumeBar volume;
    volume.resize(48, 25);
    volume.SetMinPosition(1);
    volume.SetPosition(50);
    volume.setEnabled(false);
    volume.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&volume));
    TPointerLog log(volume);

    QTest::mousePress(&volume, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&volume, QPoint(40, 10));
    QTest::mouseRelease(&volume, Qt::LeftButton, {}, QPoint(40, 10));
    // Enabled, the release at 40 would have moved the thumb, so an unchanged 50 shows that the
    // pointer was ignored.
    EXPECT_EQ(volume.Position(), 50);
    EXPECT_FALSE(volume.Dragging());
    EXPECT_EQ(log.Changes.count(), 0);
    EXPECT_EQ(log.Downs.count(), 1);
    EXPECT_GE(log.Moves.count(), 1);
    EXPECT_EQ(log.Ups.count(), 1);
}

TEST(Slider, ThumbShowsNormalDraggingAndDisabledStates)
{
    TQmSlider slider;
    slider.SetPosition(50);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));

    const QImage normal = slider.grab().toImage();
    // With the default width of 200 and a thumb of 15, 93 * 100 / 185 = 50.3 gives 50 again. The
    // release therefore leaves the thumb in place, and the pictures can differ only by its state.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(93, 10));
    const QImage dragging = slider.grab().toImage();
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(93, 10));
    slider.setEnabled(false);
    const QImage disabled = slider.grab().toImage();

    EXPECT_EQ(slider.Position(), 50);
    EXPECT_NE(normal, dragging);
    EXPECT_NE(normal, disabled);
    EXPECT_NE(dragging, disabled);
}
