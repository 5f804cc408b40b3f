// User defaults file: escaped tab-separated lines, written atomically.
#include "util/UserDefaults.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

UserDefaultsStore* gStore = nullptr;
const char kHeader[] = "# Tessaro user defaults: dictionary<TAB>key<TAB>value\n";

bool readWholeFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return true;
}

}  // namespace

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
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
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
    data[dict][key] = value;
  }
  if (badLines) *badLines = bad;
  return data;
}

UserDefaultsStore::UserDefaultsStore(std::string path) : _path(std::move(path)) {
  std::string text;
  if (!readWholeFile(_path, text)) return;
  int bad = 0;
  _data = parseUserDefaults(text, &bad);
  if (bad > 0)
    std::printf("UserDefaults: skipped %d unreadable line(s) of %s\n", bad, _path.c_str());
}

std::string UserDefaultsStore::read(const std::string& key, const std::string& dictionary) const {
  auto d = _data.find(dictionary);
  if (d == _data.end()) return "";
  auto v = d->second.find(key);
  return v == d->second.end() ? "" : v->second;
}

bool UserDefaultsStore::write(const std::string& key, const std::string& value,
                              const std::string& dictionary) {
  _data[dictionary][key] = value;
  const std::string text = formatUserDefaults(_data);
  const std::string tmp = _path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), _path.c_str()) != 0) ok = false;
  if (!ok) {
    std::printf("UserDefaults: cannot save %s\n", _path.c_str());
    ::unlink(tmp.c_str());
  }
  return ok;
}

void setUserDefaultsStore(UserDefaultsStore* store) { gStore = store; }

std::string readUserDefault(const std::string& key, const std::string& dictionary) {
  return gStore ? gStore->read(key, dictionary) : std::string();
}

int writeUserDefault(const std::string& key, const std::string& value,
                     const std::string& dictionary) {
  if (gStore) gStore->write(key, value, dictionary);
  return 1;
}
