// Paths that reach the platform layer: one with a NUL byte names no file,
// whatever the part before the NUL names. Files that are replaced by a new
// file renamed over them.
#include "base/Platform.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Child_Process.hpp"

using namespace a2m;
using namespace std::string_literals;

namespace {

using test_support::Scratch_Directory;

TEST(Platform_Paths, NulByteNamesNoFile) {
    Scratch_Directory dir;
    dir.write("beam.inp", "*Node\n");
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder")));
    // The s suffix keeps the bytes from the NUL on. As a plain literal each tail would end at the
    // NUL, and the path would be the ordinary name before it.
    const std::string paths[] = {
        dir.file("beam.inp") + "\0x.inp"s,
        dir.file("beam.inp") + "\0"s,
        dir.file("folder") + "\0/beam.inp"s,
        dir.file("new.node") + "\0"s,
    };
    for (const auto& path : paths) {
        // Shows the name a C call would see if the whole string were handed to it.
        SCOPED_TRACE(path.substr(0, path.find('\0')));
        EXPECT_FALSE(platform::path_exists(path));
        EXPECT_FALSE(platform::path_is_directory(path));
        platform::File file;
        auto reading = platform::open_for_reading(path, file);
        EXPECT_FALSE(reading);
        EXPECT_EQ(reading.reason, "No such file or directory");
        EXPECT_FALSE(file.valid());
        // Both ways of opening are tried, since a path cut at the NUL could change beam.inp or
        // create new.node; the checks after the loop look for that.
        for (bool at_end : {false, true}) {
            auto writing = platform::open_for_writing(path, at_end, file);
            EXPECT_FALSE(writing);
            EXPECT_FALSE(file.valid());
            // Reached with a valid file only when the expectation above has failed; closing it
            // keeps the handle from leaking into the next round.
            if (file.valid()) platform::close_file(file);
        }
        EXPECT_FALSE(platform::create_directories(path));
    }
    // Nothing was made or changed under the names before the NUL.
    EXPECT_EQ(dir.read("beam.inp"), "*Node\n");
    EXPECT_FALSE(dir.exists("new.node"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

// Keeps the permission, set-id and sticky bits and drops the file type. The value for a failed
// stat lies outside 07777, so it cannot equal an expected mode.
std::uint32_t mode_of(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<std::uint32_t>(info.st_mode & 07777) : 0xFFFFFFFFu;
}

TEST(Platform_Replacing, WhichFilesCanBeReplaced) {
    Scratch_Directory dir;
    const bool root = geteuid() == 0;
    // The mask can be read only by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process.
    const mode_t mask = umask(0);
    umask(mask);
    dir.write("plain", "x");
    // Unlike the mode given when a file is created, chmod is not cut by the mask, so the file has
    // exactly 0640.
    ASSERT_EQ(chmod(dir.file("plain").c_str(), 0640), 0);
    // A relative link target is resolved from the link's own folder, so "plain" means the file
    // beside it, wherever the test is run.
    ASSERT_EQ(symlink("plain", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    dir.write("twice", "x");
    // Gives the same file two names. A rename over one of them would leave the other with the old
    // content, which is why the table expects a refusal.
    ASSERT_EQ(link(dir.file("twice").c_str(), dir.file("twice2").c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder")));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    dir.write("read_only", "x");
    ASSERT_EQ(chmod(dir.file("read_only").c_str(), 0440), 0);
    dir.write("foreign", "x");
    // Only root may give a file away, so chown is not tried otherwise. If it fails even for root,
    // the flag stays false and the case is left out.
    const bool foreign_made = root && chown(dir.file("foreign").c_str(), 12345, 12345) == 0;

    struct Case {
        const char* what;
        std::string path;
        // The two flags are independent: a refused name can still exist, as the dangling link
        // does, and an absent one can be accepted.
        bool ok, exists;
        std::uint32_t mode;  // checked when ok
        const char* skip;    // why the case cannot be shown here, or nullptr
    };
    // For an absent file the expected mode is what an ordinary creation would give: with mask 022,
    // 0666 becomes 0644. A missing folder is no obstacle at this point; it is create_new_file that
    // fails there.
    const std::vector<Case> cases = {
        {"absent", dir.file("new.node"), true, false, 0666u & ~static_cast<std::uint32_t>(mask), nullptr},
        {"absent in a missing folder", dir.file("none/new.node"), true, false,
         0666u & ~static_cast<std::uint32_t>(mask), nullptr},
        {"regular file", dir.file("plain"), true, true, 0640, nullptr},
        {"symbolic link to a regular file", dir.file("link"), false, true, 0, nullptr},
        {"symbolic link to nothing", dir.file("dangling"), false, true, 0, nullptr},
        {"file with a second name", dir.file("twice"), false, true, 0, nullptr},
        {"directory", dir.file("folder"), false, true, 0, nullptr},
        {"named pipe", dir.file("pipe"), false, true, 0, nullptr},
        {"read-only file", dir.file("read_only"), false, true, 0,
         root ? "running as root, which may write any file" : nullptr},
        {"file of another owner", dir.file("foreign"), false, true, 0,
         foreign_made ? nullptr : "not root, so no file of another owner can be made"},
        {"NUL in the path", dir.file("plain") + "\0"s, false, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.skip) {
            std::cout << "Case left out (" << c.what << "): " << c.skip << "\n";
            continue;
        }
        const auto got = platform::replaceable_file(c.path);
        EXPECT_EQ(got.ok, c.ok);
        EXPECT_EQ(got.exists, c.exists);
        if (c.ok) {
            EXPECT_EQ(got.mode, c.mode);
        }
    }
}

// Goes through the whole order of a replacement: ask about the old file, create the new one beside
// it with the old mode, write, close, rename. The old content is the longer one, so an overwrite
// in place would leave a tail behind the eight new bytes.
TEST(Platform_Replacing, NewFileRenamedOverTheOldKeepsItsMode) {
    Scratch_Directory dir;
    dir.write("beam.node", "old content, longer than the new\r\n");
    ASSERT_EQ(chmod(dir.file("beam.node").c_str(), 0640), 0);
    const auto target = platform::replaceable_file(dir.file("beam.node"));
    ASSERT_TRUE(target.ok);
    // A mask that would cut the bits if the open alone set them.
    const mode_t mask = umask(0077);
    platform::File file;
    const auto made = platform::create_new_file(dir.file("beam.node.part"), target.mode, file);
    // Put back before an assertion can end the test, or later tests would run with the narrow
    // mask. Under 0077 an open asking for 0640 gives 0600, so the check below holds only if the
    // mode is also set after the open.
    umask(mask);
    ASSERT_TRUE(made) << made.reason;
    EXPECT_EQ(mode_of(dir.file("beam.node.part")), 0640u);
    // The second half goes first, so the final "12345678" shows that the given offset decides
    // where bytes land, not the order of the writes.
    ASSERT_TRUE(platform::write_file_at(file, 4, "5678", 4));
    ASSERT_TRUE(platform::write_file_at(file, 0, "1234", 4));
    ASSERT_TRUE(platform::close_file(file));
    const auto replaced = platform::replace_file(dir.file("beam.node.part"), dir.file("beam.node"));
    ASSERT_TRUE(replaced) << replaced.reason;
    EXPECT_EQ(dir.read("beam.node"), "12345678");
    EXPECT_EQ(mode_of(dir.file("beam.node")), 0640u);
    EXPECT_FALSE(dir.exists("beam.node.part"));
}

TEST(Platform_Replacing, FailuresLeaveFilesAsTheyWere) {
    Scratch_Directory dir;
    dir.write("taken", "kept");
    platform::File file;
    // Creation must be exclusive: a name already in use is refused and its content is neither cut
    // nor opened.
    const auto again = platform::create_new_file(dir.file("taken"), 0644, file);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.reason, "File exists");
    EXPECT_FALSE(file.valid());
    EXPECT_EQ(dir.read("taken"), "kept");

    // The missing folder is not made on the way; the call just fails.
    EXPECT_FALSE(platform::create_new_file(dir.file("none/new"), 0644, file));
    EXPECT_FALSE(platform::create_new_file(dir.file("new") + "\0"s, 0644, file));
    EXPECT_FALSE(dir.exists("new"));

    // A missing source must fail before the target is touched, so the old file survives.
    const auto missing = platform::replace_file(dir.file("absent"), dir.file("taken"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_EQ(dir.read("taken"), "kept");
    // If the source were cut at the NUL, "taken" would be moved to "other".
    EXPECT_FALSE(platform::replace_file(dir.file("taken") + "\0"s, dir.file("other")));
    EXPECT_FALSE(dir.exists("other"));

    EXPECT_FALSE(platform::remove_file(dir.file("taken") + "\0"s));
    EXPECT_TRUE(dir.exists("taken"));
    EXPECT_TRUE(platform::remove_file(dir.file("taken")));
    EXPECT_FALSE(dir.exists("taken"));
    // Removing a name that is already gone is reported as a failure, not passed over as done.
    EXPECT_FALSE(platform::remove_file(dir.file("taken")));
}

}  // namespace

TEST(Platform_Paths, NormalPathsAndFileIdentities) {
    // Names of files that may not exist yet compare by their normal form;
    // existing files by where they are stored, whatever the name.
    const std::string here = platform::current_directory();
    struct Case {
        const char* path;
        std::string normal;
    };
    // The work is done on the text alone: "sub" need not exist for "./sub/../beam.node" to lose
    // it. A ".." at the root stays at the root, a trailing slash is dropped, and a relative name
    // is put under the current directory.
    const Case cases[] = {
        {"/a/b/c", "/a/b/c"},
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/../a", "/a"},
        {"/", "/"},
        {"beam.node", here + "/beam.node"},
        {"./sub/../beam.node", here + "/beam.node"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::normal_path(c.path), c.normal) << c.path;

    test_support::Scratch_Directory dir;
    dir.write("deck.inp", "x");
    ASSERT_EQ(link(dir.file("deck.inp").c_str(), dir.file("second_name").c_str()), 0);
    ASSERT_EQ(symlink("deck.inp", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    // Serves as the reference for the other names: the hard link is the same stored file, and the
    // symbolic link is followed to it. The dangling link leads to no file, so its identity is not
    // known.
    const auto deck = platform::file_identity(dir.file("deck.inp"));
    EXPECT_TRUE(deck.known);
    EXPECT_TRUE(deck.regular);
    EXPECT_EQ(platform::file_identity(dir.file("second_name")), deck);
    EXPECT_EQ(platform::file_identity(dir.file("link")), deck);
    EXPECT_FALSE(platform::file_identity(dir.file("dangling")).known);
    EXPECT_FALSE(platform::file_identity("/dev/null").regular);
    // Any name counts as taken, a dangling link too.
    EXPECT_TRUE(platform::name_taken(dir.file("dangling")));
    // path_exists follows the link and finds nothing, while name_taken looks at the name itself; a
    // caller that needs an unused name has to ask the latter.
    EXPECT_FALSE(platform::path_exists(dir.file("dangling")));
    EXPECT_FALSE(platform::name_taken(dir.file("none")));
    // This user's link is followed.
    const auto link_check = platform::output_link(dir.file("link"));
    EXPECT_TRUE(link_check.link);
    EXPECT_TRUE(link_check.trusted);
    EXPECT_FALSE(platform::output_link(dir.file("deck.inp")).link);
}
