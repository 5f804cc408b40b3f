// The documents folder's layout, made at every start before anything reads a file: factory
// content installed where a folder or file is missing, older layouts migrated, stale caches
// removed, and stray top-level entries cleaned away.
//
// Links are never followed: a folder reached through a symbolic link is not taken as a folder,
// nothing is copied from or removed through one, and a stray link is removed as itself.
// Stray entries are deleted only in a folder that Tessaro owns, marked by the file ".tessaro"
// (laid there when the folder was empty, missing, or held only names the layout makes or
// migrates); in any other folder the layout adds its entries and deletes nothing.
//
// Main thread, once per start, from the App constructor. Every step prints its log line to
// standard output.
#pragma once

#include <string>
#include <vector>

class FileSystem;

// The ownership marker's name in the documents folder.
extern const char* const kDocumentsMarkerName;

// True for the names the clean-up keeps at the top of the documents folder.
bool isKeptDocumentsEntry(const std::string& name);

// Folder steps 1 to 5 (install, migrate, clear stale caches), after the ownership check.
// Returns true when the documents folder is Tessaro's own (the marker is there afterwards).
bool layOutDocuments(const FileSystem& fileSystem);

// The clean-up: the misnamed factory preset renamed, then, in a folder Tessaro owns, every
// top-level entry but the kept ones removed. Elsewhere it lists what it left, once.
void cleanDocumentsFolder(const FileSystem& fileSystem, bool owned);
