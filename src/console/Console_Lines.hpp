// The driver's console lines: list-directed lines of a message text, and of
// a text followed by an integer, on standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "record/Record_Units.hpp"

namespace a2m {

inline void say(std::string_view text) { record::write_list_line(record::unit_stdout, {text}); }

inline void say_count(std::string_view text, std::int64_t value) {
    record::write_list_line(record::unit_stdout, {text, value});
}

}  // namespace a2m
