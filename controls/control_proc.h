// The part of a window procedure every kit control shares: its state record
// made at WM_CREATE and freed at WM_DESTROY, WM_ERASEBKGND answered without
// erasing, and WM_PAINT and WM_PRINTCLIENT painted. A control describes
// itself once in a KitControlClass and its window procedure passes every
// message to kitControlProc, which leaves the rest to the control's handler.
#pragma once

#include <windows.h>

#include "controls/gdi_count.h"
#include "controls/kit.h"

template <typename Record>
struct KitControlClass {
    // Sets the control's defaults in its new, zeroed record; null when zeros
    // are all its defaults. createLParam is WM_CREATE's CREATESTRUCT.
    void (*initialise)(HWND window, Record* record, LPARAM createLParam);
    // Releases what the record owns, just before the record is freed; null
    // when it owns nothing.
    void (*release)(HWND window, Record* record);
    // Draws the control into the double buffer (kitPaintBuffered).
    KitDrawFunction draw;
    // For a control that keeps its own picture, used instead of draw (which
    // is then null): paints onto target. shown is the part of the window
    // that WM_PAINT repaints; it is null for WM_PRINTCLIENT, which draws into
    // a context of the sender's, so the window itself shows nothing new.
    void (*paint)(HWND window, Record* record, HDC target, const RECT* shown);
    // Every other message, once the record exists.
    LRESULT (*handle)(HWND window, Record* record, UINT message, WPARAM wParam, LPARAM lParam);
};

// A control's handler on the stack of this thread. A handler that sends a
// notification can find its window destroyed when the call returns; its
// record then stays allocated until the outermost handler of that record
// returns, so that the rest of the handler works on live memory (and on a
// dead window, which every call ignores).
class KitHandlerFrame {
public:
    explicit KitHandlerFrame(void* record) : record(record), outer(innermost) { innermost = this; }
    ~KitHandlerFrame() {
        innermost = outer;
        if (!orphaned) return;
        for (KitHandlerFrame* f = outer; f; f = f->outer)
            if (f->record == record) return;  // an outer handler frees it
        free(record);
    }
    KitHandlerFrame(const KitHandlerFrame&) = delete;
    KitHandlerFrame& operator=(const KitHandlerFrame&) = delete;
    // True when a handler of record runs: the record is then freed by the
    // outermost of them.
    static bool keep(void* record) {
        bool busy = false;
        for (KitHandlerFrame* f = innermost; f; f = f->outer)
            if (f->record == record) busy = f->orphaned = true;
        return busy;
    }

private:
    void* record;
    KitHandlerFrame* outer;
    bool orphaned = false;
    static inline thread_local KitHandlerFrame* innermost = nullptr;
};

// Until WM_CREATE has made the record, and again after WM_DESTROY, messages
// go to DefWindowProcA. A record that cannot be allocated refuses the
// window (WM_CREATE returns -1).
template <typename Record>
LRESULT kitControlProc(const KitControlClass<Record>& control, HWND window, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    if (message == WM_CREATE) {
        Record* record = kitCreateRecord<Record>(window);
        if (!record) return -1;
        if (control.initialise) control.initialise(window, record, lParam);
        return 0;
    }
    Record* record = kitRecord<Record>(window);
    if (!record) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        if (control.release) control.release(window, record);
        // Destroyed from inside one of its own handlers (the parent, or a
        // host it called, closed the editor): the record outlives the window
        // until the outermost handler returns.
        if (KitHandlerFrame::keep(record)) {
            SetWindowLongPtrA(window, 0, 0);
            return 0;
        }
        kitFreeRecord(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        ScopedPaint paint(window);
        if (control.paint)
            control.paint(window, record, paint, &paint.info().rcPaint);
        else
            kitPaintBuffered(window, paint, control.draw);
        return 0;
    }
    case WM_PRINTCLIENT: {
        HDC target = reinterpret_cast<HDC>(wParam);
        if (control.paint)
            control.paint(window, record, target, nullptr);
        else
            kitPaintBuffered(window, target, control.draw);
        return 0;
    }
    }
    KitHandlerFrame frame(record);
    return control.handle(window, record, message, wParam, lParam);
}
