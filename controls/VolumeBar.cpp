/*
 * Turns the plain slider track into a rising wedge by painting over its upper-left half; the thumb
 * is drawn later and stays whole.
 */
#include "controls/VolumeBar.h"

#include <QPainter>
#include <QPolygon>

TQmVolumeBar::TQmVolumeBar(QWidget* parent)
    : TQmSlider(parent)
{
    Logic.SetBarWidth(12);
    DefaultSize = QSize(50, 25);
    // Needed again, as the base constructor sized the widget with its own default.
    resize(DefaultSize);
}

void TQmVolumeBar::PaintTrack(QPainter& canvas, const QRect& track)
{
    TQmSlider::PaintTrack(canvas, track);

    // Blank the upper-left half of the track, leaving a wedge that grows to the right.
    const int w = width();
    const int t = track.top();
    // One past the track's last row.
    const int b = track.top() + track.height();
    const QColor color = palette().color(backgroundRole());
    canvas.save();
    canvas.setPen(QPen(color, 1));
    canvas.setBrush(color);
    canvas.drawPolygon(
        QPolygon({ QPoint(0, t), QPoint(0, b - 2), QPoint(w - 2, t), QPoint(0, t) }));
    canvas.setPen(QPen(palette().color(QPalette::Dark), 1));
    canvas.drawLine(0, b - 2, w - 2, t);
    canvas.restore();
}
