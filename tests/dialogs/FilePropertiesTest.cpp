// The file properties dialog on a playing clip and the property pages it opens: the list of
// the graph's filters, editors per property type, live changes that reach the picture, and the
// values and states in which a change is refused.

#include "dialogs/FilePropertiesFM.h"
#include "dialogs/QmPropertyFrame.h"
#include "engine/QmFilterClass.h"
#include "engine/QmMedia.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <set>

namespace {

constexpr int Timeout = 15000;

// A light grey picture, long enough to play through a test.
QString GreyClip()
{
    return QmMediaFixtures::Clip(QStringLiteral("grey-320x240.mkv"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=0xC0C0C0:size=320x240:rate=10:duration=30"),
            QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv444p"), QStringLiteral("-f"), QStringLiteral("matroska") });
}

class FilePropertiesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Clip = GreyClip();
        if (Clip.isEmpty())
            GTEST_SKIP() << "ffmpeg cannot make the clip";
        QM_REQUIRE_DECODER("video/x-ffv, ffvversion=(int)1");
        // In the bottom-right corner, where other windows are least likely to be.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        Panel.setGeometry(screen.right() - 340, screen.bottom() - 260, 320, 240);
        Panel.setStyleSheet(QStringLiteral("background: black"));
        Player = std::make_unique<TQmMDAPlayer>(nullptr);
        Player->SetOwnerWindow(Panel.winId());
        Panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
        auto balance = std::make_unique<TQmGraphFilter>();
        balance->Name = QStringLiteral("Video Balance");
        balance->CLSID = ClsidOfFactory(QStringLiteral("videobalance"));
        Filters.Add(std::move(balance));
        Player->Open(Clip, &Filters);
        Player->FitVideo();
        Player->Play();
    }

    void TearDown() override
    {
        if (Player && Player->GetState() != psClosed)
            Player->Close();
    }

    // The mean grey level of what the screen shows in the panel.
    int PanelBrightness()
    {
        Panel.windowHandle()->raise();
        const QPoint at = Panel.mapToGlobal(QPoint(0, 0));
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, at.x(), at.y(), Panel.width(), Panel.height())
                                .toImage();
        qint64 sum = 0;
        int count = 0;
        for (int y = 0; y < shot.height(); y += 8) {
            for (int x = 0; x < shot.width(); x += 8, ++count)
                sum += qGray(shot.pixel(x, y));
        }
        return count ? int(sum / count) : 0;
    }

    QString Clip;
    QWidget Panel;
    TQmGraphFilterList Filters;
    std::unique_ptr<TQmMDAPlayer> Player;
};

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A double click of the left button on item, as the window system delivers it: press and
// release, then the double click and its release (QTest's double click on a widget is the third
// event alone).
void DoubleClick(QListWidget* list, QListWidgetItem* item)
{
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

double DoubleOf(const TQmFilter& filter, const char* property)
{
    double value = 0;
    g_object_get(filter.Element(), property, &value, nullptr);
    return value;
}

} // namespace

TEST_F(FilePropertiesTest, ListsTheGraphsFiltersWithAndWithoutTheHideCheck)
{
    TFMFileProperties dialog(nullptr);
    dialog.Graph = Player->GetGraph();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Every filter, those inside bins too, in enumeration order.
    const std::vector<TQmFilter> top = dialog.Graph->EnumFilters();
    ASSERT_FALSE(top.empty());
    ASSERT_GT(dialog.PropFilters.Count(), int(top.size()));
    EXPECT_EQ(dialog.PropFilters.Items(0)->Name, top.front().Name());
    std::set<QString> topNames;
    for (const TQmFilter& filter : top)
        topNames.insert(filter.Name());
    int nested = 0;
    int withPage = 0;
    for (const auto& entry : dialog.PropFilters) {
        nested += topNames.count(entry->Name) ? 0 : 1;
        withPage += entry->HasPropertyPage ? 1 : 0;
    }
    EXPECT_GT(nested, 0);
    ASSERT_LT(withPage, dialog.PropFilters.Count()) << "every filter has a page";

    // Checked: only the filters with a page, the first selected.
    EXPECT_TRUE(dialog.ChBHideFWOPropPage->isChecked());
    EXPECT_EQ(dialog.LBFilters->count(), withPage);
    EXPECT_TRUE(Texts(dialog.LBFilters).contains(QStringLiteral("Video Balance")));
    EXPECT_EQ(dialog.LBFilters->currentRow(), 0);
    EXPECT_TRUE(dialog.BtnProperties->isEnabled());

    // Unchecked: all of them, those without a page in grey; the first is selected again.
    dialog.LBFilters->setCurrentRow(1);
    dialog.ChBHideFWOPropPage->click();
    ASSERT_EQ(dialog.LBFilters->count(), dialog.PropFilters.Count());
    EXPECT_EQ(dialog.LBFilters->currentRow(), 0);
    const QColor grey = dialog.LBFilters->palette().color(QPalette::Disabled, QPalette::Text);
    int greyRow = -1;
    for (int i = 0; i < dialog.LBFilters->count(); ++i) {
        const bool page = dialog.PropFilters.Items(i)->HasPropertyPage;
        EXPECT_EQ(dialog.LBFilters->item(i)->foreground().color() == grey, !page) << i;
        if (!page && greyRow < 0)
            greyRow = i;
    }

    // A filter without a page: the command is off, and a double click opens nothing.
    dialog.LBFilters->setCurrentRow(greyRow);
    EXPECT_FALSE(dialog.BtnProperties->isEnabled());
    EXPECT_FALSE(dialog.acFilterProperties->isEnabled());
    QTimer::singleShot(2000, [] {
        if (QWidget* opened = QApplication::activeModalWidget())
            opened->close();
    });
    DoubleClick(dialog.LBFilters, dialog.LBFilters->item(greyRow));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog.LBFilters->currentRow(), greyRow);
}

TEST_F(FilePropertiesTest, ThePropertiesButtonAndADoubleClickOpenThePageOfTheSelectedFilter)
{
    TFMFileProperties dialog(nullptr);
    dialog.Graph = Player->GetGraph();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QList<QListWidgetItem*> found
        = dialog.LBFilters->findItems(QStringLiteral("Video Balance"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dialog.LBFilters->setCurrentItem(found.front());

    QString opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* frame = qobject_cast<TQmPropertyFrame*>(QApplication::activeModalWidget())) {
            opened = frame->windowTitle();
            frame->BtnClose->click();
        }
    });
    poll.start(20);
    dialog.BtnProperties->click();
    EXPECT_EQ(opened, QStringLiteral("Video Balance"));

    // A double click on the list selects the row under the pointer and opens its page.
    opened.clear();
    dialog.LBFilters->setCurrentRow(found.front() == dialog.LBFilters->item(0) ? 1 : 0);
    DoubleClick(dialog.LBFilters, found.front());
    EXPECT_EQ(opened, QStringLiteral("Video Balance"));
}

TEST_F(FilePropertiesTest, APageChangeReachesThePictureAndRefusedValuesAreReported)
{
    const TQmFilter balance = Player->GetGraph()->FindFilterByName(QStringLiteral("Video Balance"));
    ASSERT_TRUE(balance);
    int before = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (before = PanelBrightness()) > 150; }, Timeout))
        << "the clip is not on the screen: " << before;

    TQmPropertyFrame frame(balance, nullptr);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Video Balance"));
    frame.show();
    auto* brightness = qobject_cast<QLineEdit*>(frame.Editor(QStringLiteral("brightness")));
    ASSERT_TRUE(brightness);
    EXPECT_TRUE(brightness->isEnabled());
    brightness->setText(QStringLiteral("-0.8"));
    QTest::keyClick(brightness, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(DoubleOf(balance, "brightness"), -0.8);
    EXPECT_TRUE(frame.LblStatus->text().isEmpty());
    int after = before;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (after = PanelBrightness()) < before - 60; }, Timeout))
        << before << " → " << after;

    // Outside the range, or no number: refused with a message, nothing applied.
    for (const char* refused : { "5", "-1.5", "bright" }) {
        brightness->setText(QString::fromUtf8(refused));
        QTest::keyClick(brightness, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(DoubleOf(balance, "brightness"), -0.8) << refused;
        EXPECT_TRUE(frame.LblStatus->text().contains(QStringLiteral("-1")))
            << frame.LblStatus->text().toStdString();
        EXPECT_EQ(brightness->text(), QStringLiteral("-0.8"));
    }
}

TEST(PropertyFrame, EditorsFollowThePropertyTypes)
{
    ASSERT_TRUE(InitMediaFramework());
    // An enum offers its values.
    const TQmFilter source = MakeFilter("videotestsrc");
    TQmPropertyFrame sourcePage(source, nullptr);
    auto* pattern = qobject_cast<QComboBox*>(sourcePage.Editor(QStringLiteral("pattern")));
    ASSERT_TRUE(pattern);
    const int ball = pattern->findText(QStringLiteral("ball"));
    ASSERT_GE(ball, 0);
    pattern->setCurrentIndex(ball);
    Q_EMIT pattern->activated(ball);
    int value = 0;
    g_object_get(source.Element(), "pattern", &value, nullptr);
    EXPECT_EQ(value, pattern->itemData(ball).toInt());
    // A boolean is a check box.
    auto* live = qobject_cast<QCheckBox*>(sourcePage.Editor(QStringLiteral("is-live")));
    ASSERT_TRUE(live);
    live->click();
    gboolean isLive = FALSE;
    g_object_get(source.Element(), "is-live", &isLive, nullptr);
    EXPECT_EQ(bool(isLive), live->isChecked());
    // GstObject's own properties belong to the graph.
    EXPECT_FALSE(sourcePage.Editor(QStringLiteral("name")));

    // A read-only property is shown, not editable.
    const TQmFilter sink = MakeFilter("fakesink");
    TQmPropertyFrame sinkPage(sink, nullptr);
    auto* message = qobject_cast<QLineEdit*>(sinkPage.Editor(QStringLiteral("last-message")));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isReadOnly());
    TQmFilterProperties properties(sink);
    QString error;
    EXPECT_FALSE(properties.SetValue(
        properties.IndexOf(QStringLiteral("last-message")), QStringLiteral("x"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyFrame, APropertyThatCannotChangeInTheCurrentStateIsOffUntilItCan)
{
    ASSERT_TRUE(InitMediaFramework());
    QM_REQUIRE_CLIP(clip, GreyClip());
    const TQmFilter source = MakeFilter("filesrc");
    g_object_set(source.Element(), "location", clip.toUtf8().constData(), nullptr);
    ASSERT_NE(gst_element_set_state(source.Element(), GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);

    TQmPropertyFrame page(source, nullptr);
    QWidget* location = page.Editor(QStringLiteral("location"));
    ASSERT_TRUE(location);
    EXPECT_FALSE(location->isEnabled());
    TQmFilterProperties properties(source);
    QString error;
    EXPECT_FALSE(properties.SetValue(
        properties.IndexOf(QStringLiteral("location")), QStringLiteral("/elsewhere"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(properties.Value(properties.IndexOf(QStringLiteral("location"))).toString(), clip);

    gst_element_set_state(source.Element(), GST_STATE_NULL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return location->isEnabled(); }, Timeout));
}
