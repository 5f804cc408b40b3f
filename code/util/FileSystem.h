// Storage roots and file operations. Every path the core builds goes through FileSystem:
// the bundle resource root (resources live below "assets/"), the documents root and the
// caches root, each ending in "/". The operations are free functions over POSIX calls;
// FileSystem members forward to them. No state is shared: any thread may call them.
//
// Tree walks never follow symbolic links: a link is removed or skipped as itself, so a
// link to a folder outside a tree can never make a removal or copy reach outside it.
#pragma once

#include <string>
#include <vector>
#include <utility>

bool pathIsFile(const std::string& path);
bool pathIsDirectory(const std::string& path);
// Copies data, permissions and times; replaces an existing target. 0 on success, -1 on failure
// with a one-line reason in `failure` (when given). The target is replaced only by a whole
// copy: the bytes go to a temporary file beside it, renamed over it once every byte was
// written and the file closed; on any failure (a full disk, a short write, a failed close) the
// temporary is removed and the target is as it was. Refused: a source that is not a plain file
// (opened without blocking), a target that is a link, and the source copied onto itself.
int copyFileAtPath(const std::string& source, const std::string& target, std::string* failure = nullptr);
// Copies the folder tree (folders starting with "." skipped, links and special files skipped).
// With an exclusion folder, files whose names occur anywhere below it are not copied. Returns 0
// when every file was copied; -1 when any copy failed or the target, or a folder or file on
// the target side, is a link (nothing is written through it). The rest is still copied; the
// first reason lands in `failure` (when given and still empty).
int copyTreeAtPath(const std::string& source, const std::string& target, const std::string* exclusionFolder = nullptr,
                   std::string* failure = nullptr);
// 0 on success, -1 on failure.
int renamePath(const std::string& oldPath, const std::string& newPath);
// Unlinks one file; "." and ".." are refused with -1.
int removeFileAtPath(const std::string& path);
// Deletes a folder and everything below it; 0 on success, else the first failure (-1).
// A link, given as the path or met below it, is unlinked itself, never followed.
int removeTreeAtPath(const std::string& path);
// Creates the folder with intermediates. force 0 and an existing folder: -1, nothing done.
// Otherwise 1 when the folder exists afterwards, 0 when creating it failed.
int makeDirectoriesAtPath(const std::string& path, int force);
// Entry names sorted by name in byte order, without "." and ".."; empty when the folder
// cannot be opened.
std::vector<std::string> listDirectoryAtPath(const std::string& path, bool directoriesOnly);
// True when a file of exactly that name is in folder or, recursively, in any subfolder
// whose name does not begin with ".".
bool treeContainsName(const std::string& folder, const std::string& name);

// True when name (typed by the user or read from a file) can stand as one path
// component: not empty, not "." or "..", no "/" or "\\", no control characters or NUL.
bool isSafePathComponent(const std::string& name);
// A name the user gives a document (a preset, a mapping), typed or taken from a file: a safe
// path component that does not start with "." (hidden files, and "." names the top category).
bool isValidDocumentName(const std::string& name);
// Why isValidDocumentName refuses name, in plain words for the user ("a name cannot start with
// a dot"); empty when the name is valid.
std::string documentNameProblem(const std::string& name);

class FileSystem {
public:
    // Each root must end in "/".
    FileSystem(std::string bundleRoot, std::string documentsRoot, std::string cachesRoot);

    const std::string& bundleRoot() const { return _bundleRoot; }
    const std::string& documentsRoot() const { return _documentsRoot; }
    const std::string& cachesRoot() const { return _cachesRoot; }
    // This instance's own working folder (see WorkFolder.h): the four-track's working project
    // and the audio clipboard file. The caches root until the shell sets another.
    const std::string& workRoot() const { return _workRoot.empty() ? _cachesRoot : _workRoot; }
    // Main thread, before anything reads workRoot. Ends in "/".
    void setWorkRoot(std::string workRoot) { _workRoot = std::move(workRoot); }

    // Roots joined with relative, which is appended unchanged.
    std::string bundlePath(const std::string& relative) const;
    std::string documentsPath(const std::string& relative) const;
    std::string cachesPath(const std::string& relative) const;
    std::string workPath(const std::string& relative) const { return workRoot() + relative; }

    bool isFile(const std::string& path) const { return pathIsFile(path); }
    bool isDirectory(const std::string& path) const { return pathIsDirectory(path); }
    int copyFile(const std::string& source, const std::string& target, std::string* failure = nullptr) const
    {
        return copyFileAtPath(source, target, failure);
    }
    int copyTree(const std::string& source, const std::string& target) const { return copyTreeAtPath(source, target); }
    // copyTree, leaving out files whose names occur below the bundle's "samples" folder.
    int copyTreeSkippingSamples(const std::string& source, const std::string& target) const;
    int rename(const std::string& oldPath, const std::string& newPath) const { return renamePath(oldPath, newPath); }
    int removeFile(const std::string& path) const { return removeFileAtPath(path); }
    int removeTree(const std::string& path) const { return removeTreeAtPath(path); }
    int makeDirectory(const std::string& path, int force) const { return makeDirectoriesAtPath(path, force); }
    std::vector<std::string> listDirectory(const std::string& path, bool directoriesOnly) const
    {
        return listDirectoryAtPath(path, directoriesOnly);
    }

private:
    std::string _bundleRoot;
    std::string _documentsRoot;
    std::string _cachesRoot;
    std::string _workRoot;
};

// The audio clipboard file in the working folder: a mix-down, the RECORD panel's export and a
// song import write it; Load Clip and the hand-overs read it.
inline constexpr const char* kClipboardFileName = "_clipboard.wav";

// The app's file system: App's constructor sets it (the app owns it; null before).
extern FileSystem* mainFileSystem;
