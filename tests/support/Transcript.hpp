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

// The error line of a node or element line with an illegal item count.
extern const std::string illegal_line;
// The node stage: its first two lines, and from the dimension line on.
std::string node_stage_head();
std::string node_stage_tail(int dim, int count);
// The whole node stage, with a report for each of `illegal` lines.
std::string node_stage(int dim, int count, int illegal = 0);
// The whole element stage, with a report for each of `illegal` lines.
std::string element_stage(int dim, int count, int num_node, int illegal = 0);

// The text with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to);

// Number fields of the files, composed here independently of the program's
// formatter: the 20-character exponent field (12 digits behind "0.") and an
// integer right-justified in `width` characters (asterisks when too wide).
std::string exponent_field_reference(double value);
std::string integer_field_reference(std::int32_t value, int width);

// Node and element records as the files hold them.
std::string node_record(const std::vector<double>& coordinates);
std::string element_record(const std::vector<std::int32_t>& nodes, std::int32_t material);

}  // namespace test_support
