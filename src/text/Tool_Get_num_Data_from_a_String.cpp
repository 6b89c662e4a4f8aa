/*
 * Clamps the requested length to the text, then derives the item count from the commas in that
 * prefix.
 */
#include "text/Tool_Get_num_Data_from_a_String.hpp"

#include <algorithm>

#include "base/Byte_Scan.hpp"

void Tool_Get_num_Data_from_a_String(std::string_view text, std::int32_t scan_length, std::int32_t& num_data,
                                     std::int32_t& ok_flag) {
    std::size_t scanned = 0;
    // Testing the sign first keeps a negative length from casting to a huge one.
    if (scan_length > 0) scanned = std::min(text.size(), static_cast<std::size_t>(scan_length));
    const auto commas = a2m::bytes::count_byte(text.data(), text.data() + scanned, ',');
    num_data = static_cast<std::int32_t>(commas) + 1;
    ok_flag = 1;
}
