// Storage roots: XDG folders with overrides, and the refusal of "/" and the home folder.
#include "platform/StorageRoots.h"


#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// When getcwd fails (for instance for a path longer than PATH_MAX), the working folder counts as
// "/", so a relative root then resolves from the root folder.
std::string currentDirectory() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) return buf;
  return "/";
}

// stat follows symbolic links, so a link to a folder counts as a folder. A missing path or any
// stat failure gives false.
bool isDirectory(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every folder in StorageRoots ends in "/". The root folder already does, so it is returned as it
// is and never becomes "//".
std::string withSlash(const std::string& p) { return p == "/" ? p : p + "/"; }

// Resolves symbolic links in the longest existing prefix, keeps the rest as written.
std::string resolveExisting(const std::string& absolute) {
  // Strips one trailing component per round until realpath accepts the prefix, then puts the
  // stripped part back unchanged. Example: for "/a/b/c" where only "/a" exists, rest grows to "c"
  // and then "b/c", and the result is realpath("/a") + "/b/c".
  std::string prefix = absolute;
  std::string rest;
  while (true) {
    char buf[PATH_MAX];
    if (realpath(prefix.c_str(), buf)) {
      std::string r = buf;
      if (rest.empty()) return r;
      // When the resolved prefix is "/", a slash is prepended rather than appended, so the result
      // never starts with "//".
      return r == "/" ? "/" + rest : r + "/" + rest;
    }
    size_t slash = prefix.find_last_of('/');
    // If not even "/" resolves, or the path has no slash, the input is returned untouched.
    if (slash == std::string::npos || prefix == "/") return absolute;
    std::string leaf = prefix.substr(slash + 1);
    rest = rest.empty() ? leaf : leaf + "/" + rest;
    // A slash at index 0 means the parent is the root folder itself, not an empty string.
    prefix = slash == 0 ? "/" : prefix.substr(0, slash);
  }
}

bool mkdirs(const std::string& path) {
  std::string p;
  size_t i = 0;
  // The loop runs until i passes the end, so the last round takes the whole path. With a trailing
  // "/" that round repeats the full folder, which by then exists. The empty prefix before the
  // leading "/" is skipped.
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    p = path.substr(0, slash);
    if (!p.empty() && !isDirectory(p)) {
      // A failed mkdir is tolerated when the folder exists afterwards, for example when it was
      // created meanwhile.
      if (mkdir(p.c_str(), 0777) != 0 && !isDirectory(p)) return false;
    }
    i = slash + 1;
  }
  return true;
}

}  // namespace

// ".." is applied lexically, before links are resolved: "link/.." goes to the parent of "link",
// not of its target. ".." at the top is dropped, so "/../x" gives "/x". Example: "docs/../x" in
// "/home/u" gives "/home/u/x", and that result is then resolved.
std::string normalizeRootPath(const std::string& path, const std::string& workingDir) {
  std::string full = (!path.empty() && path[0] == '/') ? path : workingDir + "/" + path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t slash = full.find('/', i);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  if (parts.empty()) return resolveExisting("/");
  std::string out;
  for (const std::string& p : parts) {
    out += '/';
    out += p;
  }
  return resolveExisting(out);
}

std::string executableDirectory() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string exe(buf, size_t(n));
  size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

bool resolveStorageRoots(const StorageRootChoice& options, const std::string& executableDir,
                         const std::string& builtInResourceDir, const EnvironmentLookup& env,
                         StorageRoots& roots, std::string& error) {
  const std::string cwd = currentDirectory();
  std::string home;
  // The lookup's HOME wins, and an empty value counts as unset. Otherwise the password database
  // entry of the current user is used.
  if (const char* h = env("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  }
  // The xdg fallbacks build on home, and the refusal below compares against its normalised form,
  // so home must be absolute.
  if (home.empty() || home[0] != '/') {
    error = "cannot find the home folder (set HOME to an absolute path)";
    return false;
  }
  const std::string homeNorm = normalizeRootPath(home, cwd);

  // XDG base folders: an unset, empty or relative variable falls back to the default.
  auto xdg = [&](const char* var, const char* fallback) {
    const char* v = env(var);
    // Only an absolute value is taken. Note that the fallback joins the unnormalised home.
    if (v && v[0] == '/') return std::string(v);
    return home + "/" + fallback;
  };

  struct Root {
    const char* what;
    const char* option;
    std::string chosen;
    std::string* target;
  };
  std::string resources;
  if (!options.resourcesDir.empty()) {
    resources = options.resourcesDir;
  } else {
    // Next to an installed program (<prefix>/bin -> <prefix>/share/tessaro), next to a build
    // (<build>/bundle), else the bundle of the build tree this program was made in.
    std::vector<std::string> candidates;
    // Candidates are tried in this order and the first holding "assets" wins. A --resources choice
    // skips this search and is only checked at the end of the function.
    if (!executableDir.empty()) {
      candidates.push_back(executableDir + "/bundle");
      candidates.push_back(executableDir + "/../share/tessaro");
    }
    if (!builtInResourceDir.empty()) candidates.push_back(builtInResourceDir);
    for (const std::string& c : candidates) {
      if (isDirectory(c + "/assets")) {
        resources = c;
        break;
      }
    }
    if (resources.empty()) {
      error = "cannot find the resource bundle (a folder holding 'assets/'); use --resources DIR";
      return false;
    }
  }

  // A run given a documents or caches folder of its own keeps its user defaults there too.
  const bool ownFolders = !options.documentsDir.empty() || !options.cachesDir.empty();
  // Order matters: config follows caches, so an empty config choice can copy roots.cachesDir,
  // which is already set. Example: "--documents /tmp/d" without --config puts the config folder in
  // the caches folder.
  Root list[] = {
      {"resources", "--resources", resources, &roots.resourceDir},
      {"documents", "--documents",
       options.documentsDir.empty() ? xdg("XDG_DATA_HOME", ".local/share") + "/tessaro"
                                    : options.documentsDir,
       &roots.documentsDir},
      {"caches", "--caches",
       options.cachesDir.empty() ? xdg("XDG_CACHE_HOME", ".cache") + "/tessaro" : options.cachesDir,
       &roots.cachesDir},
      {"config", options.configDir.empty() ? "XDG_CONFIG_HOME" : "--config",
       !options.configDir.empty() ? options.configDir
       : ownFolders               ? std::string()  // the caches folder, set below
                                  : xdg("XDG_CONFIG_HOME", ".config") + "/tessaro",
       &roots.configDir},
  };
  for (Root& r : list) {
    // Only the config entry can be empty here. cachesDir already ends in "/" and has passed the
    // refusal checks.
    if (r.chosen.empty()) {
      *r.target = roots.cachesDir;
      continue;
    }
    std::string norm = normalizeRootPath(r.chosen, cwd);
    // The documents layout deletes every unknown top-level entry of its folder at each start,
    // so a root must never be "/" or the home folder itself.
    if (norm == "/" || norm == homeNorm) {
      error = std::string("refusing to use '") + norm + "' as the " + r.what +
              " folder: it is " + (norm == "/" ? "the root folder" : "your home folder") +
              "; choose a folder of its own with " + r.option;
      return false;
    }
    *r.target = withSlash(norm);
  }
  // resourceDir ends in "/", so "assets" is appended directly. This also checks a folder given
  // with --resources, which the search above skipped.
  if (!isDirectory(roots.resourceDir + "assets")) {
    error = "the resource folder '" + roots.resourceDir + "' holds no 'assets/' folder";
    return false;
  }
  return true;
}

bool createStorageFolder(const std::string& folder, std::string& error) {
  // The second test catches a path that exists but is not a folder.
  if (!mkdirs(folder) || !isDirectory(folder)) {
    error = "cannot create the folder '" + folder + "'";
    return false;
  }
  return true;
}

// Stops at the first folder that fails, and error names that folder. The resource folder is never
// created.
bool createStorageFolders(const StorageRoots& roots, std::string& error) {
  for (const std::string* dir : {&roots.documentsDir, &roots.cachesDir, &roots.configDir})
    if (!createStorageFolder(*dir, error)) return false;
  return true;
}
