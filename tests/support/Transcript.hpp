// Expected console output of the converter, piece by piece, for comparing a
// run's standard output byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The 17 banner lines.
std::string banner();
// A list-directed line of one text item.
std::string line(std::string_view text);
// A list-directed line of a text and an integer item.
std::string count_line(std::string_view text, std::int32_t value);
// One report of kind S in the logger's default state (frame, message,
// frame, red prompt, two log lines).
std::string report_s();
// The four closing lines.
std::string closing();
// Everything from the banner to the line naming the output files, for a run
// given its deck with -i.
std::string opening(std::string_view base_name);

// Node and element records as the files hold them.
std::string node_record(const std::vector<double>& coordinates);
std::string element_record(const std::vector<std::int32_t>& nodes, std::int32_t material);

}  // namespace test_support
