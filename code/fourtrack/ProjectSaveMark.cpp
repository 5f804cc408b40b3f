// The project save's mark: its text, its bounded reader and its writer.
#include "fourtrack/ProjectSaveMark.h"

#include "util/AtomicWrite.h"
#include "util/NameCheck.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const std::string kFirstLine =
    "A project being saved by Tessaro: a save cut short is finished or removed at the next start.\n";
const std::string kNameLabel = "project: ";
const std::string kMovingInLine = "moving in\n";
// The version before wrote the first line alone.
const std::string& unnamedMarkText() { return kFirstLine; }

// At most `cap` + 1 bytes of the descriptor: more than `cap` says the file is too long.
bool readBounded(int fd, std::string& bytes, size_t cap)
{
    bytes.resize(cap + 1);
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        filled += size_t(n);
    }
    bytes.resize(filled);
    return filled <= cap;
}

}  // namespace

std::string projectSaveMarkText(const std::string& name, bool movingIn)
{
    return kFirstLine + kNameLabel + name + "\n" + (movingIn ? kMovingInLine : std::string());
}

ProjectSaveMark parseProjectSaveMark(const std::string& bytes)
{
    ProjectSaveMark mark;
    if (bytes == unnamedMarkText()) {
        mark.kind = ProjectSaveMark::Kind::Unnamed;
        return mark;
    }
    const size_t head = kFirstLine.size() + kNameLabel.size();
    if (bytes.size() <= head + 1 || bytes.compare(0, kFirstLine.size(), kFirstLine) != 0 ||
        bytes.compare(kFirstLine.size(), kNameLabel.size(), kNameLabel) != 0 || bytes.back() != '\n')
        return mark;
    // A project name holds no line break, so the name ends at the first line break after it;
    // the moving-in line, when there is one, is all that follows.
    const size_t end = bytes.find('\n', head);
    std::string name = bytes.substr(head, end - head);
    const std::string rest = bytes.substr(end + 1);
    if (!isProjectName(name) || (!rest.empty() && rest != kMovingInLine))
        return mark;
    mark.kind = ProjectSaveMark::Kind::Named;
    mark.name = std::move(name);
    mark.movingIn = !rest.empty();
    return mark;
}

ProjectSaveMark readProjectSaveMark(const std::string& folder)
{
    // Neither the folder nor the mark is reached through a link; a FIFO is opened without
    // waiting for a writer and then refused, like anything else that is not a plain file.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return {};
    const int fd = ::openat(dir, kProjectSaveMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dir);
    if (fd < 0)
        return {};
    struct stat info{};
    std::string bytes;
    const bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      uint64_t(info.st_size) <= kProjectSaveMarkMaxBytes &&
                      readBounded(fd, bytes, kProjectSaveMarkMaxBytes);
    ::close(fd);
    return read ? parseProjectSaveMark(bytes) : ProjectSaveMark{};
}

bool hasProjectSaveMark(const std::string& folder, const std::string& name)
{
    const ProjectSaveMark mark = readProjectSaveMark(folder);
    return mark.kind == ProjectSaveMark::Kind::Unnamed ||
           (mark.kind == ProjectSaveMark::Kind::Named && mark.name == name);
}

bool writeProjectSaveMark(const std::string& folder, const std::string& name, std::string& why, bool movingIn)
{
    std::string error;
    if (writeFileAtomically(folder + "/" + kProjectSaveMarkName, projectSaveMarkText(name, movingIn), &error))
        return true;
    why = "cannot mark " + folder + ": " + error;
    return false;
}
