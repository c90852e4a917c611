// The starter library shipped as resources/presets/roRazuROZ.ini: this test
// holds its presets, writes them with the library's own writer and demands
// the shipped file byte for byte; it also loads the shipped file through the
// library and checks every value against the parameter table.
//
// To regenerate the file after changing the table, run this program with
// GATE_WRITE_STARTER_LIBRARY=1 in the environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "plugin/parameters.h"
#include "preset_test_support.h"
#include "presets/preset_library.h"

namespace {

struct StarterPreset {
    const char* bank;
    const char* name;
    // Lowcut, Highcut, Threshold, Attack, Hold, Release, Depth, Duck,
    // PunchMode, PunchLevel, PunchTune, Output, Listen, Lookahead
    const char* data;
};

// Control units: filter steps (Lowcut 0 and Highcut 301 are off), tenths of
// dB (Threshold, Depth, PunchLevel, Output), tenths of ms (Attack,
// Lookahead), ms (Hold, Release), Hz (PunchTune).
const StarterPreset kStarterPresets[] = {
    // Drums: the sidechain filters keep the other drums' bleed from opening the gate.
    {"Drums", "Kick", "19,110,-300,2,40,150,-401,0,0,0,1000,0,0,10"},          // 30 Hz-251 Hz, -30 dB
    {"Drums", "Snare", "89,240,-250,1,30,120,-300,0,0,0,1000,0,0,10"},         // 152 Hz-5 kHz, 30 dB down
    {"Drums", "Toms", "49,200,-320,5,80,300,-401,0,0,0,1000,0,0,10"},          // 60 Hz-2 kHz, long ring
    {"Drums", "Hi-Hat", "241,301,-350,1,15,60,-200,0,0,0,1000,0,0,5"},         // above 5 kHz only
    {"Drums", "Overheads", "101,301,-450,10,50,400,-100,0,0,0,1000,0,0,0"},    // gentle 10 dB
    {"Drums", "Room Mics", "71,301,-400,30,100,700,-120,0,0,0,1000,0,0,0"},
    // Vocals
    {"Vocals", "Lead Vocal", "71,260,-420,20,100,250,-150,0,0,0,1000,0,0,0"},  // 100 Hz-8 kHz
    {"Vocals", "Podcast Voice", "61,250,-480,50,150,350,-200,0,0,0,1000,0,0,0"},
    {"Vocals", "Breath Control", "89,240,-380,10,60,150,-120,0,0,0,1000,0,0,0"},
    {"Vocals", "Backing Vocals", "79,260,-400,30,80,300,-180,0,0,0,1000,0,0,0"},
    {"Vocals", "Dialogue Cleanup", "71,240,-500,30,200,500,-150,0,0,0,1000,0,0,0"},
    // Guitar and bass: the lowcut keeps mains hum from opening the gate, the
    // highcut keeps hiss out of it.
    {"Guitar & Bass", "DI Bass Hum", "89,301,-450,10,120,300,-401,0,0,0,1000,0,0,0"},
    {"Guitar & Bass", "Amp Noise", "71,240,-400,5,50,200,-401,0,0,0,1000,0,0,0"},
    {"Guitar & Bass", "Tight Metal Rhythm", "61,230,-360,1,10,40,-401,0,0,0,1000,0,0,5"},
    {"Guitar & Bass", "Clean Guitar Hum", "101,301,-550,20,200,600,-250,0,0,0,1000,0,0,0"},
    // Keys
    {"Keys", "Electric Piano Hiss", "49,250,-550,30,250,800,-200,0,0,0,1000,0,0,0"},
    {"Keys", "Synth Pad", "1,301,-500,100,300,1500,-240,0,0,0,1000,0,0,0"},
    // Creative
    {"Creative", "Duck Music Under Voice", "119,220,-300,50,300,800,-100,1,0,0,1000,0,0,0"},
    {"Creative", "Tight Punchy Drums", "31,200,-300,1,20,80,-401,0,2,60,80,0,0,5"},
    {"Creative", "Wide Punch Snare", "89,240,-250,1,30,120,-401,0,1,40,1000,0,0,10"},
    {"Creative", "Lookahead Transient Gate", "49,301,-320,5,30,100,-401,0,0,0,1000,0,0,20"},
    {"Creative", "Gated Reverb", "71,301,-250,1,250,30,-401,0,0,0,1000,0,0,10"},
    {"Creative", "Listen to Sidechain", "71,240,-400,10,50,200,-401,0,0,0,1000,0,1,0"},
    // Top level
    {"", "[1] Default Settings", "0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0"},
    {"", "Gentle Cleanup", "31,301,-500,10,50,300,-100,0,0,0,1000,0,0,0"},
};

std::string shippedPath() {
    // The source tree seen from Wine: drive Z: is the Unix root.
    std::string path = std::string("Z:") + __FILE__;
    for (char& c : path)
        if (c == '/') c = '\\';
    const size_t tests = path.rfind("\\tests\\win\\");
    if (tests == std::string::npos) return std::string();
    return path.substr(0, tests) + "\\resources\\presets\\" + kLibraryFileName;
}

TEST(PresetStarterTest, ShippedFileIsWhatThePluginWrites) {
    PresetLibrary library(nullptr, nullptr, kPresetDisplayName);
    for (const StarterPreset& p : kStarterPresets) {
        PresetRecord* record = makePresetRecord(p.name, p.bank, p.data, 3);
        record->id = library.model().highestPresetId() + 1;
        ASSERT_TRUE(library.model().presets().append(record));
    }
    library.model().sortPresets();
    PresetTempFolder folder;
    const std::string written = folder.file(kLibraryFileName);
    ASSERT_TRUE(library.saveAndReport(kPresetIdentity, written.c_str()));

    const std::string shipped = shippedPath();
    ASSERT_FALSE(shipped.empty());
    const char* regenerate = getenv("GATE_WRITE_STARTER_LIBRARY");
    if (regenerate && regenerate[0] == '1') {
        ASSERT_TRUE(writeFileBytes(shipped, readFileBytes(written)));
    }
    EXPECT_EQ(readFileBytes(written), readFileBytes(shipped))
        << shipped << " differs from what the library writes; regenerate it";
}

TEST(PresetStarterTest, ShippedFileLoadsWithEveryValueInRange) {
    PresetLibrary library(nullptr, nullptr, kPresetDisplayName);
    library.model().setIdentity(kPresetIdentity);
    PresetMessageRecorder recorder;  // a duplicate preset would ask
    ASSERT_TRUE(library.importAndReport(shippedPath().c_str()));
    EXPECT_TRUE(recorder.messages.empty());
    ASSERT_GE(library.model().presets().count(), 15);
    EXPECT_EQ((int32_t)(sizeof kStarterPresets / sizeof kStarterPresets[0]), library.model().presets().count());

    std::set<std::string> banks;
    for (int32_t i = 0; i < library.model().presets().count(); ++i) {
        const PresetRecord* r = library.model().presets().at(i);
        EXPECT_EQ(3, r->version) << r->name;
        if (r->bank[0]) banks.insert(r->bank);
        int v[kNumParams];
        int used = 0;
        ASSERT_EQ(kNumParams,
                  sscanf(r->data, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d%n", &v[0], &v[1], &v[2],
                         &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                         &v[13], &used))
            << r->name;
        EXPECT_EQ(strlen(r->data), (size_t)used) << r->name << ": text after the values";
        for (int p = 0; p < kNumParams; ++p) {
            EXPECT_GE(v[p], kParamTable[p].minValue) << r->name << " " << kParamTable[p].name;
            EXPECT_LE(v[p], kParamTable[p].maxValue) << r->name << " " << kParamTable[p].name;
        }
        // Musical sense: every gate closes at least a little, a punch has a
        // level, and the highcut lies above the lowcut.
        EXPECT_LT(v[kDepth], 0) << r->name;
        EXPECT_EQ(v[kPunchMode] != 0, v[kPunchLevel] > 0) << r->name;
        if (v[kLowcut] != 0 && v[kHighcut] != 301) {
            EXPECT_LT(lowcutFrequency(v[kLowcut]), highcutFrequency(v[kHighcut])) << r->name;
        }
    }
    EXPECT_GE(banks.size(), 4u);
}

}  // namespace
