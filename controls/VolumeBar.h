#pragma once

#include "controls/Slider.h"

// The volume slider: a smaller thumb over a wedge-shaped track that grows from left to right.
class TQmVolumeBar : public TQmSlider {
    Q_OBJECT
public:
    explicit TQmVolumeBar(QWidget* parent = nullptr);

protected:
    void PaintTrack(QPainter& canvas, const QRect& track) override;
};
