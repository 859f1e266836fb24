#pragma once

#include <QtGlobal>

#include <functional>

// What the seek slider and the volume bar know, without a window: a 64-bit position between a
// minimum and a maximum, its mapping to the thumb's client x, and the drag state. The widget
// feeds it the client width, the enabled flag and pointer input, and is told through the two
// callbacks when to repaint and when the position changed.
class TQmSliderLogic {
public:
    static constexpr qint32 TrackInset = 5;

    qint64 Position() const { return FPosition; }
    // Equal value: nothing happens. Otherwise the value is clamped to the maximum, then to the
    // minimum (which wins when it is above the maximum), and OnPositionChange is called even
    // when clamping gives back the old position.
    void SetPosition(qint64 value);
    qint64 MinPosition() const { return FMinPosition; }
    void SetMinPosition(qint64 value);
    qint64 MaxPosition() const { return FMaxPosition; }
    void SetMaxPosition(qint64 value);
    qint32 BarWidth() const { return FBarWidth; }
    void SetBarWidth(qint32 value);
    // Read only by the owner's step commands.
    qint32 IncStep() const { return FIncStep; }
    void SetIncStep(qint32 value) { FIncStep = value; }
    bool Dragging() const { return FDragging; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    void SetClientWidth(int value) { FClientWidth = value; }

    // Client x of the thumb centre. Positions map as if the range started at 0.
    qint32 PositionToX(qint64 position) const;
    // Position for a pointer x; the pointer is not offset by half the thumb, and the result is
    // the low 32 bits of the rounded value. A control with no travel maps every x to 0.
    qint32 XToPosition(int x) const;

    // Pointer input with client x (outside 0..width while the button is held). A disabled
    // control ignores it.
    void MouseDown();
    void MouseMove(int x);
    void MouseUp(int x);

    std::function<void()> OnRepaint;
    std::function<void()> OnPositionChange;

private:
    qint32 Half() const { return FBarWidth / 2; }
    void Repaint() const;

    bool FDragging = false;
    qint32 FBarWidth = 15;
    qint64 FPosition = 0;
    qint32 FIncStep = 1;
    qint64 FMaxPosition = 100;
    qint64 FMinPosition = 0;
    bool FEnabled = true;
    int FClientWidth = 200;
};
