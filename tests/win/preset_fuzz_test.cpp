// Seeded, bounded fuzzing of preset imports on real files through the real
// profile functions. A real library file is written by the library's own
// save and loaded as the editor loads it; then thousands of generated and
// mutated preset files are imported into it in Preset Manager sessions
// (backup, imports, then discard or save), every duplicate question answered
// at random through the message-box hook.
//
// Generated files come in two kinds. Structured ones (values cut at and past
// every read limit, keys missing, repeated or in other letter case,
// "KEY_NOT_FOUND" as a value, gaps and odd numbering, shuffled and repeated
// sections, thousands of sections, foreign or missing identities) carry the
// records a correct reader must produce, and the import is checked against
// them exactly. Mutated ones (binary bytes, cut or doubled text, UTF-16) are
// checked only for what must always hold.
//
// After every import: nothing crashed; the originals of the session are all
// present, unchanged and under their ids; ids are unique; the list sorts into
// the library's order, stably; neither the library file (bytes and write
// time) nor the imported file was written, and no file appeared in the
// folder. Saving is the only write, and what it writes loads back equal.
//
// GATE_FUZZ_SEED picks the seed (default 1); GATE_FUZZ_FULL=1 runs ten times
// as many files.
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/module.h"
#include "preset_test_support.h"
#include "platform/message_box.h"
#include "presets/preset_library.h"

namespace {

// This program's own identity, so that registry values never collide with
// those of other test programs running at the same time.
const char* const kFuzzIdentity =
    "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07AFF05}";

// --- Random numbers ------------------------------------------------------------------

struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : (int)(next() % (uint64_t)n); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below((int)N)];
    }
};

// --- The reference model ---------------------------------------------------------------

struct Preset {
    int32_t version = 3;
    std::string name, bank, data;
};

bool operator==(const Preset& a, const Preset& b) {
    return a.version == b.version && a.name == b.name && a.bank == b.bank && a.data == b.data;
}

Preset presetOf(const PresetRecord& r) {
    Preset p;
    p.version = r.version;
    p.name = r.name;
    p.bank = r.bank;
    p.data = r.data ? r.data : "<null>";
    return p;
}

std::string describe(const Preset& p) {
    std::string d = p.data.size() > 40 ? p.data.substr(0, 40) + "...(" + std::to_string(p.data.size()) + ")" : p.data;
    return "v" + std::to_string(p.version) + " '" + p.bank + "'/'" + p.name + "' " + d;
}

int foldedCompare(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned c = (unsigned char)a[i], d = (unsigned char)b[i];
        if (c >= 'A' && c <= 'Z') c += 32;
        if (d >= 'A' && d <= 'Z') d += 32;
        if (c != d) return (int)c - (int)d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool foldedEqual(const std::string& a, const std::string& b) { return foldedCompare(a, b) == 0; }

// The library's order, written independently: banked before top level, by
// bank then name, folded; an empty text after every other.
int orderCompare(const PresetRecord& a, const PresetRecord& b) {
    const bool ab = a.bank[0] != 0, bb = b.bank[0] != 0;
    if (ab != bb) return ab ? -1 : 1;
    auto texts = [](const char* x, const char* y) {
        if (!x[0] || !y[0]) return (x[0] ? 0 : 1) - (y[0] ? 0 : 1);
        return foldedCompare(x, y);
    };
    if (ab) {
        const int byBank = texts(a.bank, b.bank);
        if (byBank) return byBank;
    }
    return texts(a.name, b.name);
}

bool modelDuplicate(const std::vector<Preset>& list, const Preset& p) {
    for (const Preset& q : list)
        if (foldedEqual(q.name, p.name) && foldedEqual(q.bank, p.bank) && foldedEqual(q.data, p.data))
            return true;
    return false;
}

// "Version" as the reader must take it: the first 15 characters, a leading
// decimal integer (0 without one), saturated to 32 bits.
int32_t expectedVersion(const std::string& text) {
    const std::string cut = text.substr(0, kPresetVersionReadSize - 1);
    size_t i = 0;
    bool negative = false;
    if (i < cut.size() && (cut[i] == '+' || cut[i] == '-')) negative = cut[i++] == '-';
    int64_t value = 0;
    for (; i < cut.size() && cut[i] >= '0' && cut[i] <= '9'; ++i) {
        value = value * 10 + (cut[i] - '0');
        if (value > (int64_t)INT32_MAX + 1) value = (int64_t)INT32_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

// --- Generating files --------------------------------------------------------------------

struct Key {
    std::string key, value;
    std::string sep = "=";
};
struct Section {
    std::string header;
    std::vector<Key> keys;
};

enum class Outcome { Read, NoIdentity, Foreign, Nothing };

struct FuzzFile {
    std::string what;          // the kind of file, for failure messages
    std::string bytes;
    bool directory = false;    // a directory in place of the file
    bool missing = false;      // no file at all
    bool exact = false;        // `records` are what the reader must produce
    bool clean = true;         // texts that survive a save and a load unchanged
    Outcome outcome = Outcome::Read;
    bool unreadable = false;   // a preset section the reader cannot take
    std::vector<Preset> records;  // before the duplicate rule
};

const char kPlainChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.,;:!#()&+%/\\<>|?*=[]{}@$^~";

std::string randomText(Rng& rng, size_t length, bool spaces) {
    std::string t;
    t.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // Blanks only inside: the profile functions trim them at both ends.
        if (spaces && i > 0 && i + 1 < length && rng.chance(8))
            t += ' ';
        else
            t += kPlainChars[rng.below((int)sizeof kPlainChars - 1)];
    }
    return t;
}

std::string randomName(Rng& rng) {
    static const char* const words[] = {"Kick", "Snare", "Hat", "Vocal", "Room", "Tight", "Slow", "Gate", "kick",
                                        "KICK", "Big Room", "drums", "Drums", "_x", "a", "Z", "KEY_NOT_FOUND_",
                                        "key_not_found", "Preset1", "[Preset2]", "x=y", ";comment", "Bass"};
    switch (rng.below(4)) {
    case 0: return rng.pick(words);
    case 1: return std::string(rng.pick(words)) + " " + std::to_string(rng.below(100));
    default: return randomText(rng, (size_t)rng.range(1, 24), true);
    }
}

std::string randomData(Rng& rng) {
    std::string d;
    for (int i = 0; i < 14; ++i) {
        if (i) d += ',';
        d += std::to_string(rng.range(-1000, 3000));
    }
    return d;
}

// A text of about `limit` characters: at, one short of and past the read
// limit, or far beyond it. No blanks, so a cut never ends in one.
std::string limitText(Rng& rng, size_t limit) {
    static const int offsets[] = {-2, -1, 0, 1, 2, 50};
    int length = (int)limit - 1 + rng.pick(offsets);
    if (rng.chance(10)) length = (int)limit * rng.range(3, 20);
    return randomText(rng, (size_t)std::max(length, 1), false);
}

std::string versionText(Rng& rng) {
    static const char* const texts[] = {"3", "0", "-1", "42", "007", "2147483647", "-2147483648", "2147483648",
                                        "-2147483649", "99999999999999999999", "123456789012345678", "abc",
                                        "12abc", "+5", "-", "", "0x1F", "3.9", "1e9", "key_not_found"};
    return rng.chance(60) ? "3" : rng.pick(texts);
}

std::string keyCase(Rng& rng, const char* key) {
    std::string k = key;
    if (rng.chance(85)) return k;
    for (char& c : k) c = rng.chance(50) ? (char)toupper((unsigned char)c) : (char)tolower((unsigned char)c);
    return k;
}

std::string serialise(const std::vector<Section>& sections, const char* eol) {
    std::string out;
    for (const Section& s : sections) {
        out += "[" + s.header + "]" + eol;
        for (const Key& k : s.keys) out += k.key + k.sep + k.value + eol;
    }
    return out;
}

// A structured file: a "Plug-in" section and preset sections with known
// meaning, and the records a correct reader takes from it.
FuzzFile structuredFile(Rng& rng, const std::vector<Preset>& library, bool huge) {
    FuzzFile f;
    f.what = huge ? "thousands of sections" : "structured";
    f.exact = true;

    std::vector<Section> sections;
    Section plugin;
    plugin.header = rng.chance(90) ? "Plug-in" : "PLUG-IN";
    if (rng.chance(50)) plugin.keys.push_back({"PluginName", "ru:Zevu"});
    std::string identity = kFuzzIdentity;
    if (rng.chance(15)) std::transform(identity.begin(), identity.end(), identity.begin(), ::tolower);
    plugin.keys.push_back({keyCase(rng, "CLSID"), identity});
    if (rng.chance(50)) plugin.keys.push_back({"DefaultPreset", "1"});

    // The presets the file holds, in number order.
    const int count = huge ? rng.range(1000, 4000) : rng.range(0, 8);
    std::vector<Preset> presets;
    for (int i = 0; i < count; ++i) {
        Preset p;
        const int kind = huge ? 0 : rng.below(10);
        if (kind == 0 && !library.empty() && rng.chance(40)) {
            // A copy of a preset already in the library, maybe in other case.
            p = library[(size_t)rng.below((int)library.size())];
            if (rng.chance(50))
                for (char& c : p.name) c = (char)toupper((unsigned char)c);
            if (rng.chance(30)) p.data += rng.chance(50) ? "" : "1";
        } else if (kind == 1 && !presets.empty()) {
            p = presets[(size_t)rng.below((int)presets.size())];  // a repeat within the file
        } else {
            p.name = randomName(rng);
            p.bank = rng.chance(40) ? "" : randomName(rng);
            p.data = randomData(rng);
        }
        presets.push_back(p);
    }

    std::vector<std::string> versions(presets.size());
    for (size_t i = 0; i < presets.size(); ++i) versions[i] = huge ? "3" : versionText(rng);

    // Values cut at and past the read limits.
    if (!huge && !presets.empty() && rng.chance(40)) {
        for (int n = rng.range(1, 3); n > 0; --n) {
            Preset& p = presets[(size_t)rng.below((int)presets.size())];
            switch (rng.below(4)) {
            case 0: p.name = limitText(rng, kPresetTextSize); break;
            case 1: p.bank = limitText(rng, kPresetTextSize); break;
            case 2: p.data = limitText(rng, kPresetDataReadSize); break;
            default: versions[(size_t)rng.below((int)versions.size())] = limitText(rng, kPresetVersionReadSize); break;
            }
        }
    }

    // Section numbers: consecutive, or with a gap (the reading goes on after
    // it) or an odd spelling (that section is not a preset section at all).
    std::vector<std::string> headers;
    std::vector<int> numbers;       // 0: not a preset section
    std::vector<bool> readable(presets.size(), true);
    for (size_t i = 0; i < presets.size(); ++i) {
        headers.push_back("Preset" + std::to_string(i + 1));
        numbers.push_back((int)i + 1);
    }
    if (!presets.empty() && rng.chance(huge ? 50 : 15)) {
        const size_t at = (size_t)rng.below((int)presets.size());
        static const char* const spellings[] = {"skip", "Preset0%d", "Preset %d", "Presets%d", "Preset+%d",
                                                "Preset%d.0", "Preset-%d"};
        const char* spelling = rng.pick(spellings);
        if (strcmp(spelling, "skip") == 0) {
            for (size_t i = at; i < headers.size(); ++i) {
                headers[i] = "Preset" + std::to_string(i + 2);
                numbers[i] = (int)i + 2;
            }
        } else {
            char header[64];
            snprintf(header, sizeof header, spelling, (int)at + 1);
            headers[at] = header;
            numbers[at] = 0;
        }
    }
    for (std::string& h : headers)
        if (rng.chance(5)) std::transform(h.begin(), h.end(), h.begin(), ::toupper);

    std::vector<Section> presetSections;
    for (size_t i = 0; i < presets.size(); ++i) {
        Section s;
        s.header = headers[i];
        const Preset& p = presets[i];
        s.keys = {{keyCase(rng, "Version"), versions[i]},
                  {keyCase(rng, "Name"), p.name},
                  {keyCase(rng, "Bank"), p.bank},
                  {keyCase(rng, "Data"), p.data}};
        if (!huge && rng.chance(10)) std::swap(s.keys[(size_t)rng.below(4)], s.keys[(size_t)rng.below(4)]);
        if (!huge && rng.chance(10)) s.keys.insert(s.keys.begin() + rng.below(5), Key{"Comment", "x"});
        if (!huge && rng.chance(8)) {
            // Blanks around the equals sign are trimmed by the reader.
            for (Key& k : s.keys) k.sep = " = ";
        }
        presetSections.push_back(s);
    }

    // Keys missing, "KEY_NOT_FOUND" as a value, repeated keys.
    if (!huge && !presetSections.empty()) {
        const size_t at = (size_t)rng.below((int)presetSections.size());
        std::vector<Key>& keys = presetSections[at].keys;
        static const char* const names[] = {"Version", "Name", "Bank", "Data"};
        const char* victim = rng.pick(names);
        auto find = [&](const char* name) {
            for (size_t k = 0; k < keys.size(); ++k)
                if (foldedEqual(keys[k].key, name)) return (int)k;
            return -1;
        };
        switch (rng.below(8)) {
        case 0:  // missing key
            keys.erase(keys.begin() + find(victim));
            readable[at] = false;
            break;
        case 1:  // the missing-key default as the value
            keys[(size_t)find(victim)].value = kKeyNotFound;
            readable[at] = false;
            break;
        case 2: {  // repeated key: the first one counts
            Key repeat = keys[(size_t)find(victim)];
            repeat.value = strcmp(victim, "Version") == 0 ? "77" : "second";
            keys.push_back(repeat);
            break;
        }
        case 3: {  // the key's only value comes in a repeated section, which is never read
            Section extra;
            extra.header = presetSections[at].header;
            extra.keys.push_back(keys[(size_t)find(victim)]);
            keys.erase(keys.begin() + find(victim));
            presetSections.push_back(extra);
            readable[at] = false;
            break;
        }
        default:
            break;
        }
    }

    // Unrelated sections, and the preset sections in any order.
    if (rng.chance(20)) {
        Section other;
        other.header = rng.chance(50) ? "Settings" : "Preset";
        other.keys.push_back({"Version", "3"});
        other.keys.push_back({"Name", "not a preset"});
        presetSections.push_back(other);
    }
    if (rng.chance(huge ? 30 : 15))
        for (size_t i = presetSections.size(); i > 1; --i) std::swap(presetSections[i - 1], presetSections[(size_t)rng.below((int)i)]);

    if (rng.chance(85)) sections.push_back(plugin);
    else f.outcome = Outcome::NoIdentity;
    sections.insert(sections.end(), presetSections.begin(), presetSections.end());
    if (sections.size() > 1 && rng.chance(20)) std::swap(sections.front(), sections.back());

    f.bytes = serialise(sections, rng.chance(70) ? "\r\n" : "\n");
    if (rng.chance(10)) f.bytes = "; exported presets\r\n\r\n" + f.bytes;

    if (f.outcome == Outcome::Read) {
        // A value that is exactly the missing-key default makes its section
        // unreadable too; every other complete preset section is read, in
        // the order of the section numbers (which follow the presets' order).
        for (size_t i = 0; i < presets.size(); ++i) {
            const Preset& p = presets[i];
            if (versions[i] == kKeyNotFound || p.name == kKeyNotFound || p.bank == kKeyNotFound ||
                p.data == kKeyNotFound)
                readable[i] = false;
        }
        for (size_t i = 0; i < presets.size(); ++i) {
            if (numbers[i] != 0 && !readable[i]) f.unreadable = true;
            if (!readable[i] || numbers[i] == 0) continue;
            Preset p = presets[i];
            p.version = expectedVersion(versions[i]);
            p.name = p.name.substr(0, kPresetTextSize - 1);
            p.bank = p.bank.substr(0, kPresetTextSize - 1);
            p.data = p.data.substr(0, kPresetDataReadSize - 1);
            f.records.push_back(p);
        }
    }
    return f;
}

// Files that must be refused, each holding readable presets that a wrong
// acceptance would bring in.
FuzzFile refusedFile(Rng& rng) {
    FuzzFile f;
    f.exact = true;
    const std::string body = "[Preset1]\r\nVersion=3\r\nName=Intruder\r\nBank=\r\nData=" + randomData(rng) + "\r\n";
    static const char* const foreign[] = {
        "SOFTWARE\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000000}",
        "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07A3B66}",
        "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07AFF05",
        "{5B2E7C14-0A93-4F6D-9E21-C8D4F07AFF05}",
        "KEY_NOT_FOUND",
        "1",
    };
    switch (rng.below(9)) {
    case 0:
        f.what = "foreign identity";
        f.outcome = Outcome::Foreign;
        f.bytes = std::string("[Plug-in]\r\nPluginName=Other\r\nCLSID=") + rng.pick(foreign) + "\r\n" + body;
        break;
    case 1:
        // Cut to 99 characters, an identity with more after it differs.
        f.what = "identity past the read limit";
        f.outcome = Outcome::Foreign;
        f.bytes = std::string("[Plug-in]\r\nCLSID=") + kFuzzIdentity + std::string((size_t)rng.range(1, 200), 'X') + "\r\n" + body;
        break;
    case 2:
        f.what = "first of two identities foreign";
        f.outcome = Outcome::Foreign;
        f.bytes = std::string("[Plug-in]\r\nCLSID=") + foreign[0] + "\r\nCLSID=" + kFuzzIdentity + "\r\n" + body;
        break;
    case 3:
        f.what = "empty identity";
        f.outcome = Outcome::NoIdentity;
        f.bytes = "[Plug-in]\r\nPluginName=ru:Zevu\r\nCLSID=\r\n" + body;
        break;
    case 4:
        f.what = "identity in another section";
        f.outcome = Outcome::NoIdentity;
        f.bytes = std::string("[Plugin]\r\nCLSID=") + kFuzzIdentity + "\r\n" + body;
        break;
    case 5:
        f.what = "empty file";
        f.outcome = Outcome::NoIdentity;
        break;
    case 6:
        f.what = "directory in place of the file";
        f.outcome = Outcome::NoIdentity;
        f.directory = true;
        break;
    case 7:
        f.what = "no file";
        f.outcome = Outcome::NoIdentity;
        f.missing = true;
        break;
    default:
        f.what = "blank lines only";
        f.outcome = Outcome::NoIdentity;
        f.bytes = std::string((size_t)rng.range(1, 50), '\n');
        break;
    }
    return f;
}

// Byte-level damage: what comes out is unknown, only the invariants hold.
void damage(Rng& rng, FuzzFile& f) {
    f.exact = false;
    f.clean = false;
    std::string& b = f.bytes;
    const int rounds = rng.range(1, 4);
    for (int r = 0; r < rounds; ++r) {
        const size_t at = b.empty() ? 0 : (size_t)rng.below((int)b.size() + 1);
        switch (rng.below(8)) {
        case 0:  // random bytes overwritten
            for (int n = rng.range(1, 20); n > 0 && !b.empty(); --n) b[(size_t)rng.below((int)b.size())] = (char)rng.below(256);
            f.what = "bytes overwritten";
            break;
        case 1: {  // a run of binary bytes
            std::string run;
            for (int n = rng.range(1, 300); n > 0; --n) run += (char)rng.below(256);
            b.insert(at, run);
            f.what = "binary run";
            break;
        }
        case 2:  // zero bytes
            b.insert(at, std::string((size_t)rng.range(1, 8), '\0'));
            f.what = "zero bytes";
            break;
        case 3:  // cut short
            b.resize(at);
            f.what = "cut short";
            break;
        case 4: {  // a slice doubled
            const size_t from = b.empty() ? 0 : (size_t)rng.below((int)b.size());
            const size_t length = std::min(b.size() - from, (size_t)rng.range(1, 400));
            b.insert(at, b.substr(from, length));
            f.what = "slice doubled";
            break;
        }
        case 5: {  // structure characters sprinkled in
            static const char structure[] = "[]=;\r\n\t \"'\x1a\xff\xfe";
            for (int n = rng.range(1, 30); n > 0; --n)
                b.insert((size_t)rng.below((int)b.size() + 1), 1, structure[rng.below((int)sizeof structure - 1)]);
            f.what = "structure characters";
            break;
        }
        case 6: {  // one enormous line of high bytes
            std::string line = "Name=";
            for (int n = rng.range(5000, 70000); n > 0; --n) line += (char)rng.range(0x80, 0xff);
            b.insert(at, "\r\n" + line + "\r\n");
            f.what = "enormous line";
            break;
        }
        default: {  // as UTF-16 with a byte-order mark
            std::string wide = "\xff\xfe";
            for (char c : b) {
                wide += c;
                wide += '\0';
            }
            b = wide;
            f.what = "UTF-16";
            r = rounds;
            break;
        }
        }
    }
}

// --- The harness -----------------------------------------------------------------------

struct Question {
    std::string text;
    int answer;
};

struct MessageLog {
    Rng* rng = nullptr;
    HWND expectedOwner = nullptr;
    std::vector<RecordedMessage> messages;
    std::vector<Question> questions;
    int yesPercent = 50;
};
MessageLog* activeLog = nullptr;

int answerMessage(HWND owner, const char* text, const char* caption, UINT type) {
    MessageLog* log = activeLog;
    if (!log) return IDCANCEL;
    if (type == (MB_YESNO | MB_ICONQUESTION)) {
        const int answer = log->rng->chance(log->yesPercent) ? IDYES : IDNO;
        log->questions.push_back({text ? text : "", answer});
        if (owner != log->expectedOwner || strcmp(caption, "ru:Zevu Preset Manager") != 0)
            log->messages.push_back({owner, "question with wrong owner or caption", caption ? caption : "", type});
        return answer;
    }
    log->messages.push_back({owner, text ? text : "", caption ? caption : "", type});
    return IDOK;
}

struct FileStamp {
    std::string bytes;
    FILETIME written = {};
    bool operator==(const FileStamp& o) const {
        return bytes == o.bytes && CompareFileTime(&written, &o.written) == 0;
    }
};

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    s.bytes = readFileBytes(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) s.written = data.ftLastWriteTime;
    return s;
}

std::set<std::string> folderListing(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) names.insert(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

struct Original {
    int32_t id;
    Preset preset;
};

std::vector<Original> snapshot(const PresetLibrary& library) {
    std::vector<Original> all;
    for (int32_t i = 0; i < library.model().presets().count(); ++i)
        all.push_back({library.model().presets().at(i)->id, presetOf(*library.model().presets().at(i))});
    return all;
}

// Presets a structured file can copy and still know what the reader takes:
// texts of the plain characters with blanks only inside.
std::vector<Preset> plainPresets(const PresetLibrary& library) {
    auto plain = [](const std::string& t) {
        if (!t.empty() && (t.front() == ' ' || t.back() == ' ')) return false;
        for (char c : t)
            if (c != ' ' && !strchr(kPlainChars, c)) return false;
        return t != kKeyNotFound;
    };
    std::vector<Preset> all;
    for (int32_t i = 0; i < library.model().presets().count(); ++i) {
        const Preset p = presetOf(*library.model().presets().at(i));
        if (plain(p.name) && plain(p.bank) && plain(p.data)) all.push_back(p);
    }
    return all;
}

std::vector<Preset> presetsOf(const PresetModel& library) {
    std::vector<Preset> all;
    for (int32_t i = 0; i < library.presets().count(); ++i) all.push_back(presetOf(*library.presets().at(i)));
    return all;
}

// Ids unique and above the base, every original present and unchanged, and
// the sorted list in the library's order with equal keys in id order (the
// order in which they came in).
void checkConsistent(PresetLibrary& library, const std::vector<Original>& originals, const std::string& where) {
    const PresetList& list = library.model().presets();
    std::unordered_map<int32_t, int32_t> byId;
    for (int32_t i = 0; i < list.count(); ++i) {
        const PresetRecord* r = list.at(i);
        ASSERT_NE(nullptr, r) << where;
        ASSERT_NE(nullptr, r->data) << where;
        ASSERT_GT(r->id, kPresetIdBase) << where;
        ASSERT_TRUE(byId.emplace(r->id, i).second) << where << ": id " << r->id << " twice";
        ASSERT_LT(strnlen(r->name, sizeof r->name), sizeof r->name) << where;
        ASSERT_LT(strnlen(r->bank, sizeof r->bank), sizeof r->bank) << where;
        ASSERT_LT(strlen(r->data), kPresetDataReadSize) << where;
    }
    for (const Original& o : originals) {
        auto found = byId.find(o.id);
        ASSERT_TRUE(found != byId.end()) << where << ": lost " << describe(o.preset) << " (id " << o.id << ")";
        ASSERT_TRUE(presetOf(*list.at(found->second)) == o.preset)
            << where << ": changed " << describe(o.preset) << " into " << describe(presetOf(*list.at(found->second)));
    }
    library.model().sortPresets();
    ASSERT_EQ((size_t)list.count(), byId.size()) << where << ": sorting changed the list";
    for (int32_t i = 1; i < list.count(); ++i) {
        const PresetRecord& a = *list.at(i - 1);
        const PresetRecord& b = *list.at(i);
        const int order = orderCompare(a, b);
        ASSERT_LE(order, 0) << where << ": not sorted at " << i << ": " << describe(presetOf(a)) << " before "
                            << describe(presetOf(b));
        if (order == 0) {
            ASSERT_LT(a.id, b.id) << where << ": sort not stable at " << i;
        }
    }
}

int fuzzSeed() {
    const char* seed = getenv("GATE_FUZZ_SEED");
    return seed && *seed ? atoi(seed) : 1;
}

bool fuzzFull() {
    const char* full = getenv("GATE_FUZZ_FULL");
    return full && strcmp(full, "1") == 0;
}

class PresetFuzzTest : public ::testing::Test {
protected:
    void SetUp() override {
        moduleInstance = GetModuleHandleA(nullptr);
        ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
        libraryFile = folder.file(kLibraryFileName);
        log.expectedOwner = manager;
        activeLog = &log;
        previousHook = setMessageBoxHook(answerMessage);
    }
    void TearDown() override {
        setMessageBoxHook(previousHook);
        activeLog = nullptr;
        if (manager) DestroyWindow(manager);
    }

    std::unique_ptr<PresetLibrary> openLibrary() {
        std::unique_ptr<PresetLibrary> library(new PresetLibrary(moduleInstance, editor.window(), kPresetDisplayName));
        library->findAndLoadLibrary(kFuzzIdentity, kLibraryFileName);
        library->model().setCurrentPresetId(-1);
        return library;
    }

    // A real library file of a few presets written by the library's own save.
    void writeStartingLibrary(Rng& rng) {
        PresetLibrary seedLibrary(moduleInstance, editor.window(), kPresetDisplayName);
        const char* const names[][2] = {{"Kick", "Drums"}, {"Snare", "Drums"}, {"snare", "drums"}, {"Vocal", ""},
                                        {"Big Room", ""},  {"Hat", "Perc"},    {"_x", "_x"},       {"Pad", ""},
                                        {"key_not_found", "Odd"}};
        for (const auto& n : names) {
            PresetRecord* record = makePresetRecord(n[0], n[1], randomData(rng).c_str(), rng.chance(70) ? 3 : 0);
            record->id = seedLibrary.model().highestPresetId() + 1;
            ASSERT_TRUE(seedLibrary.model().presets().append(record));
        }
        seedLibrary.model().sortPresets();
        ASSERT_TRUE(seedLibrary.saveAndReport(kFuzzIdentity, libraryFile.c_str()));
    }

    PresetTempFolder folder;
    PresetRegistryKey key{kFuzzIdentity};
    PresetFakeEditor editor;
    // Stands in for the Preset Manager dialog as owner of the messages.
    HWND manager = CreateWindowExA(0, "STATIC", "manager", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    std::string libraryFile;
    MessageLog log;
    MessageBoxHook previousHook = nullptr;
};

TEST_F(PresetFuzzTest, ImportsOfMutatedFilesKeepTheLibraryWhole) {
    const int seed = fuzzSeed();
    const int files = fuzzFull() ? 30000 : 2500;
    SCOPED_TRACE("GATE_FUZZ_SEED=" + std::to_string(seed));
    Rng rng((uint64_t)seed);
    log.rng = &rng;
    writeStartingLibrary(rng);
    ASSERT_FALSE(HasFatalFailure());

    std::unique_ptr<PresetLibrary> library = openLibrary();
    ASSERT_TRUE(log.messages.empty());
    ASSERT_EQ(9, library->model().presets().count());
    library->setManagerWindow(manager);

    FileStamp libraryStamp = stampOf(libraryFile);
    ASSERT_FALSE(libraryStamp.bytes.empty());
    const DWORD started = GetTickCount();
    int imported = 0, refused = 0, exactFiles = 0, exactRecords = 0, questions = 0, saves = 0, huge = 0;
    int compared = 0;
    size_t largest = 0;

    for (int file = 0; file < files;) {
        // One Preset Manager session: backup, imports, then discard or save.
        std::vector<Original> originals = snapshot(*library);
        ASSERT_EQ(1, library->model().makeBackup());
        std::vector<Original> sessionStart = originals;
        bool sessionClean = true;
        const int imports = rng.range(1, 20);
        for (int i = 0; i < imports && file < files; ++i, ++file) {
            FuzzFile f;
            const int kind = rng.below(100);
            const bool hugeFile = file % 600 == 599;
            if (hugeFile) {
                f = structuredFile(rng, plainPresets(*library), true);
                ++huge;
            } else if (kind < 15) {
                f = refusedFile(rng);
            } else {
                f = structuredFile(rng, plainPresets(*library), false);
                if (kind >= 75) damage(rng, f);
            }
            const std::string where = "file " + std::to_string(file) + " (" + f.what + ")";
            char name[32];
            snprintf(name, sizeof name, "import%05d.ini", file);
            const std::string path = folder.file(name);
            if (f.directory) {
                ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << where;
            } else if (!f.missing) {
                ASSERT_TRUE(writeFileBytes(path, f.bytes)) << where;
            }
            const std::set<std::string> listing = folderListing(folder.path());

            // Reading the file's bytes at once gives exactly what the profile
            // functions give key by key: every fourth file read both ways.
            if (!f.directory && !f.missing && !hugeFile && file % 4 == 0) {
                Win32ProfileFile keyByKey;
                keyByKey.setBulkSteps(false);
                Win32ProfileFile whole;
                PresetModel slow(kPresetDisplayName), fast(kPresetDisplayName);
                const int slowUnreadable = slow.readFile(keyByKey, path.c_str()).unreadable;
                const int fastUnreadable = fast.readFile(whole, path.c_str()).unreadable;
                ASSERT_EQ(slowUnreadable, fastUnreadable) << where;
                ASSERT_EQ(presetsOf(slow), presetsOf(fast)) << where;
                ++compared;
            }

            log.messages.clear();
            log.questions.clear();
            log.yesPercent = rng.chance(20) ? (rng.chance(50) ? 0 : 100) : 50;
            const std::vector<Preset> before = presetsOf(library->model());
            const int32_t highestBefore = library->model().highestPresetId();
            const bool read = library->importAndReport(path.c_str());

            // The refusals: one message of their own, nothing read.
            if (f.exact && f.outcome != Outcome::Read) {
                ASSERT_FALSE(read) << where;
                ASSERT_EQ(1u, log.messages.size()) << where;
                const RecordedMessage& m = log.messages[0];
                EXPECT_EQ(f.outcome == Outcome::Foreign
                              ? "The preset file you are trying to import does not contain data for this plug-in."
                              : "The file you selected does not contain Halvorix Corvane:qv plug-in preset data.",
                          m.text)
                    << where;
                EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), m.type) << where;
                EXPECT_EQ(manager, m.owner) << where;
                EXPECT_EQ("ru:Zevu Preset Manager", m.caption) << where;
                ASSERT_EQ(before.size(), (size_t)library->model().presets().count()) << where;
                ++refused;
            } else if (!read) {
                // Only the identity messages refuse a file.
                ASSERT_FALSE(f.exact) << where << ": refused";
                ASSERT_EQ(1u, log.messages.size()) << where;
                ASSERT_EQ(before.size(), (size_t)library->model().presets().count()) << where;
                ++refused;
            } else {
                ASSERT_TRUE(read) << where;
                ASSERT_TRUE(log.messages.empty()) << where << ": " << log.messages[0].text;
                ++imported;
            }
            questions += (int)log.questions.size();

            // Whatever came in is at the end, with new ids in order.
            const PresetList& list = library->model().presets();
            ASSERT_GE((size_t)list.count(), before.size()) << where;
            for (size_t i = 0; i < before.size(); ++i)
                ASSERT_TRUE(presetOf(*list.at(i)) == before[i]) << where << ": record " << i << " changed";
            int32_t lastId = highestBefore;
            for (int32_t i = (int32_t)before.size(); i < list.count(); ++i) {
                ASSERT_GT(list.at(i)->id, lastId) << where;
                lastId = list.at(i)->id;
            }

            if (f.exact && f.outcome == Outcome::Read) {
                // Exactly the expected records, the duplicates as answered.
                ++exactFiles;
                std::vector<Preset> model = before;
                std::vector<Preset> expected;
                size_t asked = 0;
                for (const Preset& p : f.records) {
                    if (modelDuplicate(model, p)) {
                        ASSERT_LT(asked, log.questions.size()) << where << ": no question for " << describe(p);
                        const std::string question = "The preset \"" + p.name +
                                                     "\" you are importing already exists in the ru:Zevu preset "
                                                     "list.\nDo you want to add it anyway?";
                        ASSERT_EQ(question, log.questions[asked].text) << where;
                        if (log.questions[asked++].answer != IDYES) continue;
                    }
                    model.push_back(p);
                    expected.push_back(p);
                }
                ASSERT_EQ(asked, log.questions.size()) << where << ": questions without a duplicate";
                ASSERT_EQ(expected.size(), list.count() - before.size()) << where;
                exactRecords += (int)expected.size();
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_TRUE(expected[i] == presetOf(*list.at(before.size() + i)))
                        << where << ": record " << i << " is " << describe(presetOf(*list.at(before.size() + i)))
                        << ", expected " << describe(expected[i]);
            }
            sessionClean = sessionClean && (f.clean || (size_t)list.count() == before.size());

            // Reading writes nothing: not the library file, not the
            // imported file, and no file of its own.
            ASSERT_TRUE(stampOf(libraryFile) == libraryStamp) << where << ": the library file was written";
            if (!f.directory && !f.missing) {
                ASSERT_EQ(f.bytes, readFileBytes(path)) << where;
            }
            ASSERT_EQ(listing, folderListing(folder.path())) << where;
            ASSERT_EQ(0, editor.requests) << where;

            checkConsistent(*library, sessionStart, where);
            ASSERT_FALSE(HasFatalFailure());
            largest = std::max(largest, (size_t)list.count());

            if (f.directory)
                RemoveDirectoryA(path.c_str());
            else
                DeleteFileA(path.c_str());
        }
        ASSERT_EQ(_HEAPOK, _heapchk()) << "after file " << file;

        // End of the session: a save now and then while the library is
        // small and its texts survive a round trip; else a discard.
        if (sessionClean && library->model().presets().count() <= 150 && rng.chance(15)) {
            ++saves;
            library->model().sortPresets();
            const std::vector<Preset> saved = presetsOf(library->model());
            log.messages.clear();
            ASSERT_TRUE(library->saveLibraryFile());
            ASSERT_TRUE(log.messages.empty());
            libraryStamp = stampOf(libraryFile);
            // What was saved loads back equal, in the same order.
            library = openLibrary();
            library->setManagerWindow(manager);
            ASSERT_TRUE(log.messages.empty());
            ASSERT_EQ(saved, presetsOf(library->model())) << "save after file " << file;
            checkConsistent(*library, {}, "reload after file " + std::to_string(file));
        } else {
            library->model().restoreBackup();
            ASSERT_EQ(originals.size(), (size_t)library->model().presets().count());
            for (size_t i = 0; i < originals.size(); ++i) {
                ASSERT_EQ(originals[i].id, library->model().presets().at(i)->id);
                ASSERT_TRUE(originals[i].preset == presetOf(*library->model().presets().at(i)));
            }
        }
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(stampOf(libraryFile) == libraryStamp);
    printf("[ fuzz ] seed %d: %d files (%d checked exactly with %d records, %d with thousands of sections) in %lu ms; %d read, %d "
           "refused, %d duplicate questions, %d saves; largest list %lu, final library %d presets\n",
           seed, files, exactFiles, exactRecords, huge, (unsigned long)(GetTickCount() - started), imported, refused, questions,
           saves, (unsigned long)largest, library->model().presets().count());
    EXPECT_GT(exactFiles, files / 3);
    EXPECT_GT(compared, files / 5);
    EXPECT_GT(refused, files / 20);
    EXPECT_GT(questions, 0);
}

// The library file itself replaced by a directory, an empty file or garbage:
// the editor still opens an empty library without a crash, and a save that
// cannot write keeps the presets in memory.
TEST_F(PresetFuzzTest, BrokenLibraryFileLoadsEmpty) {
    Rng rng(7);
    log.rng = &rng;
    ASSERT_TRUE(CreateDirectoryA(libraryFile.c_str(), nullptr));
    std::unique_ptr<PresetLibrary> library = openLibrary();
    EXPECT_EQ(0, library->model().presets().count());
    EXPECT_TRUE(log.messages.empty());
    PresetRecord* record = makePresetRecord("Keep", "", "1,2,3");
    record->id = library->model().highestPresetId() + 1;
    ASSERT_TRUE(library->model().presets().append(record));
    EXPECT_FALSE(library->saveLibraryFile());
    EXPECT_EQ(1u, log.messages.size());
    ASSERT_EQ(1, library->model().presets().count());
    EXPECT_STREQ("Keep", library->model().presets().at(0)->name);
    EXPECT_EQ(std::set<std::string>{kLibraryFileName}, folderListing(folder.path()));
    library.reset();
    ASSERT_TRUE(RemoveDirectoryA(libraryFile.c_str()));

    for (int round = 0; round < 200; ++round) {
        FuzzFile f = rng.chance(30) ? refusedFile(rng) : structuredFile(rng, {}, false);
        if (f.directory || f.missing) continue;
        if (rng.chance(60)) damage(rng, f);
        ASSERT_TRUE(writeFileBytes(libraryFile, f.bytes));
        log.messages.clear();
        library = openLibrary();
        // At most one message: a foreign file, or presets that could not be read.
        ASSERT_LE(log.messages.size(), 1u) << round;
        if (f.exact) {
            const bool told = f.outcome == Outcome::Foreign || (f.outcome == Outcome::Read && f.unreadable);
            ASSERT_EQ(told ? 1u : 0u, log.messages.size()) << round << " " << f.what;
            const size_t expected = f.outcome == Outcome::Read ? f.records.size() : 0;
            ASSERT_EQ(expected, (size_t)library->model().presets().count()) << round << " " << f.what;
        }
        checkConsistent(*library, {}, "library file round " + std::to_string(round));
        ASSERT_FALSE(HasFatalFailure());
        // Loading never writes the library file.
        ASSERT_EQ(f.bytes, readFileBytes(libraryFile)) << round;
    }
}

}  // namespace

namespace {

// A value the reader takes for a missing key cannot be stored: that record is
// left out of the file and named to the user, and the presets after it
// survive the next load.
TEST_F(PresetFuzzTest, PresetNamedLikeTheMissingDefaultDoesNotCostTheOthers) {
    PresetLibrary library(moduleInstance, editor.window(), kPresetDisplayName);
    for (const char* name : {"Alto", kKeyNotFound, "Zither"}) {
        PresetRecord* record = makePresetRecord(name, "", "1,2,3");
        record->id = library.model().highestPresetId() + 1;
        ASSERT_TRUE(library.model().presets().append(record));
    }
    library.model().sortPresets();
    ASSERT_FALSE(library.saveAndReport(kFuzzIdentity, libraryFile.c_str()));
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_NE(std::string::npos, log.messages[0].text.find("\"KEY_NOT_FOUND\"")) << log.messages[0].text;
    EXPECT_EQ(3, library.model().presets().count());
    std::unique_ptr<PresetLibrary> loaded = openLibrary();
    EXPECT_EQ((std::vector<std::string>{"Alto", "Zither"}), livePresetOrder(loaded->model()));
}

}  // namespace
