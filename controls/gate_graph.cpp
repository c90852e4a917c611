// The gate graph: geometry and drawing.
#include "controls/gate_graph.h"

#include "controls/control_proc.h"
#include "controls/kit_scale.h"
#include "controls/skin.h"

GateGraphGeometry gateGraphGeometry(const GateGraphState& values, int width, int height, int scale) {
    GateGraphGeometry geometry;
    const int marginX = kitScaled(kGraphMarginX, scale), marginY = kitScaled(kGraphMarginY, scale);
    int left = marginX, top = marginY;
    int areaWidth = width - 2 * marginX, bottom = height - marginY;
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

// Lines one pixel wide at 100 %; wider ones grow up from a line along the
// bottom of the area and down from one along its top, so they stay inside.
void polyline(HDC dc, const POINT* points, int count, COLORREF colour, int width, int bottom) {
    for (int i = 0; i + 1 < count; ++i) {
        POINT a = points[i], b = points[i + 1];
        const bool across = (b.x > a.x ? b.x - a.x : a.x - b.x) >= (b.y > a.y ? b.y - a.y : a.y - b.y);
        if (across && width > 1 && a.y == bottom && b.y == bottom) {
            a.y -= width - 1;
            b.y -= width - 1;
        }
        drawWideLine(dc, a.x, a.y, b.x, b.y, colour, width);
    }
}

void drawGraph(HWND window, HDC dc, int width, int height) {
    GateGraphState* state = kitRecord<GateGraphState>(window);
    if (!state) return;
    paintSkinBehind(window, dc, state->skin);
    const int scale = kitScaleOf(window);
    GateGraphGeometry g = gateGraphGeometry(*state, width, height, scale);
    const int line = kitScaled(1, scale);
    const int bottom = height - kitScaled(kGraphMarginY, scale);
    int y0 = g.restY, y1 = g.activeY, d = g.delay;
    const POINT pulse[] = {{line, y0},
                           {g.left + d, y0},
                           {g.left + d, y1},
                           {g.holdEnd + d, y1},
                           {g.holdEnd + d, y0},
                           {g.releaseEnd + d, y0}};
    polyline(dc, pulse, 6, kGraphPulseColour, line, bottom);
    const POINT envelope[] = {{line, y0},         {g.left, y0},        {g.attackEnd, y1},
                              {g.holdEnd, y1},    {g.releaseEnd, y0},  {width - kitScaled(2, scale), y0}};
    polyline(dc, envelope, 6, kGraphEnvelopeColour, line, bottom);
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
