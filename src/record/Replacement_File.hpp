// A new file beside an output file that takes the output's place only when
// it is complete: a run that ends early leaves the output as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Platform.hpp"

namespace a2m::record {

class Replacement_File {
public:
    Replacement_File() = default;
    Replacement_File(const Replacement_File&) = delete;
    Replacement_File& operator=(const Replacement_File&) = delete;
    ~Replacement_File() { discard(); }

    // Makes the new file: `path` + ".part" (or ".part1", ".part2", ... up to
    // ".part99" when such a file exists already). False, with nothing made,
    // when the path cannot be replaced so (platform::replaceable_file) or no
    // new file can be made: the caller then writes the path itself.
    bool open(std::string_view path);
    bool is_open() const { return file_.valid(); }
    // For platform::write_file_at, from several threads at once.
    platform::File file() const { return file_; }
    // The output's path, and the new file's while it is open.
    const std::string& path() const { return path_; }
    const std::string& new_path() const { return new_path_; }

    // Cuts the new file at `size` bytes, closes it and renames it over the
    // output. A failure removes the new file and ends the run with the
    // run-time error "Cannot write file '<path>': <reason>".
    void commit(std::uint64_t size);
    // Closes and removes the new file (nothing when none is open).
    void discard();

private:
    friend struct Replacement_Registry;
    std::string path_;
    std::string new_path_;
    platform::File file_;
};

}  // namespace a2m::record
