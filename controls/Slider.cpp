#include "controls/Slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {

// The application's style with the slider's groove and handle placed exactly on the rectangle
// they are drawn for, so the control's own geometry decides where they go.
class TQmSliderPartStyle : public QProxyStyle {
public:
    explicit TQmSliderPartStyle(QStyle* base)
        : QProxyStyle(base)
    {
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
        const QWidget* widget) const override
    {
        if (control == CC_Slider && (part == SC_SliderGroove || part == SC_SliderHandle))
            return option->rect;
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
};

} // namespace

TQmSlider::TQmSlider(QWidget* parent)
    : QWidget(parent)
    , PartStyle(new TQmSliderPartStyle(QStyleFactory::create(style()->name())))
{
    PartStyle->setParent(this);
    Logic.OnRepaint = [this] { update(); };
    Logic.OnPositionChange = [this] { Q_EMIT OnPositionChange(); };
    Logic.SetEnabled(isEnabled());
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resize(DefaultSize);
}

QSize TQmSlider::sizeHint() const { return DefaultSize; }

bool TQmSlider::event(QEvent* event)
{
    // Handled here rather than in the mouse handlers, which Qt skips for a disabled widget: the
    // owner hears about the pointer whether or not the control is enabled.
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::event(event);

    Logic.SetClientWidth(width());
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    switch (type) {
    case QEvent::MouseMove:
        Logic.MouseMove(at.x());
        Q_EMIT OnMouseMove(mouse->buttons(), mouse->modifiers(), at.x(), at.y());
        break;
    case QEvent::MouseButtonRelease:
        Logic.MouseUp(at.x());
        Q_EMIT OnMouseUp(mouse->button(), mouse->modifiers(), at.x(), at.y());
        break;
    default:
        Logic.MouseDown();
        Q_EMIT OnMouseDown(mouse->button(), mouse->modifiers(), at.x(), at.y());
        break;
    }
    mouse->accept();
    return true;
}

void TQmSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        Logic.SetEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void TQmSlider::DrawPart(QPainter& canvas, const QRect& rect, bool handle) const
{
    QStyleOptionSlider option;
    option.initFrom(this);
    option.rect = rect;
    option.orientation = Qt::Horizontal;
    option.minimum = option.maximum = option.sliderPosition = option.sliderValue = 0;
    option.subControls = handle ? QStyle::SC_SliderHandle : QStyle::SC_SliderGroove;
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken);
    option.state.setFlag(QStyle::State_Enabled, Logic.Enabled());
    if (handle && Logic.Enabled() && Logic.Dragging()) {
        // Styles show focus only when it came from the keyboard.
        option.state
            |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Sunken;
        option.activeSubControls = QStyle::SC_SliderHandle;
    }
    canvas.save();
    // Some styles (Fusion) draw a disabled slider handle like an enabled one.
    if (handle && !Logic.Enabled()) {
        canvas.fillRect(rect, palette().color(backgroundRole()));
        canvas.setOpacity(0.5);
    }
    PartStyle->drawComplexControl(QStyle::CC_Slider, &option, &canvas, this);
    canvas.restore();
}

void TQmSlider::PaintTrack(QPainter& canvas, const QRect& track) { DrawPart(canvas, track, false); }

void TQmSlider::paintEvent(QPaintEvent*)
{
    // Qt double-buffers the widget, so the picture is drawn straight onto it.
    Logic.SetClientWidth(width());
    QPainter canvas(this);
    const QRect client = rect();
    canvas.fillRect(client, palette().color(backgroundRole()));

    const qint32 inset = TQmSliderLogic::TrackInset;
    const QRect track(QPoint(0, inset), QPoint(client.width() - 1, client.height() - inset - 1));
    PaintTrack(canvas, track);

    const qint32 half = Logic.BarWidth() / 2;
    const qint32 cx = Logic.PositionToX(Logic.Position());
    DrawPart(
        canvas, QRect(cx - half, track.top() - inset, 2 * half, track.height() + 2 * inset), true);
}
