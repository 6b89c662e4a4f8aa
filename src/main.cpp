// The process entry of the converter.
#include "Platform.hpp"
#include "Record_Units.hpp"
#include "Runtime_Error.hpp"
#include "Tool_Abaqus2Morvex.hpp"

int main(int argc, char** argv) {
    platform::start(argc, argv);
    Tool_Abaqus2Morvex();
    std::string reason;
    if (!record::flush_all_units(reason)) Runtime_Error("Cannot write standard output: " + reason, "ending the run");
    return 0;
}
