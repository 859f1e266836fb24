#include "controls/QmOSD.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Fixed colours rather than the palette: the video panel's own (black) colours must not leak in.
const QColor BoxColor(192, 192, 192);
const QColor TextColor(0, 0, 0);

} // namespace

QColor BlendColors(const QColor& a, const QColor& b)
{
    return QColor(
        (a.red() + b.red()) >> 1, (a.green() + b.green()) >> 1, (a.blue() + b.blue()) >> 1);
}

int OSDFontSize(int panelHeight)
{
    // nearbyint rounds ties to even in the default rounding mode. A panel lower than 15 px would
    // give 0 pt, which is no font size.
    return std::max(1, static_cast<int>(std::nearbyint(panelHeight / 30.0)));
}

TQmOSD::TQmOSD(QWidget* panel)
    : QWidget(panel)
{
    // A native window, so that it can be stacked above the video sink's native window.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setVisible(false);

    setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));

    FHideTimer.setInterval(4000);
    FHideTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    FHideTimer.setTimerType(Qt::PreciseTimer);
    connect(&FHideTimer, &QTimer::timeout, this, &TQmOSD::HideText);

    panel->installEventFilter(this);
}

void TQmOSD::ShowText(const QString& text) { DisplayText(text); }

void TQmOSD::FitToPanel()
{
    QWidget* panel = parentWidget();
    QFont sized = font();
    sized.setPointSize(OSDFontSize(panel->height()));
    setFont(sized);
    const QSize size = sizeHint();
    setGeometry(panel->width() - size.width() - Margin, Margin, size.width(), size.height());
}

void TQmOSD::DisplayText(const QString& text)
{
    FText = text;
    FitToPanel();
    setVisible(true);
    // raise() does nothing for the last Qt child, but the video sink's window may be a native
    // window Qt does not know about, so the native window is raised as well.
    raise();
    if (QWindow* window = windowHandle())
        window->raise();
    update();
    FShowing = true;

    FHideTimer.stop();
    FHideTimer.start();
}

void TQmOSD::HideText()
{
    if (!FShowing)
        return;
    FHideTimer.stop();
    FShowing = false;
    setVisible(false);
}

QSize TQmOSD::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(FText), metrics.height()) + QSize(2 * Bevel, 2 * Bevel);
}

bool TQmOSD::eventFilter(QObject* watched, QEvent* event)
{
    // A shown text grows and shrinks with the panel (full screen), as it was sized at its show.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FitToPanel();
    return QWidget::eventFilter(watched, event);
}

void TQmOSD::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    const QRect box = rect();
    canvas.fillRect(box, BoxColor);
    // The flat bevel: a shadow-coloured outer line around a line in the box colour.
    canvas.setPen(QGuiApplication::palette().color(QPalette::Dark));
    canvas.drawRect(box.adjusted(0, 0, -1, -1));

    const QRect client = box.adjusted(Bevel, Bevel, -Bevel, -Bevel);
    canvas.setClipRect(client);
    canvas.translate(client.topLeft());
    DrawOSDText(canvas);
}

void TQmOSD::DrawOSDText(QPainter& canvas)
{
    const QFont& textFont = font();
    canvas.setFont(textFont);
    const int baseline = QFontMetrics(textFont).ascent();
    if (textFont.pointSize() > 20) {
        canvas.setPen(BlendColors(BlendColors(TextColor, BoxColor), BoxColor));
        canvas.drawText(2, 2 + baseline, FText);
    }
    canvas.setPen(TextColor);
    canvas.drawText(0, baseline, FText);
}
