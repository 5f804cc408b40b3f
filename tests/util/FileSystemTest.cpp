/*
 * Exercises the FileSystem helpers against real temporary folders: path builders, directory
 * creation and listing, file and tree copies, removal, rename and the check on path components.
 * Most cases build a tree with TempDir, call one helper, then check its return code and the bytes
 * left on disk. Several cases plant symbolic links, hard links or a full tmpfs to show that the
 * copies and removals tried here neither write nor delete through a link, do not truncate a file
 * copied onto itself, and leave the old target whole when space runs out.
 */
#include "util/FileSystem.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(FileSystem, PathBuildersAppendUnchanged)
{
    // The bundle root gains an assets folder, while the documents and caches paths are the root
    // plus the argument, so an empty name returns the root with its trailing slash.
    FileSystem fs("/b/", "/d/", "/c/");
    EXPECT_EQ(fs.bundlePath("graphics/x.png"), "/b/assets/graphics/x.png");
    EXPECT_EQ(fs.documentsPath("presets"), "/d/presets");
    EXPECT_EQ(fs.cachesPath(""), "/c/");
}

TEST(FileSystem, MakeDirectoriesAndKinds)
{
    TempDir dir;
    const std::string deep = dir.file("a/b/c");
    EXPECT_EQ(makeDirectoriesAtPath(deep, 0), 1);
    EXPECT_TRUE(pathIsDirectory(deep));
    // The second argument decides whether an existing folder counts: with 0 a second call returns
    // -1, with 1 it returns 1 again.
    EXPECT_EQ(makeDirectoriesAtPath(deep, 0), -1);
    EXPECT_EQ(makeDirectoriesAtPath(deep, 1), 1);
    dir.write("a/file", "x");
    EXPECT_TRUE(pathIsFile(dir.file("a/file")));
    EXPECT_FALSE(pathIsFile(deep));
    // A folder below a plain file cannot be made, and that failure returns 0, not -1.
    EXPECT_EQ(makeDirectoriesAtPath(dir.file("a/file/sub"), 1), 0);
}

TEST(FileSystem, RemoveFileRefusesDotNames)
{
    // The names "." and ".." are refused with -1, the same code as for a file that is already
    // gone.
    EXPECT_EQ(removeFileAtPath(".."), -1);
    EXPECT_EQ(removeFileAtPath("."), -1);
    TempDir dir;
    dir.write("f", "1");
    EXPECT_EQ(removeFileAtPath(dir.file("f")), 0);
    EXPECT_EQ(removeFileAtPath(dir.file("f")), -1);
}

TEST(FileSystem, ListDirectory)
{
    TempDir dir;
    dir.write("file.txt", "1");
    makeDirectoriesAtPath(dir.file("sub"), 1);
    EXPECT_EQ(sorted(listDirectoryAtPath(dir.path(), false)), (std::vector<std::string>{"file.txt", "sub"}));
    // With true only folders are listed, so the plain file drops out; a missing folder gives an
    // empty list, not an error.
    EXPECT_EQ(listDirectoryAtPath(dir.path(), true), (std::vector<std::string>{"sub"}));
    EXPECT_TRUE(listDirectoryAtPath(dir.file("missing"), false).empty());
}

TEST(FileSystem, CopyTreeSkipsDotFoldersAndLinks)
{
    TempDir dir;
    dir.write("src/.hidden/inner", "no");
    dir.write("src/.dotfile", "yes");
    dir.write("src/sub/deep", "deep");
    dir.write("outside/secret", "s");
    // The link points outside the source, so following it would copy outside/secret; the copy must
    // skip it and the .hidden folder, yet still copy the dot file.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("src/link").c_str()), 0);
    EXPECT_EQ(copyTreeAtPath(dir.file("src"), dir.file("dst")), 0);
    EXPECT_EQ(dir.read("dst/.dotfile"), "yes");
    EXPECT_EQ(dir.read("dst/sub/deep"), "deep");
    EXPECT_FALSE(pathIsDirectory(dir.file("dst/.hidden")));
    EXPECT_FALSE(pathIsDirectory(dir.file("dst/link")));
    EXPECT_FALSE(pathIsFile(dir.file("dst/link")));
}

TEST(FileSystem, CopyFileOverwritesAndKeepsData)
{
    TempDir dir;
    dir.write("a", "new contents");
    dir.write("b", "old");
    EXPECT_EQ(copyFileAtPath(dir.file("a"), dir.file("b")), 0);
    EXPECT_EQ(dir.read("b"), "new contents");
    EXPECT_EQ(copyFileAtPath(dir.file("missing"), dir.file("c")), -1);
}

TEST(FileSystem, ExclusionTreeByName)
{
    TempDir dir;
    dir.write("samples/cat/taken.wav", "");
    dir.write("samples/.private/hidden.wav", "");
    dir.write("src/taken.wav", "1");
    dir.write("src/hidden.wav", "2");
    dir.write("src/kept.wav", "3");
    const std::string exclusion = dir.file("samples");
    // The lookup matches file names anywhere below the exclusion folder except under dot folders:
    // taken.wav in cat counts, hidden.wav under .private does not.
    EXPECT_TRUE(treeContainsName(exclusion, "taken.wav"));
    EXPECT_FALSE(treeContainsName(exclusion, "hidden.wav"));
    EXPECT_FALSE(treeContainsName(exclusion, "cat")); // folders do not count
    // Given the exclusion tree, the copy leaves out each source file whose name is found there, so
    // only taken.wav is dropped.
    copyTreeAtPath(dir.file("src"), dir.file("dst"), &exclusion);
    EXPECT_FALSE(pathIsFile(dir.file("dst/taken.wav")));
    EXPECT_TRUE(pathIsFile(dir.file("dst/hidden.wav")));
    EXPECT_TRUE(pathIsFile(dir.file("dst/kept.wav")));
}

TEST(FileSystem, RemoveTreeLeavesLinkedFolderAlone)
{
    TempDir dir;
    dir.write("outside/precious", "keep me");
    dir.write("tree/a/b/file", "x");
    // The removal must unlink this link, not walk into outside and delete precious.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("tree/a/link").c_str()), 0);
    // A link loop must not hang the walk.
    ASSERT_EQ(symlink(dir.file("tree").c_str(), dir.file("tree/a/b/loop").c_str()), 0);
    EXPECT_EQ(removeTreeAtPath(dir.file("tree")), 0);
    EXPECT_FALSE(pathIsDirectory(dir.file("tree")));
    EXPECT_EQ(dir.read("outside/precious"), "keep me");
    // Once the tree is gone, a second removal reports -1.
    EXPECT_EQ(removeTreeAtPath(dir.file("tree")), -1);
}

TEST(FileSystem, RenameReportsFailure)
{
    TempDir dir;
    dir.write("a", "1");
    EXPECT_EQ(renamePath(dir.file("a"), dir.file("b")), 0);
    // a was already moved to b, so this rename has no source and reports -1.
    EXPECT_EQ(renamePath(dir.file("a"), dir.file("c")), -1);
}

TEST(FileSystem, SafePathComponents)
{
    struct Case {
        std::string name;
        bool safe;
    };
    // Empty and dot names, separators of either kind and control characters (tab, NUL, DEL) are
    // unsafe, while spaces, accented letters and a leading dot are fine; the NUL case is built
    // with length 5 so that the zero byte stays inside the string.
    const Case cases[] = {
        {"Bass 1", true}, {"déjà vu", true}, {".hidden", true}, {"", false}, {".", false}, {"..", false},
        {"a/b", false}, {"a\\b", false}, {"tab\there", false}, {std::string("nul\0x", 5), false}, {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafePathComponent(c.name), c.safe) << "name: " << c.name;
}

TEST(FileSystem, RemoveTreeOnALinkUnlinksOnlyTheLink)
{
    TempDir dir;
    dir.write("outside/precious.txt", "keep me");
    dir.write("docs/kept", "x");
    // The relative target resolves from docs, so removing the link must unlink only the link and
    // leave outside untouched.
    ASSERT_EQ(symlink("../outside", dir.file("docs/stray").c_str()), 0);
    EXPECT_EQ(removeTreeAtPath(dir.file("docs/stray")), 0);
    EXPECT_EQ(dir.read("outside/precious.txt"), "keep me");
    EXPECT_EQ(listDirectoryAtPath(dir.file("docs"), false), std::vector<std::string>{"kept"});
}

TEST(FileSystem, CopyTreeWritesNothingThroughATargetLink)
{
    struct Case {
        const char* name;
        const char* linkAt;     // a link to "outside", relative to the test folder
        const char* target;     // the copy's target, relative to the test folder
    };
    const Case cases[] = {
        {"the target itself", "dst", "dst"},
        {"a folder below the target", "dst/sub", "dst"},
        {"a file below the target", "dst/a.txt", "dst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("src/a.txt", "new");
        dir.write("src/sub/b.txt", "new");
        dir.write("outside/a.txt", "old");
        dir.write("outside/b.txt", "old");
        ASSERT_EQ(makeDirectoriesAtPath(dir.file("dst"), 1), 1);
        // For the target itself the link takes the folder's place, so the empty folder is removed
        // first; in the other cases the link sits inside an existing dst.
        if (std::string(c.linkAt) == "dst") {
            ASSERT_EQ(rmdir(dir.file("dst").c_str()), 0);
        }
        ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file(c.linkAt).c_str()), 0);
        // Every layout makes the copy fail with -1, and the files in outside keep their old bytes.
        EXPECT_EQ(copyTreeAtPath(dir.file("src"), dir.file(c.target)), -1);
        EXPECT_EQ(dir.read("outside/a.txt"), "old");
        EXPECT_EQ(dir.read("outside/b.txt"), "old");
    }
}

TEST(FileSystem, CopyFileOntoItselfFailsAndKeepsTheData)
{
    TempDir dir;
    dir.write("a.txt", "precious");
    // The hard link shares a.txt's data, so a copy onto it is a copy onto itself, just like the
    // call that names a.txt twice.
    ASSERT_EQ(link(dir.file("a.txt").c_str(), dir.file("hard.txt").c_str()), 0);
    EXPECT_EQ(copyFileAtPath(dir.file("a.txt"), dir.file("a.txt")), -1);
    EXPECT_EQ(copyFileAtPath(dir.file("a.txt"), dir.file("hard.txt")), -1);
    EXPECT_EQ(dir.read("a.txt"), "precious");
    // An ordinary copy still replaces a longer target completely.
    dir.write("b.txt", "a much longer text than the source");
    EXPECT_EQ(copyFileAtPath(dir.file("a.txt"), dir.file("b.txt")), 0);
    EXPECT_EQ(dir.read("b.txt"), "precious");
}

// A copy that runs out of room reports it, leaves the old target whole and no partial file; a
// tree copy reports a failed file copy with its reason. On a small tmpfs (support/SmallDisk.h).
TEST(FileSystem, CopyOnAFullDiskFailsAndLeavesTheTargetWhole)
{
    TempDir dir;
    SmallDisk disk(dir.file("disk"));
    std::string why;
    // Without the small disk there is nothing to fill, so the test skips and gives the reason.
    if (!disk.mount(256, why))
        GTEST_SKIP() << why;
    const std::string big(200 * 1024, 'x');
    dir.write("big.wav", big);
    dir.write("src/small.txt", "small");
    dir.write("src/sub/big.wav", big);
    dir.write("disk/target.wav", "the old take");
    // The filler takes 100 KiB of the small disk, so the 200 KiB copies below run out of room.
    dir.write("disk/filler", std::string(100 * 1024, 'f'));

    std::string failure;
    EXPECT_EQ(copyFileAtPath(dir.file("big.wav"), dir.file("disk/target.wav"), &failure), -1);
    EXPECT_NE(failure.find("No space left on device"), std::string::npos) << failure;
    EXPECT_EQ(dir.read("disk/target.wav"), "the old take");

    failure.clear();
    // nullptr means no exclusion tree, and the fourth argument collects the failure, which names
    // the relative path of the file that did not fit.
    EXPECT_EQ(copyTreeAtPath(dir.file("src"), dir.file("disk/tree"), nullptr, &failure), -1);
    EXPECT_NE(failure.find("sub/big.wav"), std::string::npos) << failure;
    // The small file copied before the failure is kept.
    EXPECT_EQ(dir.read("disk/tree/small.txt"), "small");
    // fileSnapshot maps relative paths to bytes: neither the failed file nor any .tmp- temporary
    // may remain on the disk.
    const auto files = fileSnapshot(dir.file("disk"));
    EXPECT_EQ(files.count("tree/sub/big.wav"), 0u);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}
