#include "engine/QmVideoOutput.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Answers as a display would, and notes which questions were asked.
class TFakeDisplay final : public IQmDisplayProbe {
public:
    TFakeDisplay(bool direct, QString renderer, bool xvideo)
        : FDirect(direct)
        , FRenderer(std::move(renderer))
        , FXVideo(xvideo)
    {
    }

    bool HasDirectRendering() override
    {
        Asked += QLatin1Char('d');
        return FDirect;
    }
    QString GLRenderer() override
    {
        Asked += QLatin1Char('g');
        return FRenderer;
    }
    bool HasXVideo() override
    {
        Asked += QLatin1Char('x');
        return FXVideo;
    }

    QString Asked;

private:
    bool FDirect;
    QString FRenderer;
    bool FXVideo;
};

} // namespace

TEST(VideoOutput, TheDisplayDecidesWithoutAForcedSink)
{
    struct TCase {
        const char* Forced;
        bool Direct;
        const char* Renderer;
        bool XVideo;
        TQmVideoOutput Expected;
        const char* Asked;
    };
    const TCase cases[] = {
        { "", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", true, voOpenGL,
            "dg" },
        { "auto", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, voOpenGL, "dg" },
        // Software OpenGL: XVideo where the display has it, X11 images otherwise.
        { "", true, "llvmpipe (LLVM 15.0.6, 256 bits)", true, voXVideo, "dgx" },
        { "", true, "softpipe", false, voXImage, "dgx" },
        { "", true, "Software Rasterizer", false, voXImage, "dgx" },
        { "", true, "", true, voXVideo, "dgx" },
        // Without direct rendering the OpenGL driver is not even loaded.
        { "", false, "NVIDIA GeForce", true, voXVideo, "dx" },
        { "", false, "", false, voXImage, "dx" },
        { "bogus", false, "", false, voXImage, "dx" },
        // A forced sink asks nothing.
        { "ximagesink", true, "NVIDIA GeForce", true, voXImage, "" },
        { "GLImageSink", false, "", false, voOpenGL, "" },
        { "xvimagesink", false, "", false, voXVideo, "" },
    };
    for (const TCase& c : cases) {
        TFakeDisplay display(c.Direct, QString::fromUtf8(c.Renderer), c.XVideo);
        EXPECT_EQ(ChooseVideoOutput(QString::fromUtf8(c.Forced), display), c.Expected)
            << c.Forced << " " << c.Renderer;
        EXPECT_EQ(display.Asked, QLatin1String(c.Asked)) << c.Forced << " " << c.Renderer;
    }
}

TEST(VideoOutput, ThisDisplayWithoutGraphicsCardGetsXImages)
{
    // The test session's display is Xvfb: OpenGL only through llvmpipe, no XVideo.
    ASSERT_TRUE(InitMediaFramework());
    const auto probe = CreateDisplayProbe();
    EXPECT_FALSE(probe->HasDirectRendering());
    EXPECT_FALSE(probe->HasXVideo());
    EXPECT_EQ(ChooseVideoOutput(QString(), *probe), voXImage);
    EXPECT_EQ(VideoOutputName(voXImage), QStringLiteral("ximagesink"));
}
