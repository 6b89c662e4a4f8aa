// The letter case of block headers. Headers are matched in exact case
// (*Node, *Element, *Elset) unless the run asks for any case
// (--ignore-case); when a block is missing only because the deck spells its
// header in another case, a note tells the user so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/Run_Context.hpp"
#include "deck/Deck_Store.hpp"

namespace a2m {

// The first deck line at or after `from` that begins with `keyword`, in
// exact case or, when the deck matches headers in any case, in any letter
// case; null when none.
const char* find_header_line(const Deck_Store& deck, std::string_view keyword, const char* from = nullptr);

// The number, in the deck's file, of the line that find_header_line finds
// first for `keyword`; 0 when there is none or the file cannot be read
// again (then `failure` says why).
std::int64_t header_file_line(const Deck_Store& deck, std::string_view keyword, std::string& failure);

// True when `line` begins with `keyword` as the deck matches headers.
bool is_header(const Deck_Store& deck, std::string_view line, std::string_view keyword);

// True when a header's character matches the keyword's as the deck matches
// headers (in exact case, or in any case).
bool same_header_letter(const Deck_Store& deck, char deck_char, char keyword_char);

// When the deck has no line beginning with `keyword` in exact case but has
// one in another case (and the run matches in exact case), the note
// "the deck has *NODE at line 12; keywords are matched in exact case: run
// with --ignore-case." with the header as the deck spells it (up to its
// first comma) and its line number in the deck's file.
void note_header_case(const Run_Context& run, const Deck_Store& deck, std::string_view keyword);

// A stage that found no block: its error line, the note above, the
// reporter's pause; the run ends with the status of a deck with problems.
void report_missing_block(const Run_Context& run, std::string_view error_line, const Deck_Store& deck,
                          std::string_view keyword);

}  // namespace a2m
