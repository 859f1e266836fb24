// The box must stay on top of a video sink drawing into a native child window of the panel,
// also when that window was created after the box.
#include "controls/QmOSD.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <gtest/gtest.h>
#include <memory>

namespace {

struct TPipelineDeleter {
    void operator()(GstElement* pipeline) const
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};
using TPipeline = std::unique_ptr<GstElement, TPipelineDeleter>;

bool IsVideoBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

// Waits until the screen (whatever window shows it) has a colour that passes test at a point
// of widget.
template <typename T> bool ScreenShows(const QWidget& widget, QPoint at, T test)
{
    return QTest::qWaitFor(
        [&] {
            const QPoint global = widget.mapToGlobal(at);
            return test(QGuiApplication::primaryScreen()
                            ->grabWindow(0, global.x(), global.y(), 1, 1)
                            .toImage()
                            .pixelColor(0, 0));
        },
        5000);
}

} // namespace

TEST(QmOSDVideo, StaysAboveANativeVideoWindow)
{
    gst_init(nullptr, nullptr);
    QWidget window;
    window.resize(320, 240);
    QWidget panel(&window);
    panel.setGeometry(window.rect());
    panel.setStyleSheet(QStringLiteral("background: black"));
    TQmOSD osd(&panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    osd.ShowText(QStringLiteral("Stop"));

    // The player's video window comes later and is stacked above everything before it.
    QWidget video(&panel);
    video.setAttribute(Qt::WA_NativeWindow);
    video.setUpdatesEnabled(false);
    video.setGeometry(panel.rect());
    video.show();

    TPipeline pipeline(gst_parse_launch("videotestsrc is-live=true pattern=blue ! "
                                        "video/x-raw,width=320,height=240,framerate=30/1 ! "
                                        "videoconvert ! ximagesink name=sink",
        nullptr));
    if (!pipeline)
        GTEST_SKIP() << "ximagesink is not available";
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink");
    ASSERT_NE(sink, nullptr);
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), video.winId());
    gst_object_unref(sink);
    ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    ASSERT_TRUE(ScreenShows(video, QPoint(310, 10), IsVideoBlue));

    osd.ShowText(QStringLiteral("Play"));
    const QPoint bevelInside(1, osd.height() / 2);
    const auto isSilver = [](const QColor& c) { return c == QColor(192, 192, 192); };
    ASSERT_TRUE(ScreenShows(osd, bevelInside, isSilver));

    // Later frames do not paint over it.
    gint64 shown = 0;
    gst_element_query_position(pipeline.get(), GST_FORMAT_TIME, &shown);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            gint64 now = 0;
            return gst_element_query_position(pipeline.get(), GST_FORMAT_TIME, &now)
                && now > shown + 300 * GST_MSECOND;
        },
        5000));
    EXPECT_TRUE(ScreenShows(osd, bevelInside, isSilver));
    EXPECT_TRUE(ScreenShows(video, QPoint(osd.x() - 5, 10), IsVideoBlue));

    osd.HideText();
    EXPECT_TRUE(ScreenShows(video, osd.geometry().center(), IsVideoBlue));
}
