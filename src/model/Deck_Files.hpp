// The files of a deck held in memory whole, and the path rules of included
// files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace a2m {

// One file's bytes. Every CR is turned into LF on reading, so that CR LF,
// CR and LF line ends all read as LF ends (a CR LF end leaves an empty line
// behind, which readers skip like every blank line).
class Deck_File {
public:
    // Reads the whole file, large files in parallel parts. A file that
    // cannot be opened ends the run with "Cannot open file '<path>': <reason>"
    // (status 2), `doing` saying what was being read.
    void load(const std::string& path, std::string_view doing);
    // Holds the given bytes as the file at `path` (for tests and tools).
    void load_bytes(std::string_view bytes, std::string path);

    const std::string& path() const { return path_; }
    const char* begin() const { return data_.get(); }
    const char* end() const { return data_.get() + size_; }
    std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(char* p) const;
    };
    std::string path_;
    std::unique_ptr<char[], Free> data_;
    std::size_t size_ = 0;
};

// The folder part of a path with its last separator ("/" or "\"), or "" when
// it has none.
std::string_view folder_of(std::string_view path);

// The path of an included file: absolute names as given, relative ones in
// the folder of the including file.
std::string included_path(std::string_view including_file, std::string_view name);

// A path with "." parts and "dir/.." pairs taken out and separators made
// "/", so that two spellings of one file compare equal.
std::string normal_path(std::string_view path);

}  // namespace a2m
