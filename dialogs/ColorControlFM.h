#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TFMColorControl;

// sender, brightness, contrast, hue, saturation, gamma
using TQmColorsChangeEvent = std::function<void(TFMColorControl*, int, int, int, int, int)>;

// The colour control tool window: five bars whose every movement is passed on at once through
// OnColorsChange, in the overlay mixer's units. It has no OK or Cancel: the caller reads the
// values and SaveSettings after the window is closed.
class TFMColorControl : public QDialog {
    Q_OBJECT
public:
    explicit TFMColorControl(QWidget* owner);
    TFMColorControl(const TFMColorControl&) = delete;
    TFMColorControl& operator=(const TFMColorControl&) = delete;

    // Reading gives a bar's position; writing moves the bar within its range and shows the
    // position in its value label. A bar that really moves reports the change.
    int Brightness() const;
    void SetBrightness(int value);
    int Contrast() const;
    void SetContrast(int value);
    int Hue() const;
    void SetHue(int value);
    int Saturation() const;
    void SetSaturation(int value);
    int Gamma() const;
    void SetGamma(int value);
    bool SaveSettings() const;
    void SetSaveSettings(bool value);
    // Empty while the bars act on the picture. Otherwise the bars and Reset are disabled and the
    // reason is shown under them.
    void SetUnavailableReason(const QString& reason);

    // Called after every change of any bar, with the positions of all five.
    TQmColorsChangeEvent OnColorsChange;

    QLabel* LblBritness = nullptr;
    QLabel* LblContrast = nullptr;
    QLabel* LblHue = nullptr;
    QLabel* LblSaturation = nullptr;
    QLabel* LblGama = nullptr;
    QSlider* TrBBritness = nullptr;
    QSlider* TrBContrast = nullptr;
    QSlider* TrBHue = nullptr;
    QSlider* TrBSaturation = nullptr;
    QSlider* TrBGama = nullptr;
    QLabel* LblUnavailable = nullptr;
    QPushButton* BtnResetDefColors = nullptr;
    QCheckBox* ChBSaveSettings = nullptr;

    void BtnResetDefColorsClick();

private:
    void FormCreate();
    // The one change handler of the five bars (each bar's own handler in the form).
    void TrackBarChange(QSlider* bar, QLabel* valueLabel);
    static void WriteBar(QSlider* bar, QLabel* valueLabel, int value);
};
