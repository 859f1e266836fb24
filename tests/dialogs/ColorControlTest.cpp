// The colour control window on its own: ranges and steps of the bars, what each change sends,
// Reset, and its texts from a language file.
#include "dialogs/ColorControlFM.h"
#include "i18n/LngMgr.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using TColors = std::array<int, 5>;

// Gives each test its own window, never shown, and a log of the value sets it sends. All lists
// here keep one order: brightness, contrast, hue, saturation, gamma.
class ColorControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        Dialog.OnColorsChange = [this](TFMColorControl* sender, int b, int c, int h, int s, int g) {
            EXPECT_EQ(sender, &Dialog);
            Calls.push_back({ b, c, h, s, g });
        };
    }

    // Writes the values the way the main window fills the window, before OnColorsChange is set.
    void Fill(const TColors& values)
    {
        const TQmColorsChangeEvent handler = std::move(Dialog.OnColorsChange);
        // A moved-from callable need not be empty, so it is cleared explicitly; otherwise the
        // writes below could land in Calls.
        Dialog.OnColorsChange = nullptr;
        Dialog.SetBrightness(values[0]);
        Dialog.SetContrast(values[1]);
        Dialog.SetHue(values[2]);
        Dialog.SetSaturation(values[3]);
        Dialog.SetGamma(values[4]);
        Dialog.OnColorsChange = handler;
    }

    // Read back from the window and not from what was written, so limits applied by the bars show
    // up.
    TColors Values() const
    {
        return { Dialog.Brightness(), Dialog.Contrast(), Dialog.Hue(), Dialog.Saturation(),
            Dialog.Gamma() };
    }

    std::vector<QString> Labels() const
    {
        std::vector<QString> texts;
        for (const QLabel* label : { Dialog.LblBritness, Dialog.LblContrast, Dialog.LblHue,
                 Dialog.LblSaturation, Dialog.LblGama })
            texts.push_back(label->text());
        return texts;
    }

    TFMColorControl Dialog { nullptr };
    std::vector<TColors> Calls;
};

// What the Reset button sets, in the shared order. Tests also use it as a starting point from
// which every key step can move its bar.
const TColors ResetValues = { 750, 10000, 0, 10000, 1 };

TEST_F(ColorControlTest, TheFormAsDesigned)
{
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Color Control"));
    EXPECT_EQ(Dialog.windowType(), Qt::Tool);
    EXPECT_EQ(Dialog.size(), QSize(274, 256));
    EXPECT_EQ(Values(), (TColors { 0, 0, 0, 0, 1 }));
    // The labels still hold their design text here; they show a bar's value only once it has been
    // set or moved, as the tests below check.
    EXPECT_EQ(Labels(), std::vector<QString>(5, QStringLiteral("10000")));
    EXPECT_FALSE(Dialog.SaveSettings());
    EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("LblBritnessCaption"))->text(),
        QStringLiteral("Britness : "));
    EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("LblGamaCaption"))->text(),
        QStringLiteral("Gama : "));
    EXPECT_EQ(Dialog.BtnResetDefColors->text(), QStringLiteral("Reset"));
    EXPECT_EQ(Dialog.ChBSaveSettings->text(), QStringLiteral("Save Settings"));
}

TEST_F(ColorControlTest, RangesAndStepsOfTheBars)
{
    struct Row {
        // A pointer to member, so one table can name the bars without a window; it is applied to
        // Dialog in the loop.
        QSlider* TFMColorControl::*Bar;
        int Min, Max, Line, Page;
    };
    const Row rows[] = {
        { &TFMColorControl::TrBBritness, 0, 10000, 10, 100 },
        { &TFMColorControl::TrBContrast, 0, 20000, 10, 100 },
        { &TFMColorControl::TrBHue, -180, 180, 5, 10 },
        { &TFMColorControl::TrBSaturation, 0, 20000, 10, 100 },
        { &TFMColorControl::TrBGama, 1, 500, 5, 10 },
    };
    // Starts each bar where all four keys change it. Hue, for example, goes 0, 5, 15, 180, -180. A
    // key pressed at the end of a bar would send nothing and upset the count below.
    Fill(ResetValues);
    for (const Row& row : rows) {
        QSlider* bar = Dialog.*row.Bar;
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_EQ(bar->minimum(), row.Min);
        EXPECT_EQ(bar->maximum(), row.Max);
        const int start = bar->value();
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(bar->value(), start + row.Line);
        QTest::keyClick(bar, Qt::Key_PageUp);
        EXPECT_EQ(bar->value(), start + row.Line + row.Page);
        QTest::keyClick(bar, Qt::Key_End);
        EXPECT_EQ(bar->value(), row.Max);
        QTest::keyClick(bar, Qt::Key_Home);
        EXPECT_EQ(bar->value(), row.Min);
    }
    // Every key that moved a bar sent all five values.
    EXPECT_EQ(Calls.size(), 20u);
}

TEST_F(ColorControlTest, StoredValuesShowOnBarsAndLabelsAndSendNothing)
{
    Fill(ResetValues);
    EXPECT_EQ(Values(), ResetValues);
    // Hue and gamma already stood at 0 and 1, so their bars did not move, yet their labels must
    // still change from the design text.
    EXPECT_EQ(Labels(),
        (std::vector<QString> { QStringLiteral("750"), QStringLiteral("10000"), QStringLiteral("0"),
            QStringLiteral("10000"), QStringLiteral("1") }));
    EXPECT_TRUE(Calls.empty());
}

TEST_F(ColorControlTest, HueToMinus180SendsAllFiveOnce)
{
    Fill({ 5000, 12000, 20, 9000, 7 });
    // Moves the bar itself, as a user would, and not through SetHue, with the handler in place.
    Dialog.TrBHue->setValue(-180);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0], (TColors { 5000, 12000, -180, 9000, 7 }));
    EXPECT_EQ(Dialog.LblHue->text(), QStringLiteral("-180"));

    // A write of the current position is no change.
    Dialog.SetHue(-180);
    EXPECT_EQ(Calls.size(), 1u);
}

TEST_F(ColorControlTest, ValuesOutOfRangeStopAtTheBarsEnds)
{
    Fill({ 20000, -5, 999, 30000, 0 });
    // Each value stops at the nearer end: 999 becomes 180 for hue, and gamma 0 becomes 1. The
    // labels show the limited value, not the one passed in.
    EXPECT_EQ(Values(), (TColors { 10000, 0, 180, 20000, 1 }));
    EXPECT_EQ(Labels(),
        (std::vector<QString> { QStringLiteral("10000"), QStringLiteral("0"), QStringLiteral("180"),
            QStringLiteral("20000"), QStringLiteral("1") }));
}

TEST_F(ColorControlTest, Reset)
{
    Fill(ResetValues);
    Dialog.BtnResetDefColors->click();
    EXPECT_TRUE(Calls.empty()) << "the bars already showed the reset values";

    // Saturation already has its reset value, so only four of the five bars move and four calls
    // are expected.
    Fill({ 0, 0, 90, 10000, 200 });
    Dialog.BtnResetDefColors->click();
    // One call per bar that moved, each with all five; the last carries the reset values.
    EXPECT_EQ(Calls,
        (std::vector<TColors> { { 750, 0, 90, 10000, 200 }, { 750, 10000, 90, 10000, 200 },
            { 750, 10000, 0, 10000, 200 }, ResetValues }));
    EXPECT_EQ(Values(), ResetValues);
}

TEST(ColorControlTranslation, ALanguageFileTranslatesTheWindow)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Test.lng"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The section is the window's class name and the keys are a control's name with its property.
    // The quotes keep the blank at the end of the gamma caption, which the check below includes.
    file.write("[TFMColorControl]\r\nCaption=Farben\r\nLblGamaCaption.Caption=\"Gamma : \"\r\n"
               "ChBSaveSettings.Caption=Speichern\r\n");
    // Closing writes out the buffered text before the language manager reads the file.
    file.close();
    // Set before the window is built, since its texts are checked straight after construction.
    LanguageManager = new TLanguageManager(path);
    {
        TFMColorControl dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Farben"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("LblGamaCaption"))->text(),
            QStringLiteral("Gamma : "));
        EXPECT_EQ(dialog.ChBSaveSettings->text(), QStringLiteral("Speichern"));
    }
    // The inner scope has already destroyed the window, so nothing of it is left when the manager
    // goes. The pointer is then cleared so that later tests do not meet a deleted object.
    delete LanguageManager;
    LanguageManager = nullptr;
}

} // namespace
