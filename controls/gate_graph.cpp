// The gate graph: geometry and drawing.
#include "controls/gate_graph.h"

#include "controls/control_proc.h"
#include "controls/skin.h"

// Turns the gate's timing values into pixel positions and draws them as two outlines. Messages
// store values in the window's record; a paint reads that record, has the times scaled here to the
// client size and joins the resulting points with lines. Attack, hold and release share the area's
// width, so only their ratios matter: at width 228 the values 10, 10 and 100 total 1110, and the
// ends fall at x 15, 33 and 214.
GateGraphGeometry gateGraphGeometry(const GateGraphState& values, int width, int height) {
    GateGraphGeometry geometry;
    int left = kGraphMarginX, top = kGraphMarginY;
    int areaWidth = width - 2 * kGraphMarginX, bottom = height - kGraphMarginY;
    // 64-bit products: the owner sends values within the parameter ranges,
    // but nothing here should wrap for any int it is given.
    long long total = static_cast<long long>(values.attack) + 10LL * values.hold + 10LL * values.release;
    if (total < 1) total = 1;
    auto at = [&](long long time) { return static_cast<int>(areaWidth * time / total); };
    geometry.left = left;
    geometry.delay = at(values.lookahead);
    geometry.attackEnd = left + at(values.attack);
    geometry.holdEnd = left + at(values.attack + 10LL * values.hold);
    geometry.releaseEnd = left + at(values.attack + 10LL * values.hold + 10LL * values.release);
    geometry.restY = values.duck ? top : bottom;
    geometry.activeY = values.duck ? bottom : top;
    return geometry;
}

namespace {

void polyline(HDC dc, const POINT* points, int count, COLORREF colour) {
    // Joins neighbours only, so six points give five segments and a count of 0 or 1 draws nothing.
    for (int i = 0; i + 1 < count; ++i)
        drawLine(dc, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour);
}

void drawGraph(HWND window, HDC dc, int width, int height) {
    GateGraphState* state = kitRecord<GateGraphState>(window);
    if (!state) return;
    paintSkinBehind(window, dc, state->skin);
    GateGraphGeometry g = gateGraphGeometry(*state, width, height);
    int y0 = g.restY, y1 = g.activeY, d = g.delay;
    // The pulse has upright edges at its start and at the hold's end, both shifted by the delay.
    // Lookahead is not part of the total that fills the width, so a delay carries the last point
    // beyond the right margin.
    const POINT pulse[] = {{1, y0},
                           {g.left + d, y0},
                           {g.left + d, y1},
                           {g.holdEnd + d, y1},
                           {g.holdEnd + d, y0},
                           {g.releaseEnd + d, y0}};
    polyline(dc, pulse, 6, kGraphPulseColour);
    // Drawn second, so the envelope covers the pulse where they meet.
    const POINT envelope[] = {{1, y0},           {g.left, y0},          {g.attackEnd, y1},
                              {g.holdEnd, y1},   {g.releaseEnd, y0},    {width - 2, y0}};
    polyline(dc, envelope, 6, kGraphEnvelopeColour);
}

void initialise(HWND, GateGraphState* state, LPARAM lParam) {
    state->attack = kGraphInitialAttack;
    state->release = kGraphInitialRelease;
    state->hold = kGraphInitialHold;
    state->duck = 0;
    state->lookahead = kGraphInitialLookahead;
    state->skin = kitSkinFromCreate(lParam);
}

LRESULT handleMessage(HWND window, GateGraphState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    // The setters only store; the new values show at the next paint.
    switch (message) {
    case GRFM_SETATTACK:
        state->attack = static_cast<int>(wParam);
        return 0;
    case GRFM_SETRELEASE:
        state->release = static_cast<int>(wParam);
        return 0;
    case GRFM_SETHOLD:
        state->hold = static_cast<int>(wParam);
        return 0;
    case GRFM_SETDUCK:
        state->duck = static_cast<int>(wParam);
        return 0;
    case GRFM_SETLOOKAHEAD:
        state->lookahead = static_cast<int>(wParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// There is no release function: the skin handle is left alone when the record is freed.
const KitControlClass<GateGraphState> kGateGraph = {initialise, nullptr, drawGraph, nullptr, handleMessage};

}  // namespace

LRESULT CALLBACK gateGraphWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kGateGraph, window, message, wParam, lParam);
}
