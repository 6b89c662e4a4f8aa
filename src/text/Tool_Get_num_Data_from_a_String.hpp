// Item count of a comma-separated record: the number of commas in the first
// `scan_length` characters, plus one. Nothing but commas is looked at, so
// empty items and trailing blanks count like any other item.
#pragma once

#include <cstdint>
#include <string_view>

// `num_data` receives the count (at least 1; 1 when `scan_length` is 0 or
// negative). A `scan_length` beyond the text scans the whole text and no
// further. `ok_flag` is always 1: counting cannot fail.
void Tool_Get_num_Data_from_a_String(std::string_view text, std::int32_t scan_length, std::int32_t& num_data,
                                     std::int32_t& ok_flag);
