// In-place editing of fixed-length, blank-padded texts; the text's length
// never changes.
#pragma once

#include <string>
#include <string_view>

// Removes every blank and TAB within the trimmed length and closes up the
// rest; the freed positions up to the old trimmed length become blanks.
void Tool_chrpak_s_blank_delete(std::string& text);

// Replaces the first occurrence of `sub1` (found without regard to case, up
// to its trimmed length) by all of `sub2`, trailing blanks included. The
// part removed is as long as `sub1`'s declared length. Nothing is written
// past the end of `text`: characters pushed beyond it are lost, and the
// positions freed at the end by a shorter replacement become blanks.
// An empty `text` or `sub1` is a serious error: a three-line report goes to
// standard output and `text` stays unchanged.
void Tool_chrpak_s_replace_i(std::string& text, std::string_view sub1, std::string_view sub2);
