// The place in the source that a report names: the file and line of the
// statement that raised it, taken as a defaulted parameter.
#pragma once

#include <cstdint>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace a2m {

#if defined(__cpp_lib_source_location)
using Source_Place = std::source_location;
#else
// The standard library has no std::source_location where the compiler lacks
// the builtin it needs (clang 14 with libstdc++ 12): the same interface from
// the builtins that compiler has.
class Source_Place {
public:
    static constexpr Source_Place current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE()) noexcept {
        Source_Place place;
        place.file_ = file;
        place.line_ = line;
        return place;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }

private:
    const char* file_ = "";
    std::uint_least32_t line_ = 0;
};
#endif

}  // namespace a2m
