// A new file that takes an output's place only when it is complete.
#include "record/Replacement_File.hpp"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "Child_Process.hpp"
#include "base/Runtime_Error.hpp"

using namespace a2m;
using test_support::Scratch_Directory;

namespace {

// The names in the folder.
std::set<std::string> names_in(const Scratch_Directory& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

void write_at(const record::Replacement_File& file, std::uint64_t offset, const std::string& bytes) {
    ASSERT_TRUE(platform::write_file_at(file.file(), offset, bytes.data(), bytes.size()));
}

// The name of this process's first new file for an output.
std::string new_name(const std::string& output, int number = 0) {
    return output + ".part-" + std::to_string(getpid()) + (number > 0 ? "-" + std::to_string(number) : "");
}

const std::string old_records = "old record one\r\nold record two\r\n";

TEST(Replacement_File, CommitPutsTheNewBytesInPlace) {
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "over an existing output" : "no output yet");
        Scratch_Directory dir;
        if (existing) dir.write("beam.node", old_records);
        record::Replacement_File file;
        ASSERT_TRUE(file.open(dir.file("beam.node")));
        EXPECT_TRUE(file.is_open());
        EXPECT_EQ(file.path(), dir.file("beam.node"));
        EXPECT_TRUE(dir.exists(new_name("beam.node")));
        // Two threads write their halves; bytes past the size are cut.
        std::thread second([&] { write_at(file, 7, "2\r\nxxxx"); });
        write_at(file, 0, "1\r\nN2\r\n");
        second.join();
        file.commit(10);
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(dir.read("beam.node"), "1\r\nN2\r\n2\r\n");
        EXPECT_EQ(names_in(dir), std::set<std::string>{"beam.node"});
    }
}

TEST(Replacement_File, DiscardLeavesTheOutputAsItWas) {
    Scratch_Directory dir;
    dir.write("beam.elem", old_records);
    {
        record::Replacement_File file;
        ASSERT_TRUE(file.open(dir.file("beam.elem")));
        write_at(file, 0, "new");
        file.discard();
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(dir.read("beam.elem"), old_records);
        EXPECT_EQ(names_in(dir), std::set<std::string>{"beam.elem"});
        // A second open; the object goes without a commit.
        ASSERT_TRUE(file.open(dir.file("beam.elem")));
        write_at(file, 0, "new");
    }
    EXPECT_EQ(dir.read("beam.elem"), old_records);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"beam.elem"});
}

TEST(Replacement_File, TakenNewFileNamesAreLeftAlone) {
    // Names that another file holds: a file of another program, a name of
    // this process's own pattern held open by someone, a dangling link.
    Scratch_Directory dir;
    dir.write("beam.node", old_records);
    dir.write("beam.node.part", "someone else's");
    dir.write("beam.node.part1", "someone else's too");
    dir.write(new_name("beam.node"), "held open");
    ASSERT_EQ(symlink("nowhere", dir.file(new_name("beam.node", 1)).c_str()), 0);
    // The file of a run that is still running: it holds the file locked.
    platform::File held;
    ASSERT_TRUE(platform::open_for_reading(dir.file(new_name("beam.node")), held));
    ASSERT_EQ(flock(static_cast<int>(held.handle), LOCK_EX), 0);
    record::Replacement_File file;
    ASSERT_TRUE(file.open(dir.file("beam.node")));
    EXPECT_TRUE(dir.exists(new_name("beam.node", 2)));
    write_at(file, 0, "new");
    file.commit(3);
    platform::close_file(held);
    EXPECT_EQ(dir.read("beam.node"), "new");
    EXPECT_EQ(dir.read("beam.node.part"), "someone else's");
    EXPECT_EQ(dir.read("beam.node.part1"), "someone else's too");
    EXPECT_EQ(dir.read(new_name("beam.node")), "held open");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(new_name("beam.node", 1))));
    EXPECT_FALSE(dir.exists(new_name("beam.node", 2)));
}

TEST(Replacement_File, OutputsThatCannotBeReplacedMakeNothing) {
    Scratch_Directory dir;
    dir.write("target", old_records);
    ASSERT_EQ(symlink("target", dir.file("link").c_str()), 0);
    ASSERT_EQ(link(dir.file("target").c_str(), dir.file("second_name").c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder")));
    const auto before = names_in(dir);
    for (const char* name : {"link", "second_name", "folder", "none/beam.node"}) {
        SCOPED_TRACE(name);
        record::Replacement_File file;
        EXPECT_FALSE(file.open(dir.file(name)));
        EXPECT_FALSE(file.is_open());
        file.commit(0);  // nothing open: nothing done
    }
    EXPECT_EQ(names_in(dir), before);
    EXPECT_EQ(dir.read("target"), old_records);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

TEST(Replacement_File, RunTimeErrorRemovesTheNewFiles) {
    Scratch_Directory dir;
    dir.write("beam.node", old_records);
    auto result = test_support::run_in_child([&] {
        static record::Replacement_File node, elem;
        if (!node.open(dir.file("beam.node")) || !elem.open(dir.file("beam.elem"))) return;
        platform::write_file_at(node.file(), 0, "new", 3);
        std::thread([] { Runtime_Error("Cannot read line 7", "reading a block"); }).join();
    });
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(result.err.ends_with("Run-time error: Cannot read line 7\r\nError termination.\r\n")) << result.err;
    EXPECT_EQ(dir.read("beam.node"), old_records);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"beam.node"});
}

TEST(Replacement_File, FailingCommitReportsAndRemovesTheNewFile) {
    Scratch_Directory dir;
    auto result = test_support::run_in_child([&] {
        static record::Replacement_File file;
        if (!file.open(dir.file("beam.node"))) return;
        // Something else takes the output's name meanwhile.
        std::filesystem::create_directory(dir.file("beam.node"));
        file.commit(0);
    });
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(result.err.ends_with(" (replacing a file)\r\nRun-time error: Cannot write file '" +
                                     dir.file("beam.node") + "': Is a directory\r\nError termination.\r\n"))
        << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("beam.node")));
    EXPECT_EQ(names_in(dir), std::set<std::string>{"beam.node"});
}

}  // namespace

TEST(Replacement_File, EveryNameTakenEndsTheRunInsteadOfWritingInPlace) {
    // When every name of the new file is taken (here by dangling links),
    // the output is not written in place: the run ends with a report, the
    // output as it was.
    Scratch_Directory dir;
    dir.write("beam.node", old_records);
    auto result = test_support::run_in_child([&] {
        // The names of the child's own process.
        for (int number = 0; number <= 99; ++number)
            if (symlink("nowhere", dir.file(new_name("beam.node", number)).c_str()) != 0) _exit(99);
        static record::Replacement_File file;
        file.open(dir.file("beam.node"));
    });
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("Run-time error: Cannot write file '" + dir.file("beam.node") +
                              "': every name for its new file is taken"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(dir.read("beam.node"), old_records);
    EXPECT_EQ(names_in(dir).size(), 101u);
}
