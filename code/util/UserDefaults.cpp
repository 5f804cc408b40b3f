// User defaults file: escaped tab-separated lines, written through the atomic writer.
#include "util/UserDefaults.h"

#include "util/AtomicWrite.h"
#include "util/PlainFile.h"

#include <cstdio>

namespace {

// Not owned; null until setUserDefaultsStore, and while null, reads give "" and writes save
// nothing.
UserDefaultsStore* gStore = nullptr;
// Its leading '#' makes parseUserDefaults skip it like any comment line.
const char kHeader[] = "# Tessaro user defaults: dictionary<TAB>key<TAB>value\n";

// The user's config folder may hold anything under the name: read without blocking, plain
// files only, at most 1 MiB (a few dozen entries are a few hundred bytes).
constexpr size_t kMaxFileBytes = 1 << 20;

bool readWholeFile(const std::string& path, std::string& out) {
  std::string error;
  const PlainFileStatus status = readPlainFile(path, out, kMaxFileBytes, &error);
  // A missing file is silent: a first run without defaults prints nothing.
  if (status != PlainFileStatus::Read && status != PlainFileStatus::Missing)
    std::printf("UserDefaults: %s\n", error.c_str());
  return status == PlainFileStatus::Read;
}

}  // namespace

// Escaping keeps tabs and line breaks out of a field, so they split only fields and lines:
// "a<TAB>b" is written as "a\tb".
std::string escapeUserDefaultsField(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool unescapeUserDefaultsField(const std::string& field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= field.size()) return false;
    switch (field[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

std::string formatUserDefaults(const UserDefaultsData& data) {
  std::string out = kHeader;
  // std::map iterates sorted, so lines come out by dictionary, then key, whatever order they were
  // set in.
  for (const auto& [dict, entries] : data) {
    for (const auto& [key, value] : entries) {
      out += escapeUserDefaultsField(dict) + "\t" + escapeUserDefaultsField(key) + "\t" +
             escapeUserDefaultsField(value) + "\n";
    }
  }
  return out;
}

UserDefaultsData parseUserDefaults(const std::string& text, int* badLines) {
  UserDefaultsData data;
  int bad = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line feed is still read.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    // Exactly two tabs are needed; empty fields are allowed, so "\t\t" sets "" under "" in
    // dictionary "".
    if (t2 == std::string::npos || line.find('\t', t2 + 1) != std::string::npos) {
      ++bad;
      continue;
    }
    std::string dict, key, value;
    if (!unescapeUserDefaultsField(line.substr(0, t1), dict) ||
        !unescapeUserDefaultsField(line.substr(t1 + 1, t2 - t1 - 1), key) ||
        !unescapeUserDefaultsField(line.substr(t2 + 1), value)) {
      ++bad;
      continue;
    }
    // A later line with the same dictionary and key replaces the earlier value.
    data[dict][key] = value;
  }
  if (badLines) *badLines = bad;
  return data;
}

UserDefaultsStore::UserDefaultsStore(std::string path) : _path(std::move(path)) {
  std::string text;
  // A missing or refused file leaves the store empty.
  if (!readWholeFile(_path, text)) return;
  int bad = 0;
  _data = parseUserDefaults(text, &bad);
  // The good lines are kept; only the count of the others is reported.
  if (bad > 0)
    std::printf("UserDefaults: skipped %d unreadable line(s) of %s\n", bad, _path.c_str());
}

std::string UserDefaultsStore::read(const std::string& key, const std::string& dictionary) const {
  auto d = _data.find(dictionary);
  // A missing dictionary or key gives an empty string, the same as a stored empty value.
  if (d == _data.end()) return "";
  auto v = d->second.find(key);
  return v == d->second.end() ? "" : v->second;
}

bool UserDefaultsStore::write(const std::string& key, const std::string& value,
                              const std::string& dictionary) {
  // Another instance may have saved since this one read the file: its entries are taken over,
  // so that each save changes only its own key.
  std::string text;
  // When the read fails, the data held in memory stays as it is and is what gets saved.
  if (readWholeFile(_path, text)) _data = parseUserDefaults(text);
  _data[dictionary][key] = value;
  std::string error;
  if (!writeFileAtomically(_path, formatUserDefaults(_data), &error)) {
    std::printf("UserDefaults: cannot save %s (%s)\n", _path.c_str(), error.c_str());
    return false;
  }
  return true;
}

void setUserDefaultsStore(UserDefaultsStore* store) { gStore = store; }

std::string readUserDefault(const std::string& key, const std::string& dictionary) {
  return gStore ? gStore->read(key, dictionary) : std::string();
}

int writeUserDefault(const std::string& key, const std::string& value,
                     const std::string& dictionary) {
  if (gStore) gStore->write(key, value, dictionary);
  // 1 whether or not a store is installed and whether the save succeeded.
  return 1;
}
