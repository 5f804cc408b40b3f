// Fuzzes the clipboard's record of the app's own copies as an audio copy reads it: any bytes as
// the record, then one copy with the trim on, in a private clipboard folder that holds a user's
// file, a link named like a copy that points at a file outside, and a folder named like a copy.
// Checks: every copy read from the record has a copy's name, once, and survives the app's own
// writer unchanged; the copy is made; nothing outside the folder, no link, folder or file of
// another name is removed or written; the record is a plain file again afterwards.
#include "platform/AudioClipboard.h"
#include "platform/ClipboardRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string sandbox;
std::string documents;
std::string folder;

void writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string readFile(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

bool isKind(const std::string& path, mode_t kind)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

void removeSandbox()
{
    for (const std::string& name : listClipboardCopies(folder))
        ::unlink((folder + "/" + name).c_str());
    for (const char* name : {"/docs/clipboard/mine.wav", "/docs/clipboard/copy-20200101-000001.wav",
                             "/docs/clipboard/copy-20200101-000002.wav", "/docs/clipboard/.tessaro-copies",
                             "/docs/clipboard/.tessaro-copies.new", "/docs/clipboard", "/docs", "/outside.wav",
                             "/take.wav", ""})
        ::remove((sandbox + name).c_str());
}

void makeSandbox()
{
    char root[] = "/tmp/tessaro-record-fuzz-XXXXXX";
    if (!mkdtemp(root))
        std::abort();
    sandbox = root;
    documents = sandbox + "/docs/";
    folder = clipboardFolder(documents);
    ::mkdir((sandbox + "/docs").c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    writeFile(sandbox + "/take.wav", "RIFF a take");
    writeFile(sandbox + "/outside.wav", "outside");
    writeFile(folder + "/mine.wav", "the user's");
    if (::symlink((sandbox + "/outside.wav").c_str(), (folder + "/copy-20200101-000001.wav").c_str()) != 0)
        std::abort();
    ::mkdir((folder + "/copy-20200101-000002.wav").c_str(), 0700);
    std::atexit(removeSandbox);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string record(reinterpret_cast<const char*>(data), size);
    const std::vector<RecordedCopy> copies = parseClipboardRecord(record);
    std::set<std::string> names;
    for (const RecordedCopy& copy : copies) {
        if (!isClipboardCopyName(copy.name) || !names.insert(copy.name).second)
            std::abort();
    }
    if (parseClipboardRecord(formatClipboardRecord(copies)) != copies)
        std::abort();

    const std::string recordPath = folder + "/" + kClipboardRecordName;
    ::unlink(recordPath.c_str());
    writeFile(recordPath, record);
    std::string placed, error;
    if (!copyIntoClipboard(documents, sandbox + "/take.wav", 1700000000, true, placed, error))
        std::abort();
    if (!isKind(placed, S_IFREG) || readFile(placed) != "RIFF a take")
        std::abort();
    if (readFile(sandbox + "/outside.wav") != "outside" || readFile(folder + "/mine.wav") != "the user's" ||
        !isKind(folder + "/copy-20200101-000001.wav", S_IFLNK) ||
        !isKind(folder + "/copy-20200101-000002.wav", S_IFDIR) || !isKind(recordPath, S_IFREG))
        std::abort();
    // The next input starts from the same folder.
    for (const std::string& name : listClipboardCopies(folder))
        ::unlink((folder + "/" + name).c_str());
    return 0;
}
