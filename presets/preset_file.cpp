// The library's files as the user meets them: loading the library file,
// reading, importing, saving and exporting through the model, and the
// messages that tell what happened, each naming the file.
#include <windows.h>

#include <string>

#include "platform/message_box.h"
#include "presets/preset_library.h"
#include "presets/preset_text.h"

namespace {

// The duplicate question of an import, owned by the Preset Manager.
class DuplicateQuestion : public PresetImportQuestion {
public:
    // The question keeps only a reference, so it must not outlive the library. importAndReport
    // makes one on the stack for a single import.
    explicit DuplicateQuestion(const PresetLibrary& library) : library(library) {}
    // The model calls this during importFile, and the import waits until the box is answered. The
    // answer covers this one record only. Any result other than IDYES counts as a refusal.
    bool addDuplicate(const PresetRecord& record) override {
        const std::string question = formatText(
            "The preset \"%s\" you are importing already exists in the %s preset list.\n"
            "Do you want to add it anyway?",
            record.name, library.model().displayName());
        return pluginMessageBox(library.managerWindow(), question.c_str(), library.caption(),
                                MB_YESNO | MB_ICONQUESTION) == IDYES;
    }

private:
    const PresetLibrary& library;
};

// Both wordings come from the same count, but `copy` decides what the user is told. With a copy
// path the sections are gone from the file and the copy is where to find them; with an empty one
// the file still has them. A count of 1 gives "One preset ... is left out", 3 gives "3 presets ...
// are left out". Zero would read "0 presets", so callers check the counts first.
std::string unreadableMessage(const char* path, int count, const std::string& copy) {
    const std::string what = count == 1 ? "One preset" : std::to_string(count) + " presets";
    if (!copy.empty())
        return formatText(
            "%s in the preset file\n\"%s\"\ncould not be read and %s left out.\n"
            "The file as it was is kept in\n\"%s\"",
            what.c_str(), path, count == 1 ? "is" : "are", copy.c_str());
    return formatText(
        "%s in the preset file\n\"%s\"\ncould not be read. %s left in the file unchanged.",
        what.c_str(), path, count == 1 ? "It is" : "They are");
}

// Unreadable sections and sections hidden behind earlier ones of the same
// name (two preset files joined into one), in one message.
std::string hiddenSectionsMessage(const char* path, int unreadable, int repeatedPresets,
                                  int repeatedPlugin, const std::string& copy) {
    // Without repeated sections the advice about joined files would mislead, so the plain message
    // is used.
    if (repeatedPresets + repeatedPlugin == 0) return unreadableMessage(path, unreadable, copy);
    // A repeated "Plug-in" section is not counted as a preset; it is named only when there is no
    // preset to report. With 1 unreadable and 2 repeated presets the text says "3 presets",
    // whether or not "Plug-in" is repeated too. With only "Plug-in" repeated, presets is 0 and the
    // section itself becomes the subject.
    const int presets = unreadable + repeatedPresets;
    std::string what;
    if (presets == 0)
        what = "A second \"Plug-in\" section";
    else
        what = presets == 1 ? "One preset" : std::to_string(presets) + " presets";
    // Zero is singular here as well, because the subject is then "A second "Plug-in" section".
    const bool one = presets <= 1;
    std::string message = formatText(
        "%s in the preset file\n\"%s\"\ncould not be read: the file holds sections whose names "
        "appear earlier in it, as when two preset files are joined into one.",
        what.c_str(), path);
    if (copy.empty())
        return message + (one ? " It is" : " They are") + " left in the file unchanged.";
    message += formatText(
        " %s left out.\nThe file as it was is kept in\n\"%s\"\n"
        "To get the presets of the second part back, delete everything above its \"Plug-in\" "
        "section from a copy of that file and import the copy in the Preset Manager.",
        one ? "It is" : "They are", copy.c_str());
    return message;
}

}  // namespace

// The identity has to be set before the lookup, since findLibraryFile reads it back from the model
// to find the plug-in folder.
bool PresetLibrary::findAndLoadLibrary(const char* identity, const char* fileName) {
    model_.setIdentity(identity);
    char path[kLibraryPathSize] = {};
    // The buffer is cleared after a failed lookup, so nothing left in it can be taken for a path.
    // The model's load still runs then, with an empty path.
    if (!fileName || !findLibraryFile(fileName, path, sizeof path)) path[0] = '\0';
    const PresetLoadResult result = model_.loadLibrary(files(), identity, path);
    if (result.outcome == PresetLoadResult::Outcome::Foreign) {
        const std::string message = formatText(
            "No presets could be loaded because the preset file\n\"%s\"\n"
            "does not contain preset data compatible with this plug-in.",
            model_.libraryPath());
        pluginMessageBox(nullptr, message.c_str(), caption(), MB_OK | MB_ICONERROR);
    } else if (result.unreadable > 0 || result.repeatedPresets + result.repeatedPlugin > 0) {
        const std::string message =
            hiddenSectionsMessage(model_.libraryPath(), result.unreadable, result.repeatedPresets,
                                  result.repeatedPlugin, result.unreadableCopy);
        pluginMessageBox(nullptr, message.c_str(), caption(), MB_OK | MB_ICONWARNING);
    }
    // A warning about unreadable or repeated sections does not change the answer: it depends on
    // the outcome alone.
    return result.outcome == PresetLoadResult::Outcome::Loaded;
}

bool PresetLibrary::importAndReport(const char* path) {
    DuplicateQuestion question(*this);
    const char* refusal = nullptr;
    switch (model_.importFile(files(), path, question).outcome) {
    case PresetImportResult::Outcome::Imported:
        return true;
    // This outcome ends the import without a message, unlike the two below, which each set a text
    // for the box after the switch.
    case PresetImportResult::Outcome::Refused:
        return false;
    case PresetImportResult::Outcome::NoPresetData:
        refusal = "The file you selected does not contain Halvorix Corvane:qv plug-in preset data.";
        break;
    case PresetImportResult::Outcome::Foreign:
        refusal = "The preset file you are trying to import does not contain data for this plug-in.";
        break;
    }
    // An outcome without a case above leaves refusal null, so it would return false with nothing
    // shown. A new outcome therefore needs its own case.
    if (refusal) pluginMessageBox(managerWindow(), refusal, caption(), MB_OK | MB_ICONERROR);
    return false;
}

// One result can bring up several boxes in turn: up to three warnings on what happened to the
// file, then one error if the save failed. The warnings do not depend on the status, so they also
// appear after a successful save.
void PresetLibrary::reportSave(const PresetSaveResult& result, const char* path, bool exporting) {
    HWND owner = messageOwner();
    // What was done to keep the user's data comes first.
    if (!result.movedAside.empty()) {
        const std::string message = formatText(
            "The preset file\n\"%s\"\ndoes not hold presets of this plug-in, so it was not written "
            "over.\nIt was renamed to\n\"%s\"\nand the presets are saved in a new file in its place.",
            path, result.movedAside.c_str());
        pluginMessageBox(owner, message.c_str(), caption(), MB_OK | MB_ICONWARNING);
    }
    // The same wording as after a load, but the file named is the one just written to, which for
    // an export is the export file.
    if (result.unreadable > 0 || result.repeatedPresets + result.repeatedPlugin > 0) {
        const std::string message =
            hiddenSectionsMessage(path, result.unreadable, result.repeatedPresets,
                                  result.repeatedPlugin, result.unreadableCopy);
        pluginMessageBox(owner, message.c_str(), caption(), MB_OK | MB_ICONWARNING);
    }
    if (result.vanished > 0) {
        const std::string what = result.vanished == 1
                                     ? std::string("One preset was")
                                     : std::to_string(result.vanished) + " presets were";
        std::string message = formatText(
            "%s missing from the preset file\n\"%s\"\nalthough no other plug-in window saved "
            "it since: another program must have cut the file short or changed it. Your presets "
            "are kept and saved to it again in full.",
            what.c_str(), path);
        if (!result.vanishedCopy.empty())
            message += formatText("\nThe file as it was found is kept in\n\"%s\"",
                                        result.vanishedCopy.c_str());
        pluginMessageBox(owner, message.c_str(), caption(), MB_OK | MB_ICONWARNING);
    }
    // Each status that breaks out of the switch must fill this text, because the error box below
    // shows it unconditionally. The two statuses with nothing to report return instead.
    std::string message;
    switch (result.status) {
    case PresetSaveResult::Status::Saved:
    case PresetSaveResult::Status::NothingToDo:
        return;
    case PresetSaveResult::Status::NoPath:
        message = "The presets could not be saved because the plug-in folder could not be found.\n"
                  "The presets are kept until the plug-in window is closed.";
        break;
    // Reached when the foreign file could not be moved. When the move worked, the movedAside
    // warning above has told the user.
    case PresetSaveResult::Status::ForeignFile:
        message = formatText(
            "The presets could not be saved to the file\n\"%s\"\n"
            "because it does not hold presets of this plug-in and could not be renamed out of the "
            "way. The presets are kept until the plug-in window is closed.",
            path);
        break;
    case PresetSaveResult::Status::RepeatedSections:
        message = formatText(
            "The presets could not be saved to the file\n\"%s\"\n"
            "because it holds sections whose names appear earlier in it, which a save would lose, "
            "and no copy of it could be made beside it. The presets are kept until the plug-in "
            "window is closed.",
            path);
        break;
    // The braces are required: without them the later case label would jump past the
    // initialisation of names, which C++ does not allow.
    case PresetSaveResult::Status::Unstorable: {
        std::string names;
        // Each name brings its own leading line break, so the list starts on a new line right
        // after the colon. Names A and B give two quoted lines. The list is passed as an argument
        // and not as part of the format, so a percent sign in a name is shown as it stands.
        for (const std::string& name : result.unstorable) names += "\n\"" + name + "\"";
        message = formatText(
            "%s could not be %s the file\n\"%s\"\nbecause a name or bank cannot be stored there "
            "(\"KEY_NOT_FOUND\" or a line break):%s\nRename %s in the Preset Manager.",
            result.unstorable.size() == 1 ? "This preset" : "These presets",
            exporting ? "exported to" : "saved to", path, names.c_str(),
            result.unstorable.size() == 1 ? "it" : "them");
        break;
    }
    // Only a save adds that the presets are kept until the window closes; a failed export says
    // nothing about the list.
    case PresetSaveResult::Status::WriteFailed:
        if (exporting)
            message = formatText(
                "The presets could not be exported to the file\n\"%s\"\n"
                "The file may be read-only, or its folder may not exist.",
                path);
        else
            message = formatText(
                "The presets could not be saved to the file\n\"%s\"\n"
                "The file may be read-only, or its folder may not exist. "
                "The presets are kept until the plug-in window is closed.",
                path);
        break;
    }
    pluginMessageBox(owner, message.c_str(), caption(), MB_OK | MB_ICONERROR);
}

// The report comes before the return, so the caller goes on only after the user has closed the
// boxes.
bool PresetLibrary::saveAndReport(const char* identity, const char* path) {
    const PresetSaveResult result = model_.saveLibrary(files(), identity, path);
    reportSave(result, path, false);
    return result.ok();
}

// The selection is read from the tree at the moment of the call. With no tree open, treeSelection
// returns a default selection.
bool PresetLibrary::exportAndReport(const char* identity, const char* path) {
    return exportAndReport(identity, path, treeSelection());
}

// For a caller that already holds a selection: the tree is not consulted, so it need not exist or
// still show the same node.
bool PresetLibrary::exportAndReport(const char* identity, const char* path,
                                    const PresetSelection& selection) {
    const PresetSaveResult result = model_.exportSelection(files(), identity, path, selection);
    reportSave(result, path, true);
    return result.ok();
}
