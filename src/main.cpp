// The process entry of the converter.
#include <cstdlib>
#include <new>

#include "base/Runtime_Error.hpp"
#include "cli/Converter_Run.hpp"

// Working memory of the program comes from here: when it cannot be had, the
// run ends with the allocation report (status 1) instead of an exception
// that nothing catches.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    a2m::Runtime_Error_Allocation(size, "allocating working memory");
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

int main(int argc, char** argv) { return a2m::run_converter(argc, argv); }
