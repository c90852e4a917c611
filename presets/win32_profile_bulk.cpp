// Whole-file reading and writing of profile files, for large libraries.
//
// The platform's profile functions open and parse the file on every call, so
// reading a library of n presets key by key costs n file parses, and writing
// it key by key rewrites the whole file 4n times. Here the file's bytes are
// read once and parsed by the rules the profile reader follows:
//   - lines end at "\n"; blanks (space, tab, carriage return) around a line
//     are dropped, and blank lines are skipped;
//   - a line that starts with "[" and holds a "]" names a section: the text
//     between the "[" and the last "]";
//   - any other line is a key: the text before the first "=" without the
//     blanks before it, and the value after it without the blanks after it;
//   - a key or section is found by its name without regard to case, the
//     first one of that name counting.
// Only what these rules settle beyond doubt is answered from the bytes. The
// file must hold no null byte, no byte-order mark and no control character
// but tab and line ends; its section names must be printable ASCII and equal,
// in number, order and spelling, to what GetPrivateProfileSectionNamesA
// lists, or nothing of the file is answered here. A key whose section holds
// a key name beyond printable ASCII, a key line without "=", a key that
// occurs twice, and a value that starts with a quote (the reader takes one
// pair of enclosing quotes off) or holds a byte the code page does not carry
// unchanged, are asked of the profile functions themselves.
//
// Writing many sections: the first ones are written through the profile
// functions, and the bytes one of them (not the first) added to the file
// show how the platform lays out a new section at the end of a file. When that layout is the plain
// one ("[name]", then "key=value" lines, with or without a blank line
// before), the remaining sections whose names and values are written
// unchanged by the profile writer (printable, no blanks at either end) are
// added as those same bytes in one write; any other section, and every
// section when the layout is not confirmed, goes through the profile
// functions. Removing many sections that form the end of the file: the first
// through the profile functions, the rest by cutting the file where they
// begin, which leaves what removing them one by one leaves.
#include "presets/win32_profile_bulk.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {

// Bytes the profile functions read and write back unchanged in this code
// page: printable ASCII, and in a single-byte code page every byte that
// converts to a character and back to itself and is neither a blank nor a
// control character.
struct PlainBytes {
    bool plain[256] = {};
    PlainBytes() {
        for (int b = 0x20; b < 0x7F; ++b) plain[b] = true;
        CPINFO info = {};
        if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1) return;
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = (char)b;
            WCHAR wide = 0;
            if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) continue;
            char back = 0;
            BOOL lossy = FALSE;
            if (WideCharToMultiByte(CP_ACP, 0, &wide, 1, &back, 1, nullptr, &lossy) != 1 || lossy ||
                back != byte)
                continue;
            WORD type = 0;
            if (!GetStringTypeW(CT_CTYPE1, &wide, 1, &type) || (type & (C1_SPACE | C1_CNTRL | C1_BLANK)))
                continue;
            plain[b] = true;
        }
    }
};

const PlainBytes& plainBytes() {
    static const PlainBytes table;
    return table;
}

bool isPlain(const char* text, size_t length) {
    const PlainBytes& table = plainBytes();
    for (size_t i = 0; i < length; ++i)
        if (!table.plain[(unsigned char)text[i]]) return false;
    return true;
}

bool isAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if ((unsigned char)text[i] < 0x20 || (unsigned char)text[i] > 0x7E) return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string folded(const char* text, size_t length) {
    std::string out(text, length);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return out;
}

bool readWholeFile(const char* path, std::string& bytes) {
    bytes.clear();
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart < (1 << 28);
    if (ok) {
        bytes.resize((size_t)size.QuadPart);
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(file, &bytes[0], (DWORD)bytes.size(), &got, nullptr) &&
                               got == (DWORD)bytes.size());
    }
    CloseHandle(file);
    if (!ok) bytes.clear();
    return ok;
}

bool appendToFile(const char* path, const std::string& text) {
    if (text.empty()) return true;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(file, text.data(), (DWORD)text.size(), &put, nullptr) && put == (DWORD)text.size();
    if (!CloseHandle(file)) ok = false;
    return ok;
}

bool cutFile(const char* path, size_t length) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at = {};
    at.QuadPart = (LONGLONG)length;
    bool ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    if (!CloseHandle(file)) ok = false;
    return ok;
}

// The profile functions keep the last files they parsed; after the bytes of
// a file changed underneath, they must read it afresh.
void forgetCachedFile(Win32ProfileFile& files, const char* path) {
    files.countProfileCall();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
}

}  // namespace

struct Win32ProfileFile::Parsed {
    struct Key {
        size_t nameAt = 0, nameLength = 0;
        bool hasValue = false;
        size_t valueAt = 0, valueLength = 0;
    };
    struct Section {
        size_t nameAt = 0, nameLength = 0;
        size_t lineAt = 0;     // where its header line starts
        size_t contentEnd = 0; // end of the last line before its header that is not blank
        bool namesCertain = true;
        std::vector<Key> keys;
    };
    std::string path;
    std::string bytes;
    std::vector<Section> sections;
    std::vector<std::string> names;                    // as GetPrivateProfileSectionNamesA lists them
    std::unordered_map<std::string, size_t> firstByName;  // folded name: first section of that name

    std::string sectionName(size_t index) const {
        return bytes.substr(sections[index].nameAt, sections[index].nameLength);
    }

    // Parses `bytes`; false when the file is not one this reading can answer for.
    bool parse() {
        const size_t size = bytes.size();
        if (size >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
            return false;
        if (size >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return false;
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = (unsigned char)bytes[i];
            if (c == 0 || c == 0x1A || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
            if (c == '\r' && i + 1 < size && bytes[i + 1] != '\n') return false;
        }
        size_t lastContentEnd = 0;
        for (size_t at = 0; at < size;) {
            const size_t lineAt = at;
            size_t end = bytes.find('\n', at);
            at = end == std::string::npos ? size : end + 1;
            if (end == std::string::npos) end = size;
            size_t begin = lineAt;
            while (begin < end && isBlank(bytes[begin])) ++begin;
            while (end > begin && isBlank(bytes[end - 1])) --end;
            if (begin == end) continue;
            if (bytes[begin] == '[') {
                const size_t close = bytes.rfind(']', end - 1);
                if (close != std::string::npos && close > begin) {
                    Section section;
                    section.nameAt = begin + 1;
                    section.nameLength = close - begin - 1;
                    section.lineAt = lineAt;
                    section.contentEnd = lastContentEnd;
                    if (!isAscii(bytes.data() + section.nameAt, section.nameLength)) return false;
                    sections.push_back(section);
                    lastContentEnd = at;
                    continue;
                }
            }
            lastContentEnd = at;
            if (sections.empty()) continue;  // keys before the first section: never asked for
            Section& section = sections.back();
            Key key;
            key.nameAt = begin;
            const size_t equals = bytes.find('=', begin);
            if (equals != std::string::npos && equals < end) {
                size_t nameEnd = equals;
                while (nameEnd > begin && isBlank(bytes[nameEnd - 1])) --nameEnd;
                key.nameLength = nameEnd - begin;
                key.hasValue = true;
                key.valueAt = equals + 1;
                while (key.valueAt < end && isBlank(bytes[key.valueAt])) ++key.valueAt;
                key.valueLength = end - key.valueAt;
            } else {
                key.nameLength = end - begin;
            }
            if (!isAscii(bytes.data() + key.nameAt, key.nameLength)) section.namesCertain = false;
            section.keys.push_back(key);
        }
        for (size_t i = 0; i < sections.size(); ++i)
            firstByName.emplace(folded(bytes.data() + sections[i].nameAt, sections[i].nameLength), i);
        return true;
    }

    // Reads the file and checks what it found against the profile functions.
    bool load(Win32ProfileFile& files, const char* file) {
        path = file;
        if (!readWholeFile(file, bytes) || !parse()) return false;
        files.countProfileCall();
        int calls = 0;
        names = Win32ProfileFile::platformSectionNames(file, calls);
        if (names.size() != sections.size()) return false;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] != sectionName(i)) return false;
        return true;
    }
};

Win32ProfileFile::Win32ProfileFile() = default;

Win32ProfileFile::~Win32ProfileFile() { delete bulk_; }

const std::vector<std::string>* bulkSectionNames(const Win32ProfileFile::Parsed& parsed, const char* path) {
    return path && parsed.path == path ? &parsed.names : nullptr;
}

void Win32ProfileFile::beginBulkRead(const char* path) {
    endBulkRead();
    if (!bulkSteps_ || !path) return;
    Parsed* parsed = new (std::nothrow) Parsed;
    if (!parsed) return;
    if (!parsed->load(*this, path)) {
        delete parsed;
        return;
    }
    bulk_ = parsed;
}

void Win32ProfileFile::endBulkRead() {
    delete bulk_;
    bulk_ = nullptr;
}

bool Win32ProfileFile::bulkAnswer(const char* path, const char* section, const char* key, char* value,
                                  size_t size, bool& found) const {
    const Parsed& parsed = *bulk_;
    if (!path || !section || !key || parsed.path != path) return false;
    const size_t sectionLength = strlen(section), keyLength = strlen(key);
    if (!sectionLength || !keyLength || !isAscii(section, sectionLength) || !isAscii(key, keyLength) ||
        isBlank(section[0]) || isBlank(section[sectionLength - 1]) || isBlank(key[0]) ||
        isBlank(key[keyLength - 1]))
        return false;
    auto where = parsed.firstByName.find(folded(section, sectionLength));
    if (where == parsed.firstByName.end()) {
        found = false;  // no such section
        return true;
    }
    const Parsed::Section& s = parsed.sections[where->second];
    if (!s.namesCertain) return false;
    const std::string wanted = folded(key, keyLength);
    const Parsed::Key* match = nullptr;
    for (const Parsed::Key& k : s.keys) {
        if (k.nameLength != keyLength || folded(parsed.bytes.data() + k.nameAt, k.nameLength) != wanted) continue;
        if (match) return false;  // twice: let the profile functions say which counts
        match = &k;
    }
    if (!match) {
        found = false;
        return true;
    }
    if (!match->hasValue) return false;
    const char* text = parsed.bytes.data() + match->valueAt;
    const size_t length = match->valueLength;
    if (!isPlain(text, length) || (length > 0 && (text[0] == '"' || text[0] == '\''))) return false;
    const size_t copied = length < size - 1 ? length : size - 1;
    memcpy(value, text, copied);
    value[copied] = '\0';
    found = true;
    return true;
}

bool Win32ProfileFile::deleteSections(const char* path, const std::vector<std::string>& names) {
    // A few go one by one; so does everything the file's text does not settle.
    if (!bulkSteps_ || names.size() < 8) return ProfileFile::deleteSections(path, names);
    if (!deleteSection(path, names[0].c_str())) return false;
    const std::vector<std::string> rest(names.begin() + 1, names.end());
    Parsed parsed;
    if (!parsed.load(*this, path) || parsed.sections.size() < rest.size())
        return ProfileFile::deleteSections(path, rest);
    // The sections to go must be the file's last ones, in this order, and no
    // section before them may carry one of their names (a removal by name
    // takes the first section of that name).
    const size_t first = parsed.sections.size() - rest.size();
    std::unordered_set<std::string> doomed;
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string name = folded(rest[i].data(), rest[i].size());
        if (folded(parsed.names[first + i].data(), parsed.names[first + i].size()) != name)
            return ProfileFile::deleteSections(path, rest);
        doomed.insert(name);
    }
    for (size_t i = 0; i < first; ++i)
        if (doomed.count(folded(parsed.names[i].data(), parsed.names[i].size())))
            return ProfileFile::deleteSections(path, rest);
    if (rest.empty()) return true;
    forgetCachedFile(*this, path);
    const bool cut = cutFile(path, parsed.sections[first].contentEnd);
    forgetCachedFile(*this, path);
    return cut;
}

namespace {

// The bytes of a new section in the layout learnt from the platform.
std::string sectionText(const ProfileFile::Section& section, const std::string& before) {
    std::string text = before + "[" + section.name + "]\r\n";
    for (const auto& key : section.keys) text += key.first + "=" + key.second + "\r\n";
    return text;
}

// Written by the profile functions exactly as given: printable, and no
// blanks at either end (which the writer or the reader would drop).
bool writtenAsGiven(const std::string& text, bool ascii) {
    if (text.empty()) return true;
    if (isBlank(text.front()) || isBlank(text.back())) return false;
    return ascii ? isAscii(text.data(), text.size()) : isPlain(text.data(), text.size());
}

bool sectionWrittenAsGiven(const ProfileFile::Section& section) {
    if (section.name.empty() || !writtenAsGiven(section.name, true) ||
        section.name.find(']') != std::string::npos || section.name[0] == '[')
        return false;
    for (const auto& key : section.keys)
        if (key.first.empty() || !writtenAsGiven(key.first, true) || key.first.find('=') != std::string::npos ||
            key.first[0] == '[' || key.first[0] == ';' || !writtenAsGiven(key.second, false))
            return false;
    return !section.keys.empty();
}

}  // namespace

bool Win32ProfileFile::writeSections(const char* path, const std::vector<Section>& sections) {
    if (!bulkSteps_ || sections.size() < 4) return ProfileFile::writeSections(path, sections);
    auto oneByOne = [&](size_t from) {
        return ProfileFile::writeSections(path, std::vector<Section>(sections.begin() + from, sections.end()));
    };
    // Only new sections, each once: keys of an existing section would be
    // written into it, wherever it stands.
    Parsed before;
    forgetCachedFile(*this, path);
    const bool known = before.load(*this, path) || (before.bytes.empty() && !fileExists(path));
    std::unordered_set<std::string> seen;
    for (const std::string& name : before.names) seen.insert(folded(name.data(), name.size()));
    bool allNew = known;
    for (const Section& section : sections)
        if (!seen.insert(folded(section.name.data(), section.name.size())).second) allNew = false;
    if (!allNew) return oneByOne(0);

    // The first ones through the profile functions, until one written as
    // given after another shows the layout of a new section at the end.
    std::string previous = before.bytes, current, layout;
    size_t next = 0;
    bool learnt = false;
    while (next < sections.size() && !learnt) {
        if (next >= 16) return oneByOne(next);
        if (!ProfileFile::writeSections(path, std::vector<Section>(1, sections[next]))) return false;
        forgetCachedFile(*this, path);
        if (!readWholeFile(path, current)) return oneByOne(next + 1);
        if (next >= 1 && sectionWrittenAsGiven(sections[next]) && current.size() > previous.size() &&
            current.compare(0, previous.size(), previous) == 0) {
            const std::string added = current.substr(previous.size());
            for (const char* candidate : {"", "\r\n"}) {
                if (added == sectionText(sections[next], candidate)) {
                    layout = candidate;
                    learnt = true;
                }
            }
        }
        previous.swap(current);
        ++next;
    }
    if (!learnt) return true;  // every section written one by one

    std::string text;
    for (size_t i = next; i < sections.size(); ++i) {
        if (sectionWrittenAsGiven(sections[i])) {
            text += sectionText(sections[i], layout);
            continue;
        }
        // The profile functions write this one, after what came before it.
        if (!appendToFile(path, text)) return false;
        text.clear();
        forgetCachedFile(*this, path);
        if (!ProfileFile::writeSections(path, std::vector<Section>(1, sections[i]))) return false;
        forgetCachedFile(*this, path);
    }
    const bool ok = appendToFile(path, text);
    forgetCachedFile(*this, path);
    return ok;
}
