// Reading a deck as Abaqus does: its keyword lines (in any letter case,
// continued on the next line after a trailing comma) with the data lines
// that follow each, the lines of "*Include, input=FILE" files standing in
// place of the include line (nested, relative to the including file), and
// the data lines of *Node, *Element, *Nset and *Elset read from the file
// their "input=FILE" names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "deck/Deck_Files.hpp"
#include "deck/Keyword_Line.hpp"

namespace a2m {

// A run of whole lines of one file, as the bytes [begin, end) of the file,
// and how many of them are data lines (not blank).
struct Data_Range {
    const Deck_File* file = nullptr;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::int64_t lines = 0;
};

// A keyword line and its data: the lines up to the next keyword line, which
// can stand in several files when include files hold data lines. Blank lines
// and comment lines may stand among them; readers skip them.
struct Keyword_Block {
    Keyword_Line line;
    std::vector<Data_Range> data;
    const Deck_File* file = nullptr;  // where the keyword line stands
    std::uint64_t at = 0;             // the byte of the file where it starts
    std::int64_t lines = 0;           // data lines in all its ranges

    // "line 412 of beam.inp": where the keyword line stands, for messages.
    std::string place() const;
};

class Deck_Text {
public:
    // Reads the deck and every file it includes, in windows, and keeps their
    // keyword lines and where the data lines of each stand; the data lines
    // are read again from their files when they are needed. A file that
    // cannot be opened, or that includes itself directly or through others,
    // ends the run with a report naming it (status 2).
    void load(const std::string& path);

    const std::vector<Keyword_Block>& blocks() const { return blocks_; }
    // The paths of the files read: the deck first, then each included file
    // as often as it was opened.
    std::vector<std::string> file_paths() const {
        std::vector<std::string> paths;
        for (const auto& file : files_) paths.push_back(file->path());
        return paths;
    }
    // Gives back the memory of the blocks.
    void release();

private:
    void walk(Deck_File& file, const std::string& path, std::string_view doing, std::vector<std::string>& open_files);
    // The lines of the file that "input=FILE" names on the last block's
    // keyword line, as that block's data (the path as for *Include).
    void read_data_file(const Deck_File& including, const std::vector<std::string>& open_files);
    void add_data(const Deck_File& file, std::uint64_t begin, std::uint64_t end, std::int64_t lines);

    std::vector<std::unique_ptr<Deck_File>> files_;
    std::vector<Keyword_Block> blocks_;
    std::size_t include_openings_ = 0;
};

}  // namespace a2m
