#pragma once

#include "engine/QmFilterGraph.h"

#include <QObject>
#include <QThread>

#include <gst/gst.h>

#include <gtest/gtest.h>
#include <vector>

// Skips the test when the clip cannot be made here.
#define QM_REQUIRE_CLIP(variable, maker)                                                           \
    const QString variable = maker;                                                                \
    if (variable.isEmpty())                                                                        \
    GTEST_SKIP() << "ffmpeg cannot make " #maker

// Skips the test when GStreamer has no decoder for caps (a caps text).
#define QM_REQUIRE_DECODER(caps)                                                                   \
    if (!HasDecoderFor(caps))                                                                      \
    GTEST_SKIP() << "no decoder for " << caps

bool HasDecoderFor(const char* caps);
bool HasElement(const char* factory);
// Where the stream leaving or entering pin comes from or goes to: the name of the filter at the
// other end of its link, or empty.
QString PeerFilterName(const TQmPin& pin);
TQmPin PinNamed(const TQmFilter& filter, const char* name);
// Where the video leaving pin goes past the subtitle overlay, which every video stream passes
// last before its renderer; empty when pin does not lead into the overlay.
QString PeerPastSubtitleOverlay(const TQmPin& pin);
GstState StateOf(const TQmFilter& filter);
TQmFilter MakeFilter(const char* factory);
// Every element inside bin, at any depth; the bin holds them.
std::vector<GstElement*> ElementsIn(GstBin* bin);

// Receives graph notifications and notes what it saw.
class TQmNotifyReceiver : public QObject {
public:
    static constexpr QEvent::Type Message = QEvent::Type(QEvent::User + 100);
    int Count = 0;
    quintptr LastParam = 0;
    bool OffGuiThread = false;

protected:
    bool event(QEvent* event) override;
};

// Readable QString values in gtest's failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
