// Decks that cannot be read by position: a compressed file (a name ending in
// ".gz") or one that can be read only once (standard input, a pipe, a named
// pipe). Such a file is read once, and inflated when compressed, into a new
// file beside the outputs, which the readers then read as often and in as
// many pieces as they need. The copy is a new file of the run: it goes when
// its holder does, and with the other new files when the run ends early.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace a2m {

namespace record {
class Replacement_File;
}

// The folder where copies are made: the folder of the outputs. Until it is
// set, the folder of the file copied.
void set_deck_copy_folder(std::string_view folder);

// True when the name ends in ".gz".
bool is_compressed_name(std::string_view path);

class Deck_Copy {
public:
    Deck_Copy();
    ~Deck_Copy();
    Deck_Copy(const Deck_Copy&) = delete;
    Deck_Copy& operator=(const Deck_Copy&) = delete;

    // The path to read the file `path` from: the path itself when it is an
    // uncompressed regular file, otherwise the copy, made now. With
    // `longest_line`, a line longer than that (in the file as it is read)
    // ends the copy with a report. A file that cannot be opened or read, a
    // damaged compressed stream or a copy that cannot be made or written
    // ends the run with a report naming the file (status 2), `doing` saying
    // what was being read.
    const std::string& make(const std::string& path, std::string_view doing, std::size_t longest_line = 0);
    const std::string& read_path() const { return read_path_; }
    bool copied() const;
    // Removes the copy.
    void release();

private:
    std::unique_ptr<record::Replacement_File> copy_;
    std::string read_path_;
};

}  // namespace a2m
