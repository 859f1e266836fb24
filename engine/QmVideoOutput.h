#pragma once

// Which video sink draws the picture, decided once per run.
//
// A software OpenGL renderer (Mesa's llvmpipe, softpipe or swrast, as on virtual machines,
// remote desktops and machines without GPU drivers) costs several cores and drops most frames,
// so OpenGL is only used when the display's renderer is hardware. Otherwise XVideo, when the
// display has an adaptor (it converts and scales on the graphics card), and otherwise plain
// shared-memory X11 images, which the pipeline has to convert and scale itself.
//
// The user's setting forces a sink; so does the environment variable QM_VIDEO_SINK, which
// wins over the setting (for support). Both take the sink's GStreamer name ("glimagesink",
// "xvimagesink", "ximagesink"); anything else, or "auto", leaves the choice to the display.

#include <QString>

#include <memory>

enum TQmVideoOutput { voOpenGL, voXVideo, voXImage };

// What the display is asked, each question at most once and only when the answer matters.
// The one seam the choice depends on; tests hand in their own answers.
class IQmDisplayProbe {
public:
    virtual ~IQmDisplayProbe() = default;
    // The X server renders OpenGL directly on a graphics card (DRI or NVIDIA's GLX); without
    // it OpenGL can only be software or indirect, and its renderer need not be loaded.
    virtual bool HasDirectRendering() = 0;
    // The OpenGL renderer string (GL_RENDERER); empty when no context can be made.
    virtual QString GLRenderer() = 0;
    // An XVideo adaptor takes raw video on this display.
    virtual bool HasXVideo() = 0;
};

// The output for forced (a sink name, empty or "auto" for none) and what probe says.
TQmVideoOutput ChooseVideoOutput(const QString& forced, IQmDisplayProbe& probe);
// Whether an OpenGL renderer string names one of Mesa's software rasterisers.
bool IsSoftwareRenderer(const QString& renderer);
// The GStreamer name of the output's sink.
QString VideoOutputName(TQmVideoOutput output);
// The probe that asks the real display.
std::unique_ptr<IQmDisplayProbe> CreateDisplayProbe();

// Starts deciding the output of this run, on a thread of its own so the window can be built
// meanwhile; setting is the user's forced sink, or empty; probe asks in place of the display
// when given. Only the first call counts.
void StartVideoOutputChoice(
    const QString& setting, std::unique_ptr<IQmDisplayProbe> probe = nullptr);
// The output of this run, the same for every call; waits for the decision (starting it without
// a setting if needed), but a couple of seconds at most: X11 images when it has not come by then.
TQmVideoOutput CurrentVideoOutput();
