// User defaults: small named dictionaries of text, kept in one file in the config folder.
#pragma once

#include <map>
#include <string>

// dictionary name -> (key -> value)
using UserDefaultsData = std::map<std::string, std::map<std::string, std::string>>;

// File text: a comment header, then one "dictionary<TAB>key<TAB>value" line per entry, with
// backslash, tab, line feed and carriage return written as \\ \t \n \r in every field.
std::string formatUserDefaults(const UserDefaultsData& data);
// Reads what `formatUserDefaults` writes; lines that are not three well-escaped fields are
// skipped and counted in `badLines` (when given).
UserDefaultsData parseUserDefaults(const std::string& text, int* badLines = nullptr);

std::string escapeUserDefaultsField(const std::string& field);
bool unescapeUserDefaultsField(const std::string& field, std::string& out);

// The store behind the two core functions below. Main thread only.
class UserDefaultsStore {
 public:
  // Loads the file when it exists; a broken file is reported and its good lines kept.
  explicit UserDefaultsStore(std::string path);

  std::string read(const std::string& key, const std::string& dictionary) const;
  // Sets the value and writes the whole file through writeFileAtomically (a unique temporary,
  // sync, rename), so instances saving at once never share a temporary. The file is read
  // again first: what other instances saved since stays, and only this key changes. False
  // (with a printed line) when the file could not be written; the value is kept for this run.
  bool write(const std::string& key, const std::string& value, const std::string& dictionary);

  const std::string& path() const { return _path; }

 private:
  std::string _path;
  UserDefaultsData _data;
};

// Installs the process's store (the shell does this at start; null = none).
void setUserDefaultsStore(UserDefaultsStore* store);

// The core's user-defaults functions: the value kept under the key in the named dictionary,
// "" when the dictionary or the key is missing.
std::string readUserDefault(const std::string& key, const std::string& dictionary);
// Sets the value under the key and saves; returns 1.
int writeUserDefault(const std::string& key, const std::string& value,
                     const std::string& dictionary);
