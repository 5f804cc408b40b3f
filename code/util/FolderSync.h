// Making a folder's entries and a copied tree durable: fsync of the files and of the folders
// that name them, so that a rename into place survives a power cut with everything below it.
#pragma once

#include <string>

// Syncs the folder itself (its list of names: a rename or a new entry in it). False with a
// one-line reason in `error` (when given).
bool syncFolder(const std::string& folder, std::string* error = nullptr);
// Syncs every plain file and every folder below `root`, and `root` itself; links are not
// followed. False with the first reason in `error` (when given); the rest is still synced.
bool syncTree(const std::string& root, std::string* error = nullptr);
