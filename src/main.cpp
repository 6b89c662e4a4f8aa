// The process entry of the converter.
#include <cstdlib>
#include <new>

#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "console/Console_Mode.hpp"
#include "cli/Command_Line.hpp"
#include "cli/Deck_Sequence.hpp"
#include "cli/Process_Run.hpp"
#include "record/Record_Units.hpp"

using namespace a2m;

// Working memory of the program comes from here: when it cannot be had, the
// run ends with the allocation report (status 1) instead of an exception
// that nothing catches.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    Runtime_Error_Allocation(size, "allocating working memory");
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

int main(int argc, char** argv) {
    platform::start(argc, argv);
    int status = a2m::apply_command_line();
    if (status < 0) {
        a2m::set_console_unattended(a2m::run_options().batch);
        status = a2m::Convert_Decks();
    }
    std::string reason;
    if (!record::flush_all_units(reason)) Runtime_Error("Cannot write standard output: " + reason, "ending the run");
    return status;
}
