#include "base/Platform.hpp"

#include <cerrno>
#include <cstring>

#include "base/Platform_Detail.hpp"

namespace a2m::platform {

namespace detail {

std::vector<std::string>& arguments() {
    static std::vector<std::string> list;
    return list;
}

std::string reason_of(int error_number) { return std::strerror(error_number); }

Status failure(int error_number) { return Status{false, reason_of(error_number)}; }

}  // namespace detail

std::string argument(int n) {
    auto& arguments = detail::arguments();
    if (n < 0 || static_cast<std::size_t>(n) >= arguments.size()) return {};
    return arguments[static_cast<std::size_t>(n)];
}

Status write_stream(Stream stream, const char* data, std::size_t size) {
    File file{static_cast<int>(stream)};
    return write_file(file, data, size);
}

Status read_stream(char* data, std::size_t size, std::size_t& got) {
    return read_file(File{0}, data, size, got);
}

std::string last_error_reason() { return detail::reason_of(errno); }

}  // namespace a2m::platform
