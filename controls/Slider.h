#pragma once

#include "controls/QmSliderLogic.h"

#include <QWidget>

class QPainter;
class QStyle;

// The horizontal seek slider: a thumb over a track, dragged with the pointer. The owner sets the
// range and moves the position; every accepted change of Position emits OnPositionChange.
//
// Enabled is Qt's enabled flag, but a disabled control still takes pointer input: it keeps its
// own state and position, and the owner's OnMouseDown/OnMouseMove/OnMouseUp are still emitted.
class TQmSlider : public QWidget {
    Q_OBJECT
public:
    explicit TQmSlider(QWidget* parent = nullptr);

    qint64 Position() const { return Logic.Position(); }
    void SetPosition(qint64 value) { Logic.SetPosition(value); }
    qint64 MinPosition() const { return Logic.MinPosition(); }
    void SetMinPosition(qint64 value) { Logic.SetMinPosition(value); }
    qint64 MaxPosition() const { return Logic.MaxPosition(); }
    void SetMaxPosition(qint64 value) { Logic.SetMaxPosition(value); }
    qint32 BarWidth() const { return Logic.BarWidth(); }
    void SetBarWidth(qint32 value) { Logic.SetBarWidth(value); }
    qint32 IncStep() const { return Logic.IncStep(); }
    void SetIncStep(qint32 value) { Logic.SetIncStep(value); }
    bool Dragging() const { return Logic.Dragging(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void OnPositionChange();
    // Client coordinates; while a button is held they may lie outside the control.
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Draws the track into its rectangle (client width, TrackInset from top and bottom).
    virtual void PaintTrack(QPainter& canvas, const QRect& track);
    // Draws the style's slider groove or handle filling exactly the given rectangle.
    void DrawPart(QPainter& canvas, const QRect& rect, bool handle) const;

    TQmSliderLogic Logic;
    QSize DefaultSize { 200, 20 };

private:
    QStyle* PartStyle;
};
