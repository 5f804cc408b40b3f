// The CC number prompt and the mapping chooser.
#include "screens/CcMapping.h"

#include "patches/Configuration.h"
#include "patches/MappingFile.h"
#include "screens/CCPopup.h"
#include "screens/CcParams.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/ListItems.h"
#include "ui/SimpleTextBox.h"
#include "ui/Table.h"
#include "ui/Window.h"
#include "util/FileSystem.h"
#include "util/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {
// The control id the open prompt edits; openCcPrompt sets it, and onCcPromptOk reads it when OK is
// pressed, so it stays the id of the last prompt opened.
std::string promptId;

// Wraps loadMapping in the exact signature that MappingFileHooks::load expects.
bool loadNamedMapping(const std::string& name)
{
    return loadMapping(name);
}

// Wraps saveMapping in the hook's signature, passing nullptr as saveMapping's second argument.
bool saveNamedMapping(const std::string& name, std::string* error)
{
    return saveMapping(name, nullptr, error);
}

// Rows the mapping chooser list shows at once; it is set again every time the chooser opens.
constexpr int kChooserRows = 9;

// Closes the popup a button belongs to (button -> panel -> popup), as the shared close does.
void closeOwningPopup(View* button)
{
    closePopupCallback(button, "");
}
} // namespace

// Starts with the real file functions; a test can swap either pointer, and a null one makes the
// chooser close without loading or saving.
MappingFileHooks mappingFileHooks{&loadNamedMapping, &saveNamedMapping};

const std::string& ccPromptId()
{
    return promptId;
}

void openCcPrompt(const std::string& id, int cc)
{
    promptId = id;
    // The text box starts with the current number, or empty when unbound. So OK on an untouched
    // prompt binds the same number again, or leaves an unbound control unbound.
    AlertPopup::show(sharedAlertPopup, 1, cc == CcParamTable::kUnbound ? std::string() : std::to_string(cc),
                     AlertPopup::kMidiCcTitle, "Save", &onCcPromptOk);
}

bool parseCcPromptNumber(const std::string& text, int& cc)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtol skips leading blanks and takes a sign. If end == begin, no digit was read. Examples:
    // "  64abc" gives 64, "-5" clamps to 0, "300" clamps to 127.
    const long n = std::strtol(begin, &end, 10);
    if (end == begin)
        return false;
    // Out of long's range strtol gives LONG_MIN or LONG_MAX, which clamp like any large number.
    cc = int(std::clamp(n, 0L, 127L));
    return true;
}

void onCcPromptOk(View* button, const std::string&)
{
    // The popup is closed first; the text is then read from the shared alert popup's text box.
    closeOwningPopup(button);
    if (!sharedAlertPopup)
        return;
    applyCcPromptText(ccParamTable, promptId, sharedAlertPopup->_textBox->_text);
}

bool applyCcPromptText(CcParamTable& table, const std::string& id, const std::string& text)
{
    // An id missing from the table changes nothing, even for empty text.
    CcParam* entry = table.find(id);
    if (!entry)
        return false;
    if (text.empty()) {
        table.bind(*entry, CcParamTable::kUnbound);
        return true;
    }
    int cc = 0;
    if (!parseCcPromptNumber(text, cc))
        return false;
    table.bind(*entry, cc);
    return true;
}

std::vector<std::string> mappingNamesIn(const std::vector<std::string>& entries)
{
    std::vector<std::string> names;
    for (const std::string& entry : entries) {
        // The ending is compared exactly and case-sensitively. "bass.mapping" gives "bass",
        // "a.b.mapping" gives "a.b", a bare "mapping" gives "mapping", and "x.Mapping" is skipped.
        const std::size_t dot = entry.rfind('.');
        const std::string ending = dot == std::string::npos ? entry : entry.substr(dot + 1);
        if (ending == "mapping")
            names.push_back(dot == std::string::npos ? entry : entry.substr(0, dot));
    }
    return names;
}

void openCcMappingChooser(CCPopup* popup, ViewCallback load, ViewCallback save, const FileSystem* fs)
{
    if (!popup)
        return;
    // With no file system at all, the chooser still opens with an empty list.
    if (!fs)
        fs = mainFileSystem;
    std::vector<std::string> names;
    if (fs)
        names = mappingNamesIn(fs->listDirectory(fs->documentsPath("mappings"), false));
    // Scroll is reset on every open, and -1 as the value leaves no row chosen, so Load pressed at
    // once finds an empty name and does nothing.
    popup->_list->_scroll.visibleRows = kChooserRows;
    popup->_list->_scroll.offset = 0.0f;
    setListItems(popup->_list, std::move(names));
    popup->_list->storeValue(-1.0f);
    // The callbacks are set on every open, so one popup serves whatever load/save pair the caller
    // passes.
    popup->_cancel->_callback = closePopupCallback;
    popup->_save->_callback = save;
    popup->_load->_callback = load;
    // Toggled only when it is not already the modal popup, since toggling an open popup would
    // close it.
    if (mainWindow && mainWindow->modalPopup() != popup)
        togglePopup(popup);
    popup->setAlpha(0.5f);
}

void mappingChooserCallback(View*, const std::string&)
{
    openCcMappingChooser(sharedCcPopup, &loadMappingCallback, &askSaveMappingCallback);
}

void loadMappingCallback(View* button, const std::string&)
{
    closeOwningPopup(button);
    if (!sharedCcPopup)
        return;
    const std::string name = selectedItemText(sharedCcPopup->_list);
    if (name.empty())
        return; // no valid row chosen
    // The configuration is saved only after a load that reports success.
    if (mappingFileHooks.load && mappingFileHooks.load(name))
        SaveConfiguration();
}

void askSaveMappingCallback(View* button, const std::string&)
{
    closeOwningPopup(button);
    // This prompt starts with an empty text box. Its Save leads to saveMappingCallback, which
    // reads the typed name.
    AlertPopup::show(sharedAlertPopup, 1, "", "Save Mapping As?", "Save", &saveMappingCallback);
}

void saveMappingCallback(View* button, const std::string&)
{
    closeOwningPopup(button);
    if (!sharedAlertPopup || !mappingFileHooks.save)
        return;
    const std::string name = sharedAlertPopup->_textBox->_text;
    std::string error;
    if (mappingFileHooks.save(name, &error))
        return;
    // Not saved: the message says why (a refused name, or the file and the system's reason,
    // e.g. a full disk).
    std::string why = documentNameProblem(name);
    if (why.empty())
        why = "The file mappings/" + name + ".mapping could not be written" +
              (error.empty() ? std::string(".") : ": " + systemReasonOf(error));
    AlertPopup::show(sharedAlertPopup, 0, why, "Mapping not saved", "OK", nullptr);
}
