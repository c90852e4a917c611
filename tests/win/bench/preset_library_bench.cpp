// What large preset libraries cost: saving, loading, building the presets
// menu, choosing from it and opening the editor, at 100, 1,000 and 10,000
// presets, on real files through the platform's profile functions.
//
// For each size a library is made in memory (nine presets in ten in banks of
// twenty, the rest at the top level) and timed through the library's own
// code:
//   save new     saveLibrary into a library file that does not exist yet;
//   save again   saveLibrary over it (the scan and merge of a save, the old
//                sections replaced);
//   load         loadLibrary of that file into a new library, as the editor
//                does when its window opens;
//   menu         the editor's popup with its two items, filled by
//                buildPresetsMenu, and destroyed again;
//   show         TrackPopupMenu of that popup until it is on the screen (a
//                1 ms timer ends it as soon as the menu's loop runs);
//   choose       handlePresetCommand for the menu's last preset (the mean of
//                many);
//   tree         the Preset Manager's tree rebuilt from the library, on a
//                tree view of its own;
//   editor open  effEditOpen of CorvaneqvGate.dll in a host frame, its
//                library file found through the registry value PluginPath
//                (set for the run and put back afterwards), then effEditClose
//                timed apart.
// Two floors measured in the same run put the figures in proportion: one
// GetPrivateProfileStringA call on the file, and reading the file's bytes.
// Each step's growth is its time divided by its time at the size ten times
// smaller: about 10 for a step that grows with the library, 100 for one that
// grows with its square.
//
// Usage: preset_library_bench [sizes...] (default 100 1000 10000). Run by
// hand under Wine from the build's bin folder (not a ctest test).
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/vst2.h"
#include "presets/preset_library.h"

namespace {

typedef AEffect*(VSTCALL* EntryProc)(audioMasterCallback);

intptr_t VSTCALL hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void CALLBACK endMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

double seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

template <class Step>
double timeOnce(Step step) {
    const double start = seconds();
    step();
    return seconds() - start;
}

void fill(PresetLibrary& library, int count) {
    for (int i = 0; i < count; ++i) {
        PresetRecord* record = createPresetRecord();
        if (!record) continue;
        record->version = 3;
        snprintf(record->name, sizeof record->name, "Preset %05d", i + 1);
        if (i % 10 != 9) snprintf(record->bank, sizeof record->bank, "Bank %04d", i / 20);
        char data[96];
        snprintf(data, sizeof data, "%d,301,-350,5,40,150,-401,0,1,120,80,0,0,20", i % 1000);
        record->data = allocatePresetText(strlen(data));
        if (record->data) memcpy(record->data, data, strlen(data) + 1);
        if (!library.model().appendWithNewId(record)) destroyPresetRecord(record);
    }
    library.model().sortPresets();
}

// The registry value the plug-in's folder lookup reads first.
struct PluginPathValue {
    std::string key = std::string(kPresetIdentity);
    bool hadValue = false;
    std::string previous;
    HKEY handle = nullptr;

    bool set(const std::string& folder) {
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, &handle, nullptr) != ERROR_SUCCESS)
            return false;
        char value[MAX_PATH] = {};
        DWORD size = sizeof value;
        DWORD type = 0;
        if (RegQueryValueExA(handle, "PluginPath", nullptr, &type, (BYTE*)value, &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            hadValue = true;
            previous = value;
        }
        return RegSetValueExA(handle, "PluginPath", 0, REG_SZ, (const BYTE*)folder.c_str(),
                              (DWORD)folder.size() + 1) == ERROR_SUCCESS;
    }
    ~PluginPathValue() {
        if (!handle) return;
        if (hadValue)
            RegSetValueExA(handle, "PluginPath", 0, REG_SZ, (const BYTE*)previous.c_str(),
                           (DWORD)previous.size() + 1);
        else
            RegDeleteValueA(handle, "PluginPath");
        RegCloseKey(handle);
    }
};

struct Row {
    int size = 0;
    double saveNew = 0, saveAgain = 0, load = 0, menu = 0, show = 0, choose = 0, tree = 0, editorOpen = -1,
           editorClose = -1;
    double profileCall = 0, fileRead = 0;
    int loaded = 0, menuItems = 0;
    long fileBytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (atoi(argv[i]) > 0) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {100, 1000, 10000};

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "qvPresetBench" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string libraryFile = folder + "\\" + kLibraryFileName;

    // The plug-in, for the editor's own opening.
    HMODULE module = LoadLibraryA("CorvaneqvGate.dll");
    EntryProc entry =
        module ? reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain"))) : nullptr;
    AEffect* effect = entry ? entry(hostCallback) : nullptr;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "presetBenchFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "presetBenchFrame", "preset bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 600, 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    PluginPathValue pluginPath;
    const bool registryReady = effect && pluginPath.set(folder);
    if (!effect) fprintf(stderr, "preset_library_bench: CorvaneqvGate.dll not loaded; no editor figures\n");

    std::vector<Row> rows;
    for (int size : sizes) {
        Row row;
        row.size = size;
        DeleteFileA(libraryFile.c_str());
        {
            PresetLibrary library(GetModuleHandleA(nullptr), nullptr, kPresetDisplayName);
            library.model().loadLibrary(library.files(), kPresetIdentity, libraryFile.c_str());
            fill(library, size);
            row.saveNew = timeOnce([&] { library.saveAndReport(kPresetIdentity, libraryFile.c_str()); });
            row.saveAgain = timeOnce([&] { library.saveAndReport(kPresetIdentity, libraryFile.c_str()); });
        }
        WIN32_FILE_ATTRIBUTE_DATA attributes = {};
        if (GetFileAttributesExA(libraryFile.c_str(), GetFileExInfoStandard, &attributes))
            row.fileBytes = (long)attributes.nFileSizeLow;

        // The floors.
        char value[64];
        GetPrivateProfileStringA("Plug-in", "CLSID", "", value, sizeof value, libraryFile.c_str());
        const int calls = 200;
        row.profileCall = timeOnce([&] {
                              for (int i = 0; i < calls; ++i)
                                  GetPrivateProfileStringA("Plug-in", "CLSID", "", value, sizeof value,
                                                           libraryFile.c_str());
                          }) /
                          calls;
        row.fileRead = timeOnce([&] {
            HANDLE file = CreateFileA(libraryFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            std::vector<char> bytes((size_t)row.fileBytes + 1);
            DWORD got = 0;
            if (file != INVALID_HANDLE_VALUE) {
                ReadFile(file, bytes.data(), (DWORD)row.fileBytes, &got, nullptr);
                CloseHandle(file);
            }
        });

        {
            PresetLibrary library(GetModuleHandleA(nullptr), nullptr, kPresetDisplayName);
            row.load = timeOnce(
                [&] { library.model().loadLibrary(library.files(), kPresetIdentity, libraryFile.c_str()); });
            row.loaded = library.model().presets().count();
            HMENU popup = nullptr;
            row.menu = timeOnce([&] {
                popup = CreatePopupMenu();
                AppendMenuA(popup, MF_STRING, kCmdAddPreset, "Add Preset...");
                AppendMenuA(popup, MF_STRING, kCmdPresetManager, "Preset Manager...");
                library.buildPresetsMenu(popup);
                DestroyMenu(popup);
            });
            popup = CreatePopupMenu();
            AppendMenuA(popup, MF_STRING, kCmdAddPreset, "Add Preset...");
            AppendMenuA(popup, MF_STRING, kCmdPresetManager, "Preset Manager...");
            library.buildPresetsMenu(popup);
            row.menuItems = GetMenuItemCount(popup);
            SetForegroundWindow(frame);
            const UINT_PTR timer = SetTimer(nullptr, 0, 1, endMenu);
            row.show = timeOnce([&] { TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, frame, nullptr); });
            KillTimer(nullptr, timer);
            const int last = kMenuItemIdFirst + row.loaded - 1;
            const int choices = 1000;
            const char* data = nullptr;
            row.choose = timeOnce([&] {
                             for (int i = 0; i < choices; ++i) data = library.handlePresetCommand(last);
                         }) /
                         choices;
            if (!data) fprintf(stderr, "preset_library_bench: the last menu item chose nothing\n");
            DestroyMenu(popup);
            HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS,
                                        0, 0, 300, 300, frame, nullptr, GetModuleHandleA(nullptr), nullptr);
            library.setTreeWindow(tree);
            row.tree = timeOnce([&] { library.rebuildTree(); });
            library.setTreeWindow(nullptr);
            DestroyWindow(tree);
        }

        if (registryReady) {
            row.editorOpen =
                timeOnce([&] { effect->dispatcher(effect, effEditOpen, 0, 0, frame, 0.0f); });
            row.editorClose = timeOnce([&] { effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f); });
        }
        rows.push_back(row);
        printf("%6d presets done (%ld bytes, %d loaded)\n", size, row.fileBytes, row.loaded);
        fflush(stdout);
    }

    printf("\nmilliseconds, choose in microseconds (growth: time / time at the size ten times smaller)\n");
    printf("%8s %10s %10s %10s %10s %10s %10s %10s %12s %10s | %12s %10s\n", "presets", "save new", "save again",
           "load", "menu", "show", "choose us", "tree", "editor open", "close", "profile call", "file read");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        printf("%8d %10.1f %10.1f %10.1f %10.1f %10.1f %10.3f %10.1f %12.1f %10.1f | %12.3f %10.3f\n", r.size,
               r.saveNew * 1e3, r.saveAgain * 1e3, r.load * 1e3, r.menu * 1e3, r.show * 1e3, r.choose * 1e6,
               r.tree * 1e3,
               r.editorOpen * 1e3, r.editorClose * 1e3, r.profileCall * 1e3, r.fileRead * 1e3);
        const Row* smaller = nullptr;
        for (const Row& s : rows)
            if (s.size * 10 == r.size) smaller = &s;
        if (smaller) {
            auto growth = [](double now, double before) { return before > 0 ? now / before : 0.0; };
            printf("%8s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %12.1f %10.1f | %12.1f %10.1f\n", "growth",
                   growth(r.saveNew, smaller->saveNew), growth(r.saveAgain, smaller->saveAgain),
                   growth(r.load, smaller->load), growth(r.menu, smaller->menu), growth(r.show, smaller->show),
                   growth(r.choose, smaller->choose), growth(r.tree, smaller->tree),
                   growth(r.editorOpen, smaller->editorOpen),
                   growth(r.editorClose, smaller->editorClose), growth(r.profileCall, smaller->profileCall),
                   growth(r.fileRead, smaller->fileRead));
        }
    }
    printf("\nper preset (microseconds) at the largest size: save new %.1f, save again %.1f, load %.1f, menu %.1f\n",
           rows.back().saveNew * 1e6 / rows.back().size, rows.back().saveAgain * 1e6 / rows.back().size,
           rows.back().load * 1e6 / rows.back().size, rows.back().menu * 1e6 / rows.back().size);

    DeleteFileA(libraryFile.c_str());
    RemoveDirectoryA(folder.c_str());
    if (frame) DestroyWindow(frame);
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
