// An edit in the editor is stored once, before its gesture begins, and the
// report that follows only reports: a host that sets the parameter from
// inside its audioMasterBeginEdit keeps the value it set, and the automate
// report carries exactly that value.
#include "editor_fixture.h"

#include <vector>

using editortest::createHostFrame;
using editortest::pluginEntry;

namespace {

// Between two Threshold steps: storing the control value again would round it.
constexpr float kHostValue = 0.3337f;

struct StoreHost {
    AEffect* effect = nullptr;
    float atBegin = -1.0f;         // the parameter as the begin found it
    std::vector<float> automated;  // every automate value
};

StoreHost& storeHost() {
    static StoreHost h;
    return h;
}

intptr_t VSTCALL settingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == audioMasterVersion) return 2400;
    StoreHost& h = storeHost();
    if (effect != h.effect || index != kThreshold) return 0;
    if (opcode == audioMasterBeginEdit) {
        h.atBegin = effect->getParameter(effect, index);
        effect->setParameter(effect, index, kHostValue);
        return 1;
    }
    if (opcode == audioMasterAutomate) h.automated.push_back(opt);
    return opcode == audioMasterEndEdit ? 1 : 0;
}

}  // namespace

TEST(EditorStore, AnEditIsStoredOnceAndTheReportOnlyReports) {
    editortest::EntryProc entry = pluginEntry();
    ASSERT_NE(nullptr, entry);
    StoreHost& h = storeHost();
    h.effect = entry(settingHost);
    ASSERT_NE(nullptr, h.effect);
    HWND frame = createHostFrame();
    ASSERT_EQ(1, h.effect->dispatcher(h.effect, effEditOpen, 0, 0, frame, 0.0f));
    HWND main = FindWindowExA(frame, nullptr, kEditorWindowClass, nullptr);
    ASSERT_NE(nullptr, main);
    KillTimer(main, kMeterTimerId);

    // A step of the Threshold field from -60.0 dB: it opens a run.
    HWND field = GetDlgItem(main, kIdThresholdEdit);
    SendMessageA(main, EDFN_STEP, MAKEWPARAM(kIdThresholdEdit, (WORD)(int16_t)50), reinterpret_cast<LPARAM>(field));

    GateEffect* gate = static_cast<GateEffect*>(static_cast<AudioEffect*>(h.effect->object));
    EXPECT_EQ(controlToNormalised(kThreshold, -550), h.atBegin);  // in place before the begin
    ASSERT_FALSE(h.automated.empty());
    for (float v : h.automated) EXPECT_EQ(kHostValue, v);
    EXPECT_EQ(kHostValue, h.effect->getParameter(h.effect, kThreshold));
    EXPECT_EQ(normalisedToControl(kThreshold, kHostValue), gate->getControl(kThreshold));

    h.effect->dispatcher(h.effect, effEditClose, 0, 0, nullptr, 0.0f);
    h.effect->dispatcher(h.effect, effClose, 0, 0, nullptr, 0.0f);
    h.effect = nullptr;
    DestroyWindow(frame);
}
