// The places where the preset library is kept, as the README, the user guide
// and the help's "Installation and files" page each list them: the same
// rules in the same order, so that no summary tells the user something the
// plug-in does not do.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readSource(const std::string& relative) {
    std::ifstream file(std::string(GATE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text between two markers, with HTML tags and Markdown backticks taken
// out and every run of blanks made one space.
std::string section(const std::string& text, const std::string& from, const std::string& to) {
    const size_t begin = text.find(from);
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find(to, begin + from.size());
    const std::string part = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::string plain;
    bool inTag = false;
    for (char c : part) {
        if (c == '<') inTag = true;
        if (!inTag && c != '`') {
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            if (!blank)
                plain += c;
            else if (!plain.empty() && plain.back() != ' ')
                plain += ' ';
        }
        if (c == '>') inTag = false;
    }
    return plain;
}

TEST(PresetDocsTest, EverySummaryListsTheLibraryPlacesAsTheHelpDoes) {
    // The rules in their order, by the words each document uses for them.
    const std::vector<std::string> rules = {
        "PluginPath",
        "%APPDATA%\\Corvane\\qv Gate\\roRazuROZ.ini",
        "once that file exists",
        "the library file itself when there is one, else the folder",
        "%APPDATA%\\Corvane\\qv Gate\\roRazuROZ.ini",
        "copy of the",
    };
    struct Document {
        const char* name;
        std::string text;
    };
    const Document documents[] = {
        {"help", section(readSource("docs/help/installation.html"), "<a name=\"where\"", "<h2>")},
        {"README", section(readSource("README.md"), "Presets you add are stored", "The help file is always")},
        {"user guide", section(readSource("docs/user-guide.txt"), "The library file itself is kept",
                               "A preset the plug-in cannot read")},
    };
    for (const Document& d : documents) {
        SCOPED_TRACE(d.name);
        ASSERT_FALSE(d.text.empty());
        size_t at = 0;
        for (const std::string& rule : rules) {
            const size_t found = d.text.find(rule, at);
            EXPECT_NE(std::string::npos, found) << "\"" << rule << "\" after position " << at << " in: " << d.text;
            if (found == std::string::npos) break;
            at = found + rule.size();
        }
        // No summary keeps the old rule that looked at the folder alone.
        EXPECT_EQ(std::string::npos, d.text.find("when that folder can be written")) << d.text;
    }
}

}  // namespace
