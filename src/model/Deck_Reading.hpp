// Reading a deck as Abaqus does: its keyword lines (in any letter case,
// continued on the next line after a trailing comma) with the data lines
// that follow each, the lines of "*Include, input=FILE" files standing in
// place of the include line (nested, relative to the including file).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Deck_Files.hpp"
#include "model/Keyword_Line.hpp"

namespace a2m {

// A run of whole lines of one file ("\n" ends every line but maybe the last).
struct Data_Range {
    const char* begin = nullptr;
    const char* end = nullptr;
};

// A keyword line and its data: the lines up to the next keyword line, which
// can stand in several files when include files hold data lines. Blank lines
// and comment lines may stand among them; readers skip them.
struct Keyword_Block {
    Keyword_Line line;
    std::vector<Data_Range> data;
    const Deck_File* file = nullptr;  // where the keyword line stands
};

class Deck_Text {
public:
    // Reads the deck and every file it includes. A file that cannot be opened,
    // or that includes itself directly or through others, ends the run with a
    // report naming it (status 2).
    void load(const std::string& path);
    // The same for a deck given as bytes; its includes are read from files
    // relative to `path`.
    void load_bytes(std::string_view bytes, const std::string& path);

    const std::vector<Keyword_Block>& blocks() const { return blocks_; }
    // Gives back the memory of the text.
    void release();

private:
    void walk(const Deck_File& file, std::vector<std::string>& open_files);
    void add_data(const char* begin, const char* end);

    std::vector<std::unique_ptr<Deck_File>> files_;
    std::vector<Keyword_Block> blocks_;
};

}  // namespace a2m
