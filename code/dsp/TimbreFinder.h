// Finding a timbre's category by its exact name.
//
// The timbre list widget ("pad:tab") is the lookup the loader uses once it exists; until
// then, and in headless runs, TimbreFolderFinder reads the same listing straight from the
// documents folder's "categories" folder. Because a name is only ever matched against
// file names that are really there, a name from a preset can never steer a path.
#pragma once

#include <string>
#include <vector>

class TimbreFinder {
public:
    virtual ~TimbreFinder() = default;
    // Sets `category` (a folder name, or kUncategorizedTimbres) and returns true when a
    // timbre of exactly this name is listed; the first listed match wins. Main thread.
    virtual bool findTimbre(const std::string& name, std::string& category) const = 0;
};

struct TimbreCategory {
    std::string name;               // folder name, or kUncategorizedTimbres
    std::vector<std::string> timbres; // file names without ".wav", in listing order
};

// The listing of a "categories" folder in the list widget's order: "<uncategorized>"
// (the ".wav" files directly inside) first when it has any, then each sub-folder in
// file-system order that holds at least one ".wav" file. A file counts when it is a file
// (not a folder) whose extension, the text after the last '.', is exactly "wav".
std::vector<TimbreCategory> listTimbreCategories(const std::string& categoriesFolder);

// Looks names up in a fresh listing of the folder at every call.
class TimbreFolderFinder : public TimbreFinder {
public:
    explicit TimbreFolderFinder(std::string categoriesFolder);
    bool findTimbre(const std::string& name, std::string& category) const override;

private:
    std::string _folder;
};
