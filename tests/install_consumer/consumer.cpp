// Uses a routine of the text family, the record layer and the entry that
// runs a conversion, through the installed public headers alone; the exit
// status tells whether they gave what they document.
#include <abaqus2morvex/cli/Converter_Run.hpp>
#include <abaqus2morvex/record/Record_Fields.hpp>
#include <abaqus2morvex/text/Tool_chrpak_s_to_i4.hpp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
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
    // consumer DECK OUT_DIR: one conversion, as the program runs it.
    if (argc != 3) return 1;
    std::string program = "Abaqus2Morvex", batch = "--batch", quiet = "--quiet", dir = "-o";
    char* arguments[] = {program.data(), batch.data(), quiet.data(), dir.data(), argv[2], argv[1], nullptr};
    const int status = a2m::run_converter(6, arguments);
    std::ifstream node_file(std::string(argv[2]) + "/plate_quad4.node", std::ios::binary);
    const std::string nodes((std::istreambuf_iterator<char>(node_file)), std::istreambuf_iterator<char>());
    // The first node record of the plane example: x = 0, y = 0.
    const std::string first = "  0.000000000000E+00  0.000000000000E+00\r\n";
    if (status != 0 || nodes.compare(0, first.size(), first) != 0) {
        std::printf("conversion status %d, node file starts \"%s\"\n", status, nodes.substr(0, first.size()).c_str());
        return 1;
    }
    return 0;
}
