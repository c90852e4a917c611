// The plug-in folder lookup through the real registry of the test prefix:
// "PluginPath", then the registered module path, then the module's own
// folder; and registry strings that never come back cut or unterminated.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "controls/module.h"
#include "preset_test_support.h"
#include "presets/preset_library.h"
#include "platform/registry.h"

namespace {

const char* const kTestIdentity =
    "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07AF002}";

std::string moduleFolderFile(const char* fileName) {
    char path[MAX_PATH];
    GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path);
    *(strrchr(path, '\\') + 1) = '\0';
    return std::string(path) + fileName;
}

TEST(PresetFolderTest, LookupOrderAndJoining) {
    const std::string longFolder = "C:\\" + std::string(250, 'p');  // joined: longer than MAX_PATH
    const std::string longServer = longFolder + "\\Gate.dll";
    struct Case {
        const char* what;
        const char* pluginPath;  // null: no value
        const char* server;      // null: no value
        std::string expected;    // empty: the module's own folder
    };
    const Case cases[] = {
        {"PluginPath without backslash", "C:\\Plugins", nullptr, "C:\\Plugins\\roRazuROZ.ini"},
        {"PluginPath with backslash", "C:\\Plugins\\", nullptr, "C:\\Plugins\\roRazuROZ.ini"},
        {"PluginPath before InProcserver32", "D:\\Presets", "C:\\Plugins\\Gate.dll",
         "D:\\Presets\\roRazuROZ.ini"},
        {"InProcserver32 with .DLL", nullptr, "C:\\Plugins\\Gate.DLL", "C:\\Plugins\\roRazuROZ.ini"},
        {".dll anywhere in the value", nullptr, "C:\\My.dlls\\Gate.vst",
         "C:\\My.dlls\\roRazuROZ.ini"},
        {"InProcserver32 without .dll is the path", nullptr, "C:\\Plugins\\library.ini",
         "C:\\Plugins\\library.ini"},
        {"InProcserver32 without backslash is the path", nullptr, "Gate.dll", "Gate.dll"},
        {"neither: the module's folder", nullptr, nullptr, ""},
        {"overlong PluginPath falls through", longFolder.c_str(), "C:\\Plugins\\Gate.dll",
         "C:\\Plugins\\roRazuROZ.ini"},
        {"overlong module path falls through", nullptr, longServer.c_str(), ""},
    };
    for (const Case& c : cases) {
        PresetRegistryKey key(kTestIdentity);
        if (c.pluginPath) {
            ASSERT_TRUE(key.setString(nullptr, "PluginPath", c.pluginPath));
        } else {
            // A key of the right name but without the value does not count.
            ASSERT_TRUE(key.setString(nullptr, "Other", "x"));
        }
        if (c.server) {
            ASSERT_TRUE(key.setString("InProcserver32", nullptr, c.server));
        }
        char path[MAX_PATH];
        EXPECT_EQ(1, findPluginFolderFile(kTestIdentity, "roRazuROZ.ini", GetModuleHandleA(nullptr),
                                          path, sizeof path))
            << c.what;
        EXPECT_EQ(c.expected.empty() ? moduleFolderFile("roRazuROZ.ini") : c.expected,
                  std::string(path))
            << c.what;
    }
}

TEST(PresetFolderTest, NothingFoundGivesEmptyPath) {
    char path[MAX_PATH] = "stale";
    EXPECT_EQ(0, findPluginFolderFile(kTestIdentity, "roRazuROZ.ini", nullptr, path, sizeof path));
    EXPECT_STREQ("", path);
    // A result that does not fit the caller's buffer is not found either.
    PresetRegistryKey key(kTestIdentity);
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", "C:\\Plugins"));
    char small[20] = "stale";
    EXPECT_EQ(0, findPluginFolderFile(kTestIdentity, "roRazuROZ.ini", nullptr, small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST(PresetFolderTest, RegistryStringsAreWholeAndTerminated) {
    PresetRegistryKey key(kTestIdentity);
    struct Case {
        const char* what;
        std::string value;
        bool terminated;
        bool found;
    };
    const Case cases[] = {
        {"short", "C:\\Plugins", true, true},
        {"stored without terminator", "C:\\Plugins", false, true},
        {"259 characters fit", std::string(259, 'a'), true, true},
        {"259 characters without terminator fit", std::string(259, 'a'), false, true},
        {"260 characters without terminator do not", std::string(260, 'a'), false, false},
        {"300 characters do not", std::string(300, 'a'), true, false},
        {"empty", "", true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(key.setString(nullptr, "Value", c.value, c.terminated)) << c.what;
        char buffer[MAX_PATH + 8];
        memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(c.found ? 1 : 0,
                  readRegistryString(HKEY_LOCAL_MACHINE, kTestIdentity, "Value", buffer, MAX_PATH))
            << c.what;
        EXPECT_EQ(c.found ? c.value : std::string(), std::string(buffer)) << c.what;
        EXPECT_EQ('X', buffer[MAX_PATH]) << c.what << ": wrote past the buffer";
    }
    ASSERT_TRUE(key.setDword(nullptr, "Number", 7));
    char buffer[MAX_PATH];
    EXPECT_EQ(0, readRegistryString(HKEY_LOCAL_MACHINE, kTestIdentity, "Number", buffer, sizeof buffer));
    EXPECT_EQ(0, readRegistryString(HKEY_LOCAL_MACHINE, kTestIdentity, "Missing", buffer, sizeof buffer));
    EXPECT_EQ(0, readRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\NoSuchKey\\qv", nullptr, buffer,
                                    sizeof buffer));
    ASSERT_TRUE(key.setString("InProcserver32", nullptr, "C:\\x.dll"));
    const std::string server = std::string(kTestIdentity) + "\\InProcserver32";
    EXPECT_EQ(1, readRegistryString(HKEY_LOCAL_MACHINE, server.c_str(), nullptr, buffer, sizeof buffer));
    EXPECT_STREQ("C:\\x.dll", buffer);
}

// The library uses the lookup with its own module: an unregistered plug-in
// reads and writes its library beside itself.
TEST(PresetFolderTest, LibraryFallsBackToModuleFolder) {
    moduleInstance = GetModuleHandleA(nullptr);
    PresetLibrary library(moduleInstance, nullptr, kPresetDisplayName);
    library.findAndLoadLibrary(kTestIdentity, "qvPresetFolderTest.ini");
    EXPECT_EQ(moduleFolderFile("qvPresetFolderTest.ini"), std::string(library.model().libraryPath()));
    EXPECT_STREQ(kTestIdentity, library.model().identity());
}

// A plug-in folder the user cannot write to (Program Files): the library is
// kept in the user's application-data folder, started once as a copy of the
// library beside the plug-in. A registry folder or a writable plug-in folder
// still comes first.
TEST(PresetFolderTest, UnwritablePluginFolderKeepsTheLibraryInTheUserFolder) {
    moduleInstance = GetModuleHandleA(nullptr);
    PresetTempFolder folder;
    const std::string plugins = folder.file("plugins");
    const std::string appData = folder.file("appdata");
    ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
    const std::string beside = plugins + "\\" + kLibraryFileName;
    const std::string starter = std::string("[Plug-in]\r\nCLSID=") + kTestIdentity +
                                "\r\n[Preset1]\r\nVersion=3\r\nName=Starter\r\nBank=\r\nData=1\r\n";
    ASSERT_TRUE(writeFileBytes(beside, starter));
    char previous[MAX_PATH] = {};
    const bool hadAppData = GetEnvironmentVariableA("APPDATA", previous, sizeof previous) > 0;
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", appData.c_str()));
    const std::string user = appData + "\\Corvane\\qv Gate\\" + kLibraryFileName;

    PresetRegistryKey key(kTestIdentity);
    ASSERT_TRUE(key.setString("InProcserver32", nullptr, plugins + "\\Gate.dll"));
    PresetFaultyFiles files;
    files.readOnlyFolder = plugins;
    PresetMessageRecorder recorder;
    auto open = [&](ProfileFile& with) {
        auto library = std::make_unique<PresetLibrary>(moduleInstance, nullptr, kPresetDisplayName);
        library->useFiles(with);
        library->findAndLoadLibrary(kTestIdentity, kLibraryFileName);
        return library;
    };
    {
        auto library = open(files);
        EXPECT_EQ(user, library->model().libraryPath());
        EXPECT_EQ(starter, readFileBytes(user));
        EXPECT_EQ((std::vector<std::string>{"Starter"}), livePresetOrder(library->model()));
        library->model().appendWithNewId(makePresetRecord("Mine", "", "2"));
        library->model().sortPresets();
        EXPECT_TRUE(library->saveLibraryFile());
    }
    EXPECT_EQ(starter, readFileBytes(beside));
    // From then on it is read from there; it is started only once.
    ASSERT_TRUE(writeFileBytes(beside, starter + "[Preset2]\r\nVersion=3\r\nName=Later\r\nBank=\r\nData=3\r\n"));
    EXPECT_EQ((std::vector<std::string>{"Mine", "Starter"}), livePresetOrder(open(files)->model()));

    // Once it exists it stays the library, also when the plug-in folder
    // can be written again; only a registry folder comes first, even when
    // it cannot be written.
    Win32ProfileFile real;
    EXPECT_EQ(user, open(real)->model().libraryPath());
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", plugins));
    EXPECT_EQ(beside, open(files)->model().libraryPath());
    EXPECT_TRUE(recorder.messages.empty());

    // No library beside the plug-in: the user's file starts empty.
    HKEY opened = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTestIdentity, 0, KEY_SET_VALUE, &opened));
    RegDeleteValueA(opened, "PluginPath");
    RegCloseKey(opened);
    DeleteFileA(user.c_str());
    DeleteFileA(beside.c_str());
    auto library = open(files);
    EXPECT_EQ(user, library->model().libraryPath());
    EXPECT_EQ(0, library->model().presets().count());
    EXPECT_FALSE(fileExists(user));
    SetEnvironmentVariableA("APPDATA", hadAppData ? previous : nullptr);
}

// Where the library is kept, on real files: the plug-in folder and the
// library file in it differ in whether they can be written (a read-only
// file in a folder the user may write to, a writable file in a folder the
// user may not), with and without a user library already there. The choice
// follows the file when there is one and the folder when there is none; an
// existing user library always wins.
TEST(PresetFolderTest, LibraryPlaceFollowsTheFileAndItsFolderOnRealFiles) {
    moduleInstance = GetModuleHandleA(nullptr);
    enum class Beside { None, Writable, ReadOnly };
    struct Case {
        const char* what;
        Beside file;
        bool folderWritable;
        bool userLibrary;      // a user library exists before the editor opens
        bool expectBeside;
        const char* startsWith;  // presets read, as a list of names joined by ","
    };
    const Case cases[] = {
        {"writable folder, no file", Beside::None, true, false, true, ""},
        {"writable folder, writable file", Beside::Writable, true, false, true, "Starter"},
        {"writable folder, read-only file", Beside::ReadOnly, true, false, false, "Starter"},
        {"locked folder, writable file", Beside::Writable, false, false, true, "Starter"},
        {"locked folder, read-only file", Beside::ReadOnly, false, false, false, "Starter"},
        {"locked folder, no file", Beside::None, false, false, false, ""},
        {"user library, writable folder and file", Beside::Writable, true, true, false, "Mine"},
        {"user library, locked folder, writable file", Beside::Writable, false, true, false, "Mine"},
        {"user library, writable folder, no file", Beside::None, true, true, false, "Mine"},
    };
    char previous[MAX_PATH] = {};
    const bool hadAppData = GetEnvironmentVariableA("APPDATA", previous, sizeof previous) > 0;
    PresetMessageRecorder recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetTempFolder folder;
        const std::string plugins = folder.file("plugins");
        const std::string appData = folder.file("appdata");
        ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
        ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", appData.c_str()));
        const std::string beside = plugins + "\\" + kLibraryFileName;
        const std::string user = appData + "\\Corvane\\qv Gate\\" + kLibraryFileName;
        const std::string header = std::string("[Plug-in]\r\nCLSID=") + kTestIdentity + "\r\n";
        const std::string starter = header + "[Preset1]\r\nVersion=3\r\nName=Starter\r\nBank=\r\nData=1\r\n";
        if (c.file != Beside::None) {
            ASSERT_TRUE(writeFileBytes(beside, starter));
        }
        if (c.file == Beside::ReadOnly) {
            ASSERT_TRUE(SetFileAttributesA(beside.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (c.userLibrary) {
            ASSERT_TRUE(CreateDirectoryA(appData.c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryA((appData + "\\Corvane").c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryA((appData + "\\Corvane\\qv Gate").c_str(), nullptr));
            ASSERT_TRUE(writeFileBytes(
                user, header + "[Preset1]\r\nVersion=3\r\nName=Mine\r\nBank=\r\nData=2\r\n"));
        }
        PresetRegistryKey key(kTestIdentity);
        ASSERT_TRUE(key.setString("InProcserver32", nullptr, plugins + "\\Gate.dll"));
        {
            std::unique_ptr<PresetLockedFolder> lock;
            if (!c.folderWritable) {
                lock = std::make_unique<PresetLockedFolder>(plugins);
                ASSERT_TRUE(lock->locked()) << "this system cannot lock a folder";
            }
            auto library = std::make_unique<PresetLibrary>(moduleInstance, nullptr, kPresetDisplayName);
            library->findAndLoadLibrary(kTestIdentity, kLibraryFileName);
            EXPECT_EQ(c.expectBeside ? beside : user, library->model().libraryPath());
            std::string names;
            for (const std::string& name : livePresetOrder(library->model())) names += (names.empty() ? "" : ",") + name;
            EXPECT_EQ(c.startsWith, names);

            // Whatever the place, a preset added there is saved and read back.
            library->model().appendWithNewId(makePresetRecord("Added", "", "3"));
            library->model().sortPresets();
            EXPECT_TRUE(library->saveLibraryFile());
            auto again = std::make_unique<PresetLibrary>(moduleInstance, nullptr, kPresetDisplayName);
            again->findAndLoadLibrary(kTestIdentity, kLibraryFileName);
            EXPECT_EQ(library->model().libraryPath(), std::string(again->model().libraryPath()));
            bool added = false;
            for (const std::string& name : livePresetOrder(again->model())) added = added || name == "Added";
            EXPECT_TRUE(added);
        }
        EXPECT_TRUE(recorder.messages.empty());
        if (c.file != Beside::None) {
            SetFileAttributesA(beside.c_str(), FILE_ATTRIBUTE_NORMAL);
            // The library beside the plug-in is written only when it is the library.
            if (!c.expectBeside) {
                EXPECT_EQ(starter, readFileBytes(beside));
            }
        }
    }
    SetEnvironmentVariableA("APPDATA", hadAppData ? previous : nullptr);
}

// Presets added to the user's library while the plug-in folder's library
// could not be written stay there once it can be written again (the host
// run once with other rights, an attribute changed): the editor keeps
// reading and saving the user's library.
TEST(PresetFolderTest, UserLibraryStaysTheLibraryWhenTheInstalledFileBecomesWritable) {
    moduleInstance = GetModuleHandleA(nullptr);
    PresetTempFolder folder;
    const std::string plugins = folder.file("plugins");
    const std::string appData = folder.file("appdata");
    ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
    char previous[MAX_PATH] = {};
    const bool hadAppData = GetEnvironmentVariableA("APPDATA", previous, sizeof previous) > 0;
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", appData.c_str()));
    const std::string beside = plugins + "\\" + kLibraryFileName;
    const std::string user = appData + "\\Corvane\\qv Gate\\" + kLibraryFileName;
    const std::string starter = std::string("[Plug-in]\r\nCLSID=") + kTestIdentity +
                                "\r\n[Preset1]\r\nVersion=3\r\nName=Starter\r\nBank=\r\nData=1\r\n";
    ASSERT_TRUE(writeFileBytes(beside, starter));
    ASSERT_TRUE(SetFileAttributesA(beside.c_str(), FILE_ATTRIBUTE_READONLY));
    PresetRegistryKey key(kTestIdentity);
    ASSERT_TRUE(key.setString("InProcserver32", nullptr, plugins + "\\Gate.dll"));
    PresetMessageRecorder recorder;
    auto open = [] {
        auto library = std::make_unique<PresetLibrary>(moduleInstance, nullptr, kPresetDisplayName);
        library->findAndLoadLibrary(kTestIdentity, kLibraryFileName);
        return library;
    };
    {
        auto library = open();
        ASSERT_EQ(user, library->model().libraryPath());
        library->model().appendWithNewId(makePresetRecord("Mine", "", "2"));
        library->model().sortPresets();
        ASSERT_TRUE(library->saveLibraryFile());
    }
    ASSERT_TRUE(SetFileAttributesA(beside.c_str(), FILE_ATTRIBUTE_NORMAL));
    {
        auto library = open();
        EXPECT_EQ(user, library->model().libraryPath());
        EXPECT_EQ((std::vector<std::string>{"Mine", "Starter"}), livePresetOrder(library->model()));
        library->model().appendWithNewId(makePresetRecord("Later", "", "3"));
        library->model().sortPresets();
        EXPECT_TRUE(library->saveLibraryFile());
    }
    EXPECT_EQ((std::vector<std::string>{"Later", "Mine", "Starter"}), livePresetOrder(open()->model()));
    EXPECT_EQ(starter, readFileBytes(beside));
    EXPECT_TRUE(recorder.messages.empty());
    SetEnvironmentVariableA("APPDATA", hadAppData ? previous : nullptr);
}

}  // namespace
