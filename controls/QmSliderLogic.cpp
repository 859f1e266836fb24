/*
 * Keeps a slider's position within its bounds and converts between positions and pixels. Pointer
 * input becomes a position in XToPosition and then goes through SetPosition, as do bounds that
 * push the position out, so clamping and notification happen in one place. The client width must
 * be current before a conversion or a pointer move or release, since the scale is the travel left
 * after half a thumb at each end.
 */
#include "controls/QmSliderLogic.h"

#include <cmath>
#include <limits>

namespace {

// MaxPosition − MinPosition with two's-complement wrap instead of overflow.
qint64 Range(qint64 minPosition, qint64 maxPosition)
{
    return static_cast<qint64>(
        static_cast<quint64>(maxPosition) - static_cast<quint64>(minPosition));
}

// Rounds to nearest with ties to even (the default rounding mode) into 64 bits; beyond the 64-bit
// range, which only absurd ranges reach, it saturates instead of overflowing.
qint64 Round(double value)
{
    const double rounded = std::nearbyint(value);
    // The literal rounds to 2^63 as a double, the first value that no longer fits, so >= must
    // catch it before the cast.
    constexpr double limit = 9223372036854775807.0;
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

// The low half of a 64-bit value, as a signed 32-bit value; the sum wraps instead of overflowing.
qint32 Low32(qint64 a, qint64 b = 0)
{
    return static_cast<qint32>(
        static_cast<quint32>(static_cast<quint64>(a) + static_cast<quint64>(b)));
}

} // namespace

void TQmSliderLogic::SetPosition(qint64 value)
{
    if (value == FPosition)
        return;
    FPosition = value;
    if (FPosition > FMaxPosition)
        FPosition = FMaxPosition;
    if (FPosition < FMinPosition)
        FPosition = FMinPosition;
    Repaint();
    if (OnPositionChange)
        OnPositionChange();
}

void TQmSliderLogic::SetMinPosition(qint64 value)
{
    FMinPosition = value;
    if (FPosition < FMinPosition)
        SetPosition(FMinPosition);
}

void TQmSliderLogic::SetMaxPosition(qint64 value)
{
    FMaxPosition = value;
    if (FPosition > FMaxPosition)
        SetPosition(FMaxPosition);
}

void TQmSliderLogic::SetBarWidth(qint32 value)
{
    FBarWidth = value;
    Repaint();
}

void TQmSliderLogic::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Repaint();
}

qint32 TQmSliderLogic::PositionToX(qint64 position) const
{
    const qint32 half = Half();
    if (FMaxPosition <= FMinPosition)
        return half;
    const double travel = (FClientWidth - half) - half;
    const double range = static_cast<double>(Range(FMinPosition, FMaxPosition));
    // With width 200 and bar width 15, half is 7 and travel 186; position 50 of 0 to 100 gives 93
    // + 7 = 100.
    return Low32(half, Round(static_cast<double>(position) / range * travel));
}

qint32 TQmSliderLogic::XToPosition(int x) const
{
    const qint32 half = Half();
    const int travel = (FClientWidth - half) - half;
    if (travel <= 0)
        return 0;
    const double range = static_cast<double>(Range(FMinPosition, FMaxPosition));
    return Low32(Round(static_cast<double>(x) / travel * range));
}

void TQmSliderLogic::MouseDown()
{
    if (!FEnabled)
        return;
    FDragging = true;
    Repaint();
}

void TQmSliderLogic::MouseMove(int x)
{
    if (FEnabled && FDragging)
        SetPosition(XToPosition(x));
}

void TQmSliderLogic::MouseUp(int x)
{
    if (!FEnabled)
        return;
    // Cleared before SetPosition, so an OnPositionChange listener already sees Dragging() false.
    FDragging = false;
    SetPosition(XToPosition(x));
    // SetPosition returns early on an equal value, and the end of the drag must still be drawn.
    Repaint();
}

void TQmSliderLogic::Repaint() const
{
    if (OnRepaint)
        OnRepaint();
}
