/*
 * The parts of the platform layer that need no system-specific call of their own: they are built
 * on the C library and on primitives such as read_file, move_back and make_one_directory. Failures
 * travel back as a Status holding the system's reason text. The command line sits in one shared
 * list, which the argument functions only read.
 */
#include "base/Platform.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/Platform_Detail.hpp"

namespace a2m::platform {

namespace detail {

// The list is a local static, made on first use, so it does not depend on the order in which
// static objects of other sources are set up.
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

int argument_count() { return static_cast<int>(detail::arguments().size()); }

Status write_stream(Stream stream, const char* data, std::size_t size) {
    // The enumerator's value is itself the descriptor, so the values of Stream must stay 0, 1 and
    // 2.
    File file{static_cast<int>(stream)};
    return write_file(file, data, size);
}

Status read_stream(char* data, std::size_t size, std::size_t& got) { return read_file(File{0}, data, size, got); }

Status read_stream_line(char* data, std::size_t size, std::size_t& got) {
    got = 0;
    const File input{0};
    if (size == 0) return {};
    if (is_regular_file(input)) {
        Status status = read_file(input, data, size, got);
        if (!status || got == 0) return status;
        const char* line_feed = static_cast<const char*>(std::memchr(data, '\n', got));
        // No line feed in a full buffer means the line goes on; the next call continues it.
        if (line_feed == nullptr) return {};
        const std::size_t used = static_cast<std::size_t>(line_feed - data) + 1;
        if (used < got) {
            // Gives back what was read beyond the line: with 100 bytes read and the line feed at
            // index 9, used is 10 and the position moves back 90.
            status = move_back(input, got - used);
            if (!status) return status;
        }
        got = used;
        return {};
    }
    // A pipe or a terminal cannot be positioned back: one byte at a time.
    while (got < size) {
        std::size_t one = 0;
        Status status = read_file(input, data + got, 1, one);
        if (!status) return status;
        // End of input: a last line without a line feed is still returned, and got stays 0 if
        // nothing came before.
        if (one == 0) break;
        if (data[got++] == '\n') break;
    }
    return {};
}

std::string current_directory() {
    std::string directory;
    return current_directory(directory) ? directory : std::string();
}

Status create_directories(std::string_view path) {
    using detail::failure;
    using detail::is_separator;
    if (path.empty()) return failure(ENOENT);
    if (path.find('\0') != std::string_view::npos) return failure(EINVAL);
    if (path_is_directory(path)) return {};
    // Each prefix that ends before a separator, then the whole path.
    for (std::size_t at = detail::first_component(path); at <= path.size(); ++at) {
        // For "a/b//c" the prefixes tried are "a", "a/b" and "a/b//c". Parents come first because
        // each directory is made inside the one before it; those already made stay when a later
        // one fails.
        if (at < path.size() && !is_separator(path[at])) continue;
        if (at > 0 && is_separator(path[at - 1])) continue;  // "a//b": one separator
        std::string prefix(path.substr(0, at));
        if (prefix.empty() || path_is_directory(prefix)) continue;
        Status status = detail::make_one_directory(prefix);
        if (!status) return status;
    }
    return {};
}

// Works on the text alone: symbolic links are not resolved and the path need not exist.
std::string normal_path(std::string_view path) {
    std::string given(path);
    std::size_t root = detail::first_component(given);
    if (root == 0) {
        given = current_directory() + "/" + given;
        root = detail::first_component(given);
    }
    std::string result = given.substr(0, root);
#if defined(_WIN32)
    for (char& c : result)
        if (c == '\\') c = '/';
#endif
    std::vector<std::string> parts;
    std::size_t at = root;
    while (at < given.size()) {
        std::size_t stop = at;
        while (stop < given.size() && !detail::is_separator(given[stop])) ++stop;
        std::string part = given.substr(at, stop - at);
        if (part == "..") {
            // At the root there is nothing to remove, so a surplus ".." is dropped. After the
            // root, "a/./b/../c" leaves the parts "a" and "c".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        at = stop + 1;
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) result += '/';
        result += parts[k];
    }
#if defined(_WIN32)
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    return result;
}

// errno holds only the latest failure, so call this before anything else that may set it.
std::string last_error_reason() { return detail::reason_of(errno); }

bool environment_value(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    // A variable set to an empty text still counts as set; value is left untouched when the name
    // is absent.
    if (text == nullptr) return false;
    value = text;
    return true;
}

}  // namespace a2m::platform
