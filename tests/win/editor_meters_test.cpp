// Meters, readouts and lights from the values processing leaves in the
// effect: levels in tenths of dB, the three gate lights, the clip light
// sequence over timer ticks, and the clicks that reset them.
#include "editor_fixture.h"

#include <algorithm>
#include <cstdio>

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
    // What a light shows, by colour: "off" (dark grey), "dark red", "red",
    // "green" or "yellow" from its centre pixel, followed by a complaint when
    // its pixels are not those of the indicator bitmap of that colour.
    std::string lightShown(int id) const {
        struct Indicator {
            int resource;
            const char* colour;
        };
        static const Indicator kIndicators[] = {
            {111, "off"}, {112, "dark red"}, {113, "red"}, {141, "green"}, {142, "yellow"}};
        const HBITMAP shown = image(id);
        const std::string colour = colourName(centreColour(shown));
        for (const Indicator& indicator : kIndicators) {
            if (colour != indicator.colour) continue;
            HBITMAP expected = LoadBitmapA(pluginModule(), MAKEINTRESOURCEA(indicator.resource));
            const bool same = !bitmapPixels(shown).empty() && bitmapPixels(shown) == bitmapPixels(expected);
            DeleteObject(expected);
            return same ? colour : colour + " (not bitmap " + std::to_string(indicator.resource) + ")";
        }
        return colour;
    }
    static std::string colourName(uint32_t rgb) {
        const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        if (rgb > 0xFFFFFF) return "no bitmap";
        if (r > 160 && g > 160 && b < 140) return "yellow";
        if (g > 160 && r < 160 && b < 160) return "green";
        if (r > 160 && g < 140 && b < 140) return "red";
        if (r >= 60 && r < 160 && g < 50 && b < 50) return "dark red";
        if (std::max(r, std::max(g, b)) < 100 && std::max(r, std::max(g, b)) - std::min(r, std::min(g, b)) < 30)
            return "off";
        char text[16];
        snprintf(text, sizeof(text), "#%06X", rgb);
        return text;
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
        MeterBlock& m = plugin.gate()->engine().shared.meters;
        m.scPeakL = scL;
        m.scPeakR = scR;
        m.outPeakL = outL;
        m.outPeakR = outR;
        m.minGain = gain;
        m.meterReset = 0;
        m.blockFrames = 256;  // as a processed block leaves it
        m.blocks.fetch_add(1);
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
    // The result is 200 * log10(peak) as a whole number: 0.5 gives -60.2, hence -60, and 2.0 gives
    // 60. Zero, negative and NaN have no usable logarithm and give -9999; 1e-30 is tiny but
    // positive and still gives -6000.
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
    // The expected number of blanks is a third of what the two texts leave of 47 pixels: if "-Inf"
    // measured 16, (47 - 32) / 3 = 5. A result below 1 becomes 1, so the texts stay apart.
    int blanks = (47 - 2 * width(smallFont, "-Inf")) / 3;
    EXPECT_EQ(readoutOf("-Inf", blanks < 1 ? 1 : blanks, "-Inf"), text);
    formatMeterPair(window, smallFont, -1000, -999, text, sizeof(text));  // -100.0 is below -99.9
    EXPECT_EQ(0, std::string(text).find("-Inf ")) << text;
    EXPECT_EQ(std::string(text).size() - 6, std::string(text).rfind(" -99.9")) << text;
    // At this height the texts overfill the window, the computed gap falls below 1, and a single
    // blank remains.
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
    EXPECT_EQ(1, plugin.gate()->engine().shared.meters.meterReset.load());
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

TEST_F(EditorMeters, GateLightsFollowTheLowestGain) {
    struct Case {
        float gain;
        const char *open, *moving, *closed;
    };
    // The cases sit on both sides of the limits: 0.999 is open but 0.9985 is moving, 0.001 is
    // moving but 0.0009 is closed. The final 1.0 follows a closed gate and shows that the red
    // light does not stay lit from an earlier tick.
    const Case cases[] = {
        {1.0f, "green", "off", "off"},      {0.999f, "green", "off", "off"},    {0.9985f, "off", "yellow", "off"},
        {0.995f, "off", "yellow", "off"},   {0.5f, "off", "yellow", "off"},     {0.001f, "off", "yellow", "off"},
        {0.0009f, "off", "off", "red"},     {0.0f, "off", "off", "red"},        {1.0f, "green", "off", "off"},
    };
    EXPECT_EQ("off", lightShown(kIdClipLightL));
    EXPECT_EQ("off", lightShown(kIdClipLightR));
    for (const Case& c : cases) {
        feed(0, 0, 0, 0, c.gain);
        plugin.tick();
        EXPECT_EQ(c.open, lightShown(kIdGateOpenLight)) << c.gain;
        EXPECT_EQ(c.moving, lightShown(kIdGateMovingLight)) << c.gain;
        EXPECT_EQ(c.closed, lightShown(kIdGateClosedLight)) << c.gain;
    }
}

TEST_F(EditorMeters, ClipLightBrightForFiveTicksThenDimUntilClicked) {
    GateEffect* g = plugin.gate();
    feed(0, 0, 0, 0, 1.0f);
    g->engine().shared.clipCount[0] = 6;  // processing saw a sample beyond full scale
    std::vector<HBITMAP> shown;
    std::vector<std::string> colours;
    for (int tick = 0; tick < 8; ++tick) {
        plugin.tick();
        shown.push_back(image(kIdClipLightL));
        colours.push_back(lightShown(kIdClipLightL));
        EXPECT_EQ(off, image(kIdClipLightR)) << tick;
    }
    EXPECT_EQ((std::vector<std::string>{"red", "red", "red", "red", "red", "dark red", "dark red", "dark red"}),
              colours);
    EXPECT_EQ("off", lightShown(kIdClipLightR));
    const HBITMAP bright = shown[0];
    EXPECT_NE(off, bright);
    for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(bright, shown[tick]) << tick;
    const HBITMAP dim = shown[5];
    EXPECT_NE(off, dim);
    EXPECT_NE(bright, dim);
    EXPECT_EQ(dim, shown[6]);
    EXPECT_EQ(dim, shown[7]);
    EXPECT_EQ(1, g->engine().shared.clipCount[0].load());

    // The bright clip light and the closed gate light are the same red.
    feed(0, 0, 0, 0, 0.0f);
    plugin.tick();
    EXPECT_EQ(bright, image(kIdGateClosedLight));

    // A click on either light clears both, from the next tick.
    g->engine().shared.clipCount[1] = 6;
    plugin.tick();
    EXPECT_EQ(bright, image(kIdClipLightR));
    plugin.command(kIdClipLightR, STN_CLICKED);
    EXPECT_EQ(0, g->engine().shared.clipCount[0].load());
    EXPECT_EQ(0, g->engine().shared.clipCount[1].load());
    plugin.tick();
    EXPECT_EQ(off, image(kIdClipLightL));
    EXPECT_EQ(off, image(kIdClipLightR));
    EXPECT_EQ("off", lightShown(kIdClipLightL));

    // A clip shown when the window closed is shown again after reopening.
    g->engine().shared.clipCount[0] = 1;
    plugin.tick();
    EXPECT_EQ(dim, image(kIdClipLightL));
    plugin.closeEditor();
    ASSERT_TRUE(plugin.openEditor());
    const HBITMAP offAgain = image(kIdClipLightL);  // bitmaps are loaded afresh
    plugin.tick();
    EXPECT_NE(offAgain, image(kIdClipLightL));
}

namespace {

// A host that plays through the real DLL with the editor open, its meter
// timer running and effEditIdle every 10 ms, and that stops and starts
// calling processReplacing as a transport does.
class StoppingHost : public EditorMeters {
protected:
    void SetUp() override {
        EditorMeters::SetUp();
        plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        plugin.dispatch(effMainsChanged, 0, 1);
        SetTimer(plugin.main, kMeterTimerId, kMeterTimerMs, nullptr);  // the editor's own ticks
    }
    // Idles for ms; with playing, 256-frame blocks of loud noise go through
    // processReplacing in real time meanwhile (silence when loud is false).
    void run(DWORD ms, bool playing, bool loud = true) {
        float inL[256], inR[256], outL[256], outR[256];
        float* in[2] = {inL, inR};
        float* out[2] = {outL, outR};
        const DWORD start = GetTickCount();
        double played = 0.0;
        for (DWORD now = start; now - start < ms; now = GetTickCount()) {
            while (playing && played < (double)(now - start) + 10.0) {
                for (int i = 0; i < 256; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    inL[i] = loud ? (float)((int32_t)seed / 4294967296.0) : 0.0f;  // peaks near -6 dB
                    inR[i] = -inL[i];
                }
                plugin.effect->processReplacing(plugin.effect, in, out, 256);
                played += 256.0 * 1000.0 / 44100.0;
            }
            plugin.idle();
            pump();
            Sleep(10);
        }
    }
    std::string lights() {
        return lightShown(kIdGateOpenLight) + "/" + lightShown(kIdGateMovingLight) + "/" +
               lightShown(kIdGateClosedLight);
    }
    int32_t hold(int id) const {
        int32_t a = 12345, b = 12345;
        SendMessageA(plugin.control(id), MTRM_GETHOLD, (WPARAM)&a, (LPARAM)&b);
        return a;
    }
    uint32_t seed = 7;
};

}  // namespace

TEST_F(StoppingHost, MetersAndLightsShowSilenceWhileNoBlockComes) {
    struct Case {
        const char* name;
        int32_t depth, duck;
        const char* playing;  // the lights with loud audio
        const char* stopped;  // and once the host stops: what silence shows
    };
    const Case cases[] = {
        {"default gate", kDepthOff, 0, "green/off/off", "off/off/red"},
        {"Depth -20 dB", -200, 0, "green/off/off", "off/yellow/off"},
        {"ducker", kDepthOff, 1, "off/off/red", "green/off/off"},
    };
    const int meters[] = {kIdMeterSidechainL, kIdMeterSidechainR, kIdMeterOutputL, kIdMeterOutputR};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.gate()->setControl(kDepth, c.depth);
        plugin.gate()->setControl(kDuck, c.duck);
        run(600, true);
        EXPECT_EQ(c.playing, lights());
        EXPECT_GT(meterMax(kIdMeterSidechainL), -80);  // the noise peaks near -6 dB
        const std::string sidechain = plugin.text(kIdReadoutSidechain), output = plugin.text(kIdReadoutOutput);

        // The transport stops: no block, the editor idling on.
        int32_t before[4];
        for (int i = 0; i < 4; ++i) before[i] = hold(meters[i]);
        MessageLog log;
        run(250, false);
        EXPECT_EQ(c.stopped, lights());
        for (int i = 0; i < 4; ++i) {
            const std::vector<LoggedMessage> levels = log.to(plugin.control(meters[i]), MTRM_SETLEVELS);
            ASSERT_FALSE(levels.empty()) << meters[i];
            EXPECT_EQ(-9999, (int32_t)levels.back().wParam) << meters[i];  // the level of silence
        }
        run(2200, false);  // past the markers' hold of 30 ticks, however recent their peak
        for (int i = 0; i < 4; ++i) {
            if (before[i] > -600) {
                EXPECT_LT(hold(meters[i]), before[i] - 200) << meters[i];  // fallen
            }
        }
        // The readouts keep the maxima of what was played.
        EXPECT_EQ(sidechain, plugin.text(kIdReadoutSidechain));
        EXPECT_EQ(output, plugin.text(kIdReadoutOutput));

        // What the stopped host showed is what silence itself shows once the
        // gate has released.
        run(1500, true, false);
        EXPECT_EQ(c.stopped, lights());

        // Playing again, everything follows the audio at once.
        run(300, true);
        EXPECT_EQ(c.playing, lights());
        for (int i = 0; i < 2; ++i) EXPECT_GT(hold(meters[i]), -100) << meters[i];
    }
}
