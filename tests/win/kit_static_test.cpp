// Static text and static images: click reports and what they draw.
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/static_controls.h"
#include "editor/gate_editor.h"
#include "kit_fixture.h"

namespace {

// The patterned skin gives a colour for each parent coordinate, so a control that copies the wrong
// part of the background shows up as a wrong pixel.
class StaticTest : public KitTest {
protected:
    PatternSkin skin;
};

TEST_F(StaticTest, TextClickPostsACommandWithCodeZero) {
    HWND text = child(kStaticTextClass, kIdReadoutSidechain, 16, 85, 52, 11, SS_NOTIFY | SS_CENTER, skin.bitmap(), "-Inf    -Inf");
    SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // Looked at before taken() is called, while the command is still waiting in the queue.
    EXPECT_TRUE(recordedNotifications().empty()) << "posted, not sent";
    SendMessageA(text, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageA(text, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    std::vector<Notification> sent = taken();
    // Three clicks give two commands, as the right button reports nothing. The double-click also
    // carries code 0, not STN_DBLCLK, which is 1.
    ASSERT_EQ(sent.size(), 2u);
    for (const Notification& n : sent) {
        EXPECT_EQ(n.message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(n.id(), kIdReadoutSidechain);
        EXPECT_EQ(n.code(), 0);
        EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(text));
    }
}

TEST_F(StaticTest, TextIsBlackOverTheSkinAndKeepsItsFont) {
    HWND text = child(kStaticTextClass, kIdReadoutOutput, 100, 60, 80, 16, 0, skin.bitmap(), "");
    Picture empty = printWindow(text);
    EXPECT_EQ(empty.at(0, 0), PatternSkin::pixelAt(100, 60));
    // The last pixel of the 80 x 16 control: 100 + 79 = 179 and 60 + 15 = 75 in the parent.
    EXPECT_EQ(empty.at(79, 15), PatternSkin::pixelAt(179, 75));

    SetWindowTextA(text, "-12.5");
    Picture shown = printWindow(text);
    // left and right start beyond opposite ends, so the first black pixel sets both.
    int black = 0, left = 80, right = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x)
            if (shown.at(x, y) == 0) {
                ++black;
                if (x < left) left = x;
                if (x > right) right = x;
            }
    // With no black pixel at all the centre would work out at (80 - 1) / 2 = 39.5 and pass, so
    // this count is what catches missing text.
    EXPECT_GT(black, 10);
    EXPECT_NEAR((left + right) / 2.0, 40, 4) << "centred";
    EXPECT_EQ(shown.at(0, 0), PatternSkin::pixelAt(100, 60));

    // A stock font belongs to the system and needs no DeleteObject.
    HFONT font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)), font);
}

TEST_F(StaticTest, ImageReportsClicksAndNoHitImageDoesNot) {
    HWND image = child(kStaticImageClass, 500, 10, 10, 12, 9, 0, skin.bitmap());
    HWND quiet = child(kStaticNoHitImageClass, 501, 30, 10, 12, 9, 0, skin.bitmap());
    // Each click has its own point, so the checks below can tell the two reports apart and confirm
    // their order.
    SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5));
    SendMessageA(image, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(6, 7));
    SendMessageA(quiet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5));
    SendMessageA(quiet, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 5));
    std::vector<Notification> sent = taken();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, IMGN_CLICKED);
    EXPECT_EQ(sent[0].wParam, 500u);
    // Unlike static text, lParam holds the click point here, not the window handle.
    EXPECT_EQ(sent[0].lParam, MAKELPARAM(4, 5));
    EXPECT_EQ(sent[1].lParam, MAKELPARAM(6, 7));
}

TEST_F(StaticTest, ImageShowsItsBitmapFromTheTopLeft) {
    HMODULE module = GetModuleHandleA(nullptr);
    HBITMAP light = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(141), IMAGE_BITMAP, 0, 0, 0));
    if (!light) GTEST_SKIP() << "indicator bitmap 141 not in the resource script yet";
    HWND image = child(kStaticImageClass, 500, 10, 10, 12, 9, 0, skin.bitmap());
    // The message takes the resource number, not the handle loaded above, which serves the
    // reference picture.
    SendMessageA(image, IMGM_SETBITMAP, 141, 0);
    Picture picture = printWindow(image);
    Canvas reference(12, 9);
    {
        ScopedMemoryDC source(reference.dc());
        // The inner scope ends the selection before DeleteObject, which fails on a bitmap still
        // selected into a device context.
        ScopedSelect keep(source, light);
        BitBlt(reference.dc(), 0, 0, 12, 9, source, 0, 0, SRCCOPY);
    }
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(picture.at(x, y), reference.at(x, y)) << x << "," << y;
    DeleteObject(light);
}

}  // namespace
