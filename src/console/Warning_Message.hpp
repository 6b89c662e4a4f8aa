// The reporter through which every problem is announced to the user.
#pragma once

#include <string_view>

// Kind "S" (an error), "E" (an error about a keyword) or "W" (a warning about
// a keyword), judged by the first character; S and E wait for Enter. Every
// kind ends by logging "ERROR OCCUR!".
void Warning_Message(std::string_view kind, std::string_view keyword);
