// The process entry of the converter.
#include <cstdlib>
#include <new>
#include <string>

#include "base/Platform.hpp"
#include "base/Progress_Line.hpp"
#include "base/Runtime_Error.hpp"
#include "base/Whole_File.hpp"
#include "cli/Converter_Run.hpp"
#include "deck/Block_Reading.hpp"
#include "whole_model/Whole_Model_Conversion.hpp"

// Working memory of the program comes from here: when it cannot be had, the
// run ends with the allocation report (status 1) instead of an exception
// that nothing catches.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    a2m::Runtime_Error_Allocation(size, "allocating working memory");
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

int main(int argc, char** argv) {
#if defined(A2M_TEST_ENTRY)
    // The test entry: the deck read in windows of A2M_WINDOW_BYTES bytes.
    if (std::string text; a2m::platform::environment_value("A2M_WINDOW_BYTES", text)) {
        char* stop = nullptr;
        const unsigned long long bytes = std::strtoull(text.c_str(), &stop, 10);
        if (stop != text.c_str() && *stop == '\0') a2m::set_read_window_bytes(static_cast<std::size_t>(bytes));
    }
    // And the progress line shown after A2M_PROGRESS_DELAY seconds.
    if (std::string text; a2m::platform::environment_value("A2M_PROGRESS_DELAY", text)) {
        char* stop = nullptr;
        const double seconds = std::strtod(text.c_str(), &stop);
        if (stop != text.c_str() && *stop == '\0') a2m::progress::set_delay(seconds);
    }
    // And every line by the general list reading with A2M_GENERAL_LINES=1.
    if (std::string text; a2m::platform::environment_value("A2M_GENERAL_LINES", text) && text == "1")
        a2m::general_line_reading_forced() = true;
    // And the whole model's mesh read once (A2M_WHOLE_MODEL_READING=once)
    // or twice (=twice) whatever the deck's size.
    if (std::string text; a2m::platform::environment_value("A2M_WHOLE_MODEL_READING", text)) {
        if (text == "once") a2m::whole_model_reading() = a2m::Whole_Model_Reading::once;
        if (text == "twice") a2m::whole_model_reading() = a2m::Whole_Model_Reading::twice;
    }
#endif
    return a2m::run_converter(argc, argv);
}
