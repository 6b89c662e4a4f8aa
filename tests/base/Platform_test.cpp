// Paths that reach the platform layer: one with a NUL byte names no file,
// whatever the part before the NUL names.
#include "base/Platform.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Child_Process.hpp"

using namespace a2m;
using namespace std::string_literals;

namespace {

using test_support::Scratch_Directory;

TEST(Platform_Paths, NulByteNamesNoFile) {
    Scratch_Directory dir;
    dir.write("beam.inp", "*Node\n");
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder")));
    const std::string paths[] = {
        dir.file("beam.inp") + "\0x.inp"s,
        dir.file("beam.inp") + "\0"s,
        dir.file("folder") + "\0/beam.inp"s,
        dir.file("new.node") + "\0"s,
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.substr(0, path.find('\0')));
        EXPECT_FALSE(platform::path_exists(path));
        EXPECT_FALSE(platform::path_is_directory(path));
        platform::File file;
        auto reading = platform::open_for_reading(path, file);
        EXPECT_FALSE(reading);
        EXPECT_EQ(reading.reason, "No such file or directory");
        EXPECT_FALSE(file.valid());
        for (bool at_end : {false, true}) {
            auto writing = platform::open_for_writing(path, at_end, file);
            EXPECT_FALSE(writing);
            EXPECT_FALSE(file.valid());
            if (file.valid()) platform::close_file(file);
        }
        EXPECT_FALSE(platform::create_directories(path));
    }
    // Nothing was made or changed under the names before the NUL.
    EXPECT_EQ(dir.read("beam.inp"), "*Node\n");
    EXPECT_FALSE(dir.exists("new.node"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

}  // namespace
