// Gate graph: the geometry of its picture, read back from the pixels drawn.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "controls/gate_graph.h"
#include "editor/gate_editor.h"
#include "kit_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPulse = 0x9DB7CA;  // RGB 157, 183, 202 read as 0xRRGGBB

TEST(GateGraphGeometry, PositionsForTheEditorSize) {
    struct Case {
        const char* what;
        GateGraphState values;
        int delay, attackEnd, holdEnd, releaseEnd;
    } cases[] = {
        {"defaults", {10, 100, 10, 0, 0, nullptr}, 0, 15, 25, 130},
        {"all zero collapses to the left", {0, 0, 0, 0, 0, nullptr}, 0, 14, 14, 14},
        {"lookahead moves the pulse", {10, 100, 10, 0, 555, nullptr}, 58, 15, 25, 130},
        {"long attack", {9999, 4000, 2500, 0, 400, nullptr}, 0, 29, 68, 130},
    };
    for (const Case& c : cases) {
        GateGraphGeometry g = gateGraphGeometry(c.values, 144, 68);
        EXPECT_EQ(g.left, 14) << c.what;
        EXPECT_EQ(g.delay, c.delay) << c.what;
        EXPECT_EQ(g.attackEnd, c.attackEnd) << c.what;
        EXPECT_EQ(g.holdEnd, c.holdEnd) << c.what;
        EXPECT_EQ(g.releaseEnd, c.releaseEnd) << c.what;
        EXPECT_EQ(g.restY, 60) << c.what;
        EXPECT_EQ(g.activeY, 8) << c.what;
    }
}

class GateGraphTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // A dark blue panel as the skin.
        skin = std::make_unique<Canvas>(kSkinWidth, kSkinHeight, rgb(10, 20, 60));
        skin->unselect();
        graph = child(kGraphClass, kIdGraph, 144, 100, 144, 68, 0, skin->bitmap());
    }
    static int firstInRow(const Picture& p, int y, uint32_t colour) {
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) == colour) return x;
        return -1;
    }
    static int lastInRow(const Picture& p, int y, uint32_t colour) {
        for (int x = p.width - 1; x >= 0; --x)
            if (p.at(x, y) == colour) return x;
        return -1;
    }
    static int countInColumn(const Picture& p, int x, uint32_t colour) {
        int count = 0;
        for (int y = 0; y < p.height; ++y) count += p.at(x, y) == colour;
        return count;
    }
    std::unique_ptr<Canvas> skin;
    HWND graph = nullptr;
};

TEST_F(GateGraphTest, DefaultGatePicture) {
    Picture p = printWindow(graph);
    const uint32_t panel = rgb(10, 20, 60);
    // Rest level along the bottom of the area, from x 1 to the attack start
    // and from the release end to the client's right - 2 (end point left out).
    EXPECT_EQ(p.at(0, 60), panel);
    for (int x = 1; x <= 13; ++x) EXPECT_EQ(p.at(x, 60), kWhite) << x;
    for (int x = 130; x <= 141; ++x) EXPECT_EQ(p.at(x, 60), kWhite) << x;
    EXPECT_EQ(p.at(142, 60), panel);
    // The hold plateau on the area's top row from the attack end (15) to the hold end (25).
    EXPECT_EQ(firstInRow(p, 8, kWhite), 15);
    for (int x = 15; x <= 25; ++x) EXPECT_EQ(p.at(x, 8), kWhite) << x;
    EXPECT_EQ(p.at(14, 8), kPulse) << "the pulse's top starts at 14, under the envelope after it";
    // Nothing above the area.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(firstInRow(p, y, kWhite), -1) << y;
    // The pulse rises at x 14 and falls at x 25, behind the envelope's ramps.
    EXPECT_GT(countInColumn(p, 14, kPulse), 20);
    EXPECT_GT(countInColumn(p, 25, kPulse), 40);
    // Its bottom runs under the release ramp's end to x 129.
    EXPECT_EQ(p.at(100, 60), kPulse);
    EXPECT_GE(lastInRow(p, 60, kPulse), 127);
    EXPECT_LE(lastInRow(p, 60, kPulse), 129);
    // The release ramp reaches the rest level at 130: the middle row is crossed half-way.
    int crossing = firstInRow(p, 34, kWhite);
    EXPECT_GE(crossing, 14);
    EXPECT_LE(crossing, 15);
    EXPECT_NEAR(lastInRow(p, 34, kWhite), 25 + (130 - 25) * 26 / 52, 2);
}

TEST_F(GateGraphTest, DuckTurnsThePictureUpsideDown) {
    SendMessageA(graph, GRFM_SETDUCK, 1, 0);
    Picture p = printWindow(graph);
    for (int x = 1; x <= 13; ++x) EXPECT_EQ(p.at(x, 8), kWhite) << x;
    for (int x = 130; x <= 141; ++x) EXPECT_EQ(p.at(x, 8), kWhite) << x;
    EXPECT_EQ(firstInRow(p, 60, kWhite), 15);
    EXPECT_EQ(p.at(25, 60), kWhite);
    EXPECT_GE(lastInRow(p, 8, kPulse), 127);
    EXPECT_LE(lastInRow(p, 8, kPulse), 129);
}

TEST_F(GateGraphTest, ZeroTimesGiveVerticalStepsAndLookaheadShiftsThePulse) {
    SendMessageA(graph, GRFM_SETATTACK, 0, 0);
    SendMessageA(graph, GRFM_SETHOLD, 0, 0);
    SendMessageA(graph, GRFM_SETRELEASE, 0, 0);
    Picture steps = printWindow(graph);
    for (int x = 1; x <= 141; ++x) EXPECT_EQ(steps.at(x, 60), kWhite) << x;
    EXPECT_EQ(countInColumn(steps, 14, kWhite), 53) << "rows 8 to 60";
    EXPECT_EQ(firstInRow(steps, 30, kWhite), 14);
    EXPECT_EQ(lastInRow(steps, 30, kWhite), 14);

    SendMessageA(graph, GRFM_SETATTACK, 10, 0);
    SendMessageA(graph, GRFM_SETHOLD, 10, 0);
    SendMessageA(graph, GRFM_SETRELEASE, 100, 0);
    SendMessageA(graph, GRFM_SETLOOKAHEAD, 555, 0);  // 116 * 555 / 1110 = 58
    Picture shifted = printWindow(graph);
    EXPECT_EQ(countInColumn(shifted, 14, kPulse), 0);
    EXPECT_GT(countInColumn(shifted, 72, kPulse), 40) << "rises at 14 + 58";
    EXPECT_GT(countInColumn(shifted, 83, kPulse), 40) << "falls at 25 + 58";
    EXPECT_EQ(shifted.at(80, 8), kPulse);
    EXPECT_EQ(firstInRow(shifted, 8, kWhite), 15) << "the envelope does not move";
}

TEST_F(GateGraphTest, ValuesAreStoredWithoutRepaint) {
    UpdateWindow(graph);
    SendMessageA(graph, GRFM_SETATTACK, 50, 1);
    EXPECT_FALSE(GetUpdateRect(graph, nullptr, FALSE));
    const GateGraphState* state = kitRecord<GateGraphState>(graph);
    EXPECT_EQ(state->attack, 50);
}

}  // namespace
