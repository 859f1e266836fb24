#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// Channel-wise average of two colours, each channel halved with truncation; the result is opaque.
QColor BlendColors(const QColor& a, const QColor& b);

// The OSD font size in points for a video panel of the given height: height / 30 rounded to
// the nearest integer, ties to even; at least 1.
int OSDFontSize(int panelHeight);

// A short text in a small box in the top-right corner of the video panel, hidden again 4 s
// after the last ShowText. The box is a native window raised above its siblings on every
// ShowText, so it stays on top of a video sink drawing into a native child window of the
// panel. When the panel is resized the font follows its new height and the box keeps its
// distance to the right edge.
class TQmOSD : public QWidget {
    Q_OBJECT
public:
    // panel becomes the parent; the creator frees the box.
    explicit TQmOSD(QWidget* panel);

    // Shows text for 4 seconds, restarting the period if a text is already shown.
    virtual void ShowText(const QString& text);
    // Hides the box at once; nothing happens when it is hidden.
    virtual void HideText();

    bool Showing() const { return FShowing; }
    const QString& Text() const { return FText; }
    // The one-shot hide timer (4000 ms); exposed so tests can shorten it.
    QTimer& HideTimer() { return FHideTimer; }

    QSize sizeHint() const override;

protected:
    virtual void DrawOSDText(QPainter& canvas);
    virtual void DisplayText(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Font size and place for the panel's present size.
    void FitToPanel();

    static constexpr int Margin = 10;
    // Width of the flat bevel around the text, on each side.
    static constexpr int Bevel = 2;

    QTimer FHideTimer;
    bool FShowing = false;
    QString FText;
};
