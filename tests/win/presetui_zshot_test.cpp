// Temporary: screenshots for a look at the dialogs (not kept).
#include "presetui_driver.h"
using namespace presetui;
namespace {
// Makes a step that holds the script until someone outside has taken the picture. The static
// pending is shared by the steps made here, so the first call for a new name writes name.ready and
// returns false, and later calls return true once name.done exists.
Script::Step shot(const char* name) {
    return [name]() {
        static std::string pending;
        std::string ready = std::string("Z:\\tmp\\presetui\\") + name + ".ready";
        std::string done = std::string("Z:\\tmp\\presetui\\") + name + ".done";
        // Writing the marker only when the name changes keeps repeated polls from creating it
        // again.
        if (pending != name) { pending = name; writeFileBytes(ready, "x"); return false; }
        return fileExists(done);
    };
}
}
TEST_F(PresetUiTest, Shots) {
    add("Kick", "Drums"); add("Snare", "Drums"); add("Pad", "Synth"); add("Vocal", ""); add("hat", "Drums");
    library->sortPresets();
    library->setCurrentPresetId(byName("Snare")->id);
    Script script(6000);
    // Returning false until the manager window exists makes this step wait, since the moves and
    // tree calls need its handle.
    script.then([&]() { if (!manager()) return false; SetWindowPos(manager(), HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE); TreeView_Expand(tree(), findNode(tree(), "Synth"), TVE_EXPAND); return true; })
        .then(shot("manager"))
        .then([&]() { rightClickNode(tree(), findNode(tree(), "Pad")); return true; })
        .keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT})
        .waitMenuDepth(1)
        .then(shot("menu"))
        .keys({VK_ESCAPE, VK_ESCAPE})
        .then([]() { return menuWindows().empty(); })
        .then([&]() { press(manager(), IDC_PM_ADD); return true; })
        .onDialog("Add ru:Zevu preset", [](HWND d) { SetDlgItemTextA(d, IDC_NAME_FIELD, "Lead vocal"); })
        .then(shot("add"))
        .onDialog("Add ru:Zevu preset", [](HWND d) { press(d, IDCANCEL); })
        .then([&]() { press(manager(), IDC_PM_CANCEL); return true; });
    runManager(script);
}
