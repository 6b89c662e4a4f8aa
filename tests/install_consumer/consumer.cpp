// Uses a routine of the text family and the record layer of the installed
// library; the exit status tells whether both gave what they document.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "record/Record_Fields.hpp"
#include "text/Tool_chrpak_s_to_i4.hpp"

int main() {
    std::int32_t value = 0, error_flag = 0, used_length = 0;
    Tool_chrpak_s_to_i4("  -42 ", value, error_flag, used_length);
    const std::string line = a2m::record::list_directed({std::string_view("n ="), value});
    // One leading blank, the text, then the integer after a blank in 11 characters.
    const std::string expected = " n =         -42";
    if (value != -42 || error_flag != 0 || line != expected) {
        std::printf("value %d, error flag %d, line \"%s\" instead of \"%s\"\n", static_cast<int>(value),
                    static_cast<int>(error_flag), line.c_str(), expected.c_str());
        return 1;
    }
    return 0;
}
