// The compiled help file opened through the system's HTML Help, as the editor's
// Help button opens it: a window for CorvaneqvGate.chm beside the plug-in, no
// window for a file that is not there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

typedef HWND(WINAPI* HtmlHelpAFn)(HWND, LPCSTR, UINT, DWORD_PTR);
constexpr UINT kHhDisplayTopic = 0x0000;

struct HtmlHelp {
    HMODULE module = LoadLibraryA("hhctrl.ocx");
    HtmlHelpAFn call = module ? (HtmlHelpAFn)(void*)GetProcAddress(module, "HtmlHelpA") : nullptr;
    ~HtmlHelp() {
        if (module) FreeLibrary(module);
    }
};

// A file in the folder of this program, which is the build's bin folder, where
// the help file sits next to CorvaneqvGate.dll.
std::string besideProgram(const char* name) {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    size_t slash = dir.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + name;
}

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

TEST(HelpFile, OpensInAHelpWindowAndAMissingFileDoesNot) {
    HtmlHelp help;
    ASSERT_NE(nullptr, help.call) << "hhctrl.ocx or HtmlHelpA missing, error " << GetLastError();

    std::string chm = besideProgram("CorvaneqvGate.chm");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chm.c_str())) << chm << " was not built";

    HWND window = help.call(nullptr, chm.c_str(), kHhDisplayTopic, 0);
    ASSERT_NE(nullptr, window) << chm;
    EXPECT_TRUE(IsWindow(window));
    pumpMessages();
    DestroyWindow(window);
    pumpMessages();

    std::string missing = besideProgram("NoSuchHelpFile.chm");
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(missing.c_str()));
    EXPECT_EQ(nullptr, help.call(nullptr, missing.c_str(), kHhDisplayTopic, 0));
    EXPECT_EQ(nullptr, help.call(nullptr, "", kHhDisplayTopic, 0)) << "the empty path of a failed lookup";
}
