#include "engine/QmVideoOutput.h"
#include "tests/engine/EngineTestSupport.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Answers as a display would, and notes which questions were asked.
class TFakeDisplay : public IQmDisplayProbe {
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

// A broken OpenGL driver can hang the question for good; the picture cannot wait for it.
TEST(VideoOutput, ADisplayThatDoesNotAnswerGetsXImagesWithinSeconds)
{
    struct THungDisplay final : TFakeDisplay {
        explicit THungDisplay(std::shared_future<void> released)
            : TFakeDisplay(true, QStringLiteral("AMD Radeon RX 6600"), true)
            , Released(std::move(released))
        {
        }
        bool HasDirectRendering() override
        {
            Released.wait();
            return TFakeDisplay::HasDirectRendering();
        }
        std::shared_future<void> Released;
    };
    qunsetenv("QM_VIDEO_SINK");
    std::promise<void> release;
    StartVideoOutputChoice(QString(), std::make_unique<THungDisplay>(release.get_future().share()));
    // Released later by itself, so that a wait without a limit ends too, with OpenGL.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::seconds(6));
        release.set_value();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CurrentVideoOutput(), voXImage);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(4));
    releaser.join();
    // The run keeps the output it started with.
    EXPECT_EQ(CurrentVideoOutput(), voXImage);
}
