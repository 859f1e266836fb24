/*
 * Builds a tool window of five sliders from one table and passes their positions on while they
 * move. A drag and a setter call both end in QSlider's valueChanged, which runs TrackBarChange;
 * that refreshes the value label and hands all five positions to OnColorsChange. The setters go
 * through WriteBar, which refreshes the label even when the bar stays where it was. Reset is a run
 * of setter calls and so reports along the same path.
 */
#include "dialogs/ColorControlFM.h"

#include "i18n/LngMgr.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Describes one slider and its two labels. The member pointers tell the constructor's loop which
// fields of the form receive the widgets, so one loop body serves all the bars.
struct TBarRow {
    QLabel* TFMColorControl::*Label;
    QSlider* TFMColorControl::*Bar;
    const char* CaptionName;
    const char* Caption;
    const char* LabelName;
    const char* BarName;
    int Min;
    int Max;
    int LineStep;
    int PageStep;
    // Has to lie within Min and Max, since the slider would otherwise clamp it.
    int Initial;
};

// The ranges are those of the overlay mixer's colour controls.
const TBarRow BarRows[] = {
    { &TFMColorControl::LblBritness, &TFMColorControl::TrBBritness, "LblBritnessCaption",
        "Britness : ", "LblBritness", "TrBBritness", 0, 10000, 10, 100, 0 },
    { &TFMColorControl::LblContrast, &TFMColorControl::TrBContrast, "LblContrastCaption",
        "Contrast : ", "LblContrast", "TrBContrast", 0, 20000, 10, 100, 0 },
    { &TFMColorControl::LblHue, &TFMColorControl::TrBHue, "LblHueCaption", "Hue : ", "LblHue",
        "TrBHue", -180, 180, 5, 10, 0 },
    { &TFMColorControl::LblSaturation, &TFMColorControl::TrBSaturation, "LblSaturationCaption",
        "Saturation : ", "LblSaturation", "TrBSaturation", 0, 20000, 10, 100, 0 },
    { &TFMColorControl::LblGama, &TFMColorControl::TrBGama, "LblGamaCaption", "Gama : ", "LblGama",
        "TrBGama", 1, 500, 5, 10, 1 },
};

} // namespace

TFMColorControl::TFMColorControl(QWidget* owner)
    : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("FMColorControl"));
    setWindowTitle(QStringLiteral("Color Control"));

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    int line = 0;
    for (const TBarRow& row : BarRows) {
        auto* caption = new QLabel(QString::fromLatin1(row.Caption), this);
        caption->setObjectName(QString::fromLatin1(row.CaptionName));
        auto* value = new QLabel(QStringLiteral("10000"), this);
        value->setObjectName(QString::fromLatin1(row.LabelName));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Fixed at the width of the longest text, so the columns do not shift while the digits
        // change during a drag.
        value->setFixedWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-10000")));
        auto* bar = new QSlider(Qt::Horizontal, this);
        bar->setObjectName(QString::fromLatin1(row.BarName));
        // The range comes before the value: a slider clamps to the range it has at that moment,
        // which is 0 to 99 by default.
        bar->setRange(row.Min, row.Max);
        bar->setSingleStep(row.LineStep);
        bar->setPageStep(row.PageStep);
        bar->setValue(row.Initial);
        bar->setTickPosition(QSlider::NoTicks);
        this->*row.Label = value;
        this->*row.Bar = bar;
        grid->addWidget(caption, line, 0);
        grid->addWidget(value, line, 1);
        grid->addWidget(bar, line + 1, 0, 1, 2);
        grid->setRowMinimumHeight(line + 1, 26);
        line += 2;
        // Connected after setValue, so the initial positions are not reported. The lambda keeps
        // the bar together with its own label, and the handler needs no search for the sender.
        connect(
            bar, &QSlider::valueChanged, this, [this, bar, value] { TrackBarChange(bar, value); });
    }

    ChBSaveSettings = new QCheckBox(QStringLiteral("Save Settings"), this);
    ChBSaveSettings->setObjectName(QStringLiteral("ChBSaveSettings"));
    BtnResetDefColors = new QPushButton(QStringLiteral("Reset"), this);
    BtnResetDefColors->setObjectName(QStringLiteral("BtnResetDefColors"));
    // Push buttons in a dialog take Enter by default; without this line Enter could reset the
    // colours.
    BtnResetDefColors->setAutoDefault(false);
    connect(BtnResetDefColors, &QPushButton::clicked, this, [this] { BtnResetDefColorsClick(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ChBSaveSettings);
    bottom->addStretch(1);
    bottom->addWidget(BtnResetDefColors);

    LblUnavailable = new QLabel(this);
    LblUnavailable->setObjectName(QStringLiteral("LblUnavailable"));
    LblUnavailable->setWordWrap(true);
    LblUnavailable->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(LblUnavailable);
    layout->addLayout(bottom);
    resize(274, 256);

    // Comes last, when the widgets exist and carry their object names.
    FormCreate();
}

void TFMColorControl::FormCreate()
{
    if (LanguageManager)
        LanguageManager->TranslateForm(this);
}

// setValue emits valueChanged only if the position really changes, so the label is written here as
// well. SetHue(200) leaves the bar at 180 and the label shows 180.
void TFMColorControl::WriteBar(QSlider* bar, QLabel* valueLabel, int value)
{
    bar->setValue(value);
    // The bar keeps the value within its range; the label shows what the bar holds, so a
    // stored value out of range is not shown as if it were in effect.
    valueLabel->setNum(bar->value());
}

void TFMColorControl::TrackBarChange(QSlider* bar, QLabel* valueLabel)
{
    valueLabel->setNum(bar->value());
    // Calling an empty std::function throws, hence the test. The callback gets the positions as
    // they are now, even in the middle of a series of setter calls.
    if (OnColorsChange)
        OnColorsChange(this, Brightness(), Contrast(), Hue(), Saturation(), Gamma());
}

// Every bar that moves reports separately, up to five times in all. The first report can combine
// the new brightness with the four old values.
void TFMColorControl::BtnResetDefColorsClick()
{
    SetBrightness(750);
    SetContrast(10000);
    SetHue(0);
    SetSaturation(10000);
    SetGamma(1);
}

void TFMColorControl::SetUnavailableReason(const QString& reason)
{
    // The list type is spelled out because sliders and a button have no common type to deduce.
    // ChBSaveSettings is left out and stays usable.
    for (QWidget* control : std::initializer_list<QWidget*> {
             TrBBritness, TrBContrast, TrBHue, TrBSaturation, TrBGama, BtnResetDefColors })
        control->setEnabled(reason.isEmpty());
    LblUnavailable->setText(reason);
    LblUnavailable->setVisible(!reason.isEmpty());
    // The reason takes room the bars leave free only in a taller window.
    if (!reason.isEmpty())
        resize(width(), qMax(height(), heightForWidth(width())));
}

int TFMColorControl::Brightness() const { return TrBBritness->value(); }
void TFMColorControl::SetBrightness(int value) { WriteBar(TrBBritness, LblBritness, value); }
int TFMColorControl::Contrast() const { return TrBContrast->value(); }
void TFMColorControl::SetContrast(int value) { WriteBar(TrBContrast, LblContrast, value); }
int TFMColorControl::Hue() const { return TrBHue->value(); }
void TFMColorControl::SetHue(int value) { WriteBar(TrBHue, LblHue, value); }
int TFMColorControl::Saturation() const { return TrBSaturation->value(); }
void TFMColorControl::SetSaturation(int value) { WriteBar(TrBSaturation, LblSaturation, value); }
int TFMColorControl::Gamma() const { return TrBGama->value(); }
void TFMColorControl::SetGamma(int value) { WriteBar(TrBGama, LblGama, value); }
bool TFMColorControl::SaveSettings() const { return ChBSaveSettings->isChecked(); }
void TFMColorControl::SetSaveSettings(bool value) { ChBSaveSettings->setChecked(value); }
