// Meters, readouts and lights from the values processing leaves in the
// effect: levels in tenths of dB, the three gate lights, the clip light
// sequence over timer ticks, and the clicks that reset them.
#include "editor_fixture.h"

#include "controls/gdi_count.h"

using namespace editortest;

namespace {

class EditorMeters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.effect);
        ASSERT_TRUE(plugin.openEditor());
        off = image(kIdClipLightL);  // both clip lights start dark
        ASSERT_NE(nullptr, off) << "indicator bitmaps missing";
    }
    HBITMAP image(int id) const {
        return reinterpret_cast<HBITMAP>(SendMessageA(plugin.control(id), STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    int32_t meterMax(int id) const {
        int32_t a = 12345, b = 12345;
        SendMessageA(plugin.control(id), MTRM_GETMAX, (WPARAM)&a, (LPARAM)&b);
        return a;
    }
    void feed(float scL, float scR, float outL, float outR, float gain) {
        MeterBlock& m = plugin.gate()->engine().meters;
        m.scPeakL = scL;
        m.scPeakR = scR;
        m.outPeakL = outL;
        m.outPeakR = outR;
        m.minGain = gain;
        m.meterReset = 0;
    }
    Instance plugin;
    HBITMAP off = nullptr;
};

std::string readoutOf(const char* a, int blanks, const char* b) { return a + std::string(blanks, ' ') + b; }

}  // namespace

TEST(EditorMeterText, PeaksInTenthsOfDecibels) {
    struct Case {
        float peak;
        int32_t tenths;
    };
    const Case cases[] = {{1.0f, 0}, {0.5f, -60}, {0.0001f, -800}, {0.0f, -9999}, {2.0f, 60},
                          {-1.0f, -9999}, {NAN, -9999}, {1e-30f, -6000}};
    for (const Case& c : cases) EXPECT_EQ(c.tenths, peakToTenths(c.peak)) << c.peak;
}

TEST(EditorMeterText, PairKeepsAtLeastOneBlank) {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    LOGFONTA small = {}, huge = {};
    lstrcpyA(small.lfFaceName, "Arial");
    small.lfHeight = 12;
    lstrcpyA(huge.lfFaceName, "Arial");
    huge.lfHeight = 60;
    HFONT smallFont = gdiCreateFontIndirect(&small);
    HFONT hugeFont = gdiCreateFontIndirect(&huge);
    const long before = gdiLiveObjects();

    auto width = [window](HFONT font, const char* text) {
        HDC dc = GetDC(window);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size = {};
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        return (int)size.cx;
    };
    char text[64];
    formatMeterPair(window, smallFont, -9999, -9999, text, sizeof(text));
    int blanks = (47 - 2 * width(smallFont, "-Inf")) / 3;
    EXPECT_EQ(readoutOf("-Inf", blanks < 1 ? 1 : blanks, "-Inf"), text);
    formatMeterPair(window, smallFont, -1000, -999, text, sizeof(text));  // -100.0 is below -99.9
    EXPECT_EQ(0, std::string(text).find("-Inf ")) << text;
    EXPECT_EQ(std::string(text).size() - 6, std::string(text).rfind(" -99.9")) << text;
    formatMeterPair(window, hugeFont, -123, 60, text, sizeof(text));
    EXPECT_STREQ("-12.3 6.0", text);
    EXPECT_EQ(before, gdiLiveObjects());

    gdiDeleteObject(smallFont);
    gdiDeleteObject(hugeFont);
    DestroyWindow(window);
}

TEST_F(EditorMeters, LevelsReadoutsAndGateLights) {
    feed(1.0f, 0.5f, 0.0001f, 0.0f, 1.0f);
    plugin.tick();
    EXPECT_EQ(1, plugin.gate()->engine().meters.meterReset.load());
    EXPECT_EQ(0, meterMax(kIdMeterSidechainL));
    EXPECT_EQ(-60, meterMax(kIdMeterSidechainR));
    EXPECT_EQ(-800, meterMax(kIdMeterOutputL));
    EXPECT_EQ(-9999, meterMax(kIdMeterOutputR));
    const std::string left = plugin.text(kIdReadoutSidechain);
    EXPECT_EQ(0u, left.find("0.0 ")) << left;
    EXPECT_EQ(left.size() - 5, left.rfind(" -6.0")) << left;
    const std::string right = plugin.text(kIdReadoutOutput);
    EXPECT_EQ(0u, right.find("-80.0 ")) << right;
    EXPECT_EQ(right.size() - 5, right.rfind(" -Inf")) << right;

    // Exactly 1.0 lights only the open light, 0.5 only the moving one, 0.0
    // only the closed one.
    const HBITMAP green = image(kIdGateOpenLight);
    EXPECT_NE(off, green);
    EXPECT_EQ(off, image(kIdGateMovingLight));
    EXPECT_EQ(off, image(kIdGateClosedLight));
    feed(0, 0, 0, 0, 0.5f);
    plugin.tick();
    const HBITMAP yellow = image(kIdGateMovingLight);
    EXPECT_EQ(off, image(kIdGateOpenLight));
    EXPECT_NE(off, yellow);
    EXPECT_NE(green, yellow);
    EXPECT_EQ(off, image(kIdGateClosedLight));
    feed(0, 0, 0, 0, 0.0f);
    plugin.tick();
    EXPECT_EQ(off, image(kIdGateOpenLight));
    EXPECT_EQ(off, image(kIdGateMovingLight));
    const HBITMAP red = image(kIdGateClosedLight);
    EXPECT_NE(off, red);
    EXPECT_NE(yellow, red);
    EXPECT_NE(green, red);
    // The edges: 0.999 is open, 0.001 is moving.
    feed(0, 0, 0, 0, 0.999f);
    plugin.tick();
    EXPECT_EQ(green, image(kIdGateOpenLight));
    feed(0, 0, 0, 0, 0.001f);
    plugin.tick();
    EXPECT_EQ(yellow, image(kIdGateMovingLight));
    EXPECT_EQ(off, image(kIdGateClosedLight));

    // The maxima stay until the readout is clicked; with silence it then
    // shows two "-Inf".
    EXPECT_EQ(0, meterMax(kIdMeterSidechainL));
    plugin.command(kIdReadoutSidechain, 0);
    EXPECT_EQ(-9999, meterMax(kIdMeterSidechainL));
    EXPECT_EQ(-9999, meterMax(kIdMeterSidechainR));
    EXPECT_EQ(-800, meterMax(kIdMeterOutputL));  // the other side keeps its own
    const std::string cleared = plugin.text(kIdReadoutSidechain);
    EXPECT_EQ(0u, cleared.find("-Inf ")) << cleared;
    EXPECT_EQ(cleared.size() - 5, cleared.rfind(" -Inf")) << cleared;
}

TEST_F(EditorMeters, ClipLightBrightForFiveTicksThenDimUntilClicked) {
    GateEffect* g = plugin.gate();
    feed(0, 0, 0, 0, 1.0f);
    g->engine().clipCount[0] = 6;  // processing saw a sample beyond full scale
    std::vector<HBITMAP> shown;
    for (int tick = 0; tick < 8; ++tick) {
        plugin.tick();
        shown.push_back(image(kIdClipLightL));
        EXPECT_EQ(off, image(kIdClipLightR)) << tick;
    }
    const HBITMAP bright = shown[0];
    EXPECT_NE(off, bright);
    for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(bright, shown[tick]) << tick;
    const HBITMAP dim = shown[5];
    EXPECT_NE(off, dim);
    EXPECT_NE(bright, dim);
    EXPECT_EQ(dim, shown[6]);
    EXPECT_EQ(dim, shown[7]);
    EXPECT_EQ(1, g->engine().clipCount[0].load());

    // The bright clip light and the closed gate light are the same red.
    feed(0, 0, 0, 0, 0.0f);
    plugin.tick();
    EXPECT_EQ(bright, image(kIdGateClosedLight));

    // A click on either light clears both, from the next tick.
    g->engine().clipCount[1] = 6;
    plugin.tick();
    EXPECT_EQ(bright, image(kIdClipLightR));
    plugin.command(kIdClipLightR, STN_CLICKED);
    EXPECT_EQ(0, g->engine().clipCount[0].load());
    EXPECT_EQ(0, g->engine().clipCount[1].load());
    plugin.tick();
    EXPECT_EQ(off, image(kIdClipLightL));
    EXPECT_EQ(off, image(kIdClipLightR));

    // A clip shown when the window closed is shown again after reopening.
    g->engine().clipCount[0] = 1;
    plugin.tick();
    EXPECT_EQ(dim, image(kIdClipLightL));
    plugin.closeEditor();
    ASSERT_TRUE(plugin.openEditor());
    const HBITMAP offAgain = image(kIdClipLightL);  // bitmaps are loaded afresh
    plugin.tick();
    EXPECT_NE(offAgain, image(kIdClipLightL));
}
