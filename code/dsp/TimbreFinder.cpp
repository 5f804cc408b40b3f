// The folder-listing stand-in for the timbre list's lookup by name.
#include "dsp/TimbreFinder.h"

#include "dsp/TimbreCache.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Accepts a regular file whose text after the last dot is exactly "wav", compared
// case-sensitively. "Pad.v2.wav" gives "Pad.v2"; "Pad.WAV" is rejected.
bool timbreNameOf(const fs::directory_entry& entry, std::string& name)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    const std::string file = entry.path().filename().string();
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || file.compare(dot + 1, std::string::npos, "wav") != 0)
        return false;
    name = file.substr(0, dot);
    return true;
}

// Any listing error ends the loop without reporting it, so a missing folder yields an empty list.
std::vector<std::string> timbresIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name;
        if (timbreNameOf(*it, name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end()); // listings go by name in byte order
    return names;
}

} // namespace

// Loose files come first under the uncategorized name, then each subfolder one level deep in
// sorted order. Folders with no timbres are left out.
std::vector<TimbreCategory> listTimbreCategories(const std::string& categoriesFolder)
{
    std::vector<TimbreCategory> categories;
    const fs::path root(categoriesFolder);
    std::vector<std::string> loose = timbresIn(root);
    if (!loose.empty())
        categories.push_back({kUncategorizedTimbres, std::move(loose)});
    std::vector<std::string> folders;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dirEc;
        if (it->is_directory(dirEc))
            folders.push_back(it->path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        std::vector<std::string> names = timbresIn(root / folder);
        if (!names.empty())
            categories.push_back({folder, std::move(names)});
    }
    return categories;
}

TimbreFolderFinder::TimbreFolderFinder(std::string categoriesFolder)
    : _folder(std::move(categoriesFolder))
{
}

// Lists the folders again on each call. The first match in listing order wins, so a loose timbre
// beats one of the same name in a subfolder.
bool TimbreFolderFinder::findTimbre(const std::string& name, std::string& category) const
{
    for (const TimbreCategory& c : listTimbreCategories(_folder)) {
        for (const std::string& timbre : c.timbres) {
            if (timbre == name) {
                category = c.name;
                return true;
            }
        }
    }
    return false;
}
