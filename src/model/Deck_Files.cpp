/*
 * Loads a deck file into one block of memory with its line ends made uniform, and works out the
 * paths of included files. Both ways of loading end in the same pass over the bytes, so readers
 * need to know only LF. The path functions work on the text alone and never ask the file system:
 * folder_of serves included_path, while normal_path gives a form for comparison.
 */
#include "model/Deck_Files.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "base/Whole_File.hpp"

namespace a2m {

namespace {

constexpr std::size_t parallel_threshold = std::size_t{4} << 20;

char* allocate(std::size_t bytes) {
    // At least one byte is asked for, because malloc(0) may return null, which would look like a
    // failure on an empty file.
    char* block = static_cast<char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (block == nullptr) Runtime_Error_Allocation(bytes, "allocating the deck's text");
    return block;
}

void carriage_returns_to_line_feeds(char* data, std::size_t size) {
    unsigned parts = size < parallel_threshold ? 1u : parallel::worker_count();
    // Each part searches and changes only its own bytes, and a replacement keeps the length, so
    // the parts need no locking.
    parallel::run(parts, [&](unsigned part) {
        char* p = data + parallel::share_begin(size, part, parts);
        char* stop = data + parallel::share_begin(size, part + 1, parts);
        while (p < stop) {
            p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
            if (p == nullptr) break;
            *p++ = '\n';
        }
    });
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// The block is given to std::free, so data_ must hold only memory from the malloc family.
void Deck_File::Free::operator()(char* p) const { std::free(p); }

void Deck_File::load(const std::string& path, std::string_view doing) {
    path_ = path;
    platform::File file;
    auto status = platform::open_for_reading(path, file);
    if (!status) Runtime_Error("Cannot open file '" + path + "': " + status.reason, doing);
    Whole_File whole = Read_Whole_File(file, "allocating the deck's text");
    data_.reset(whole.data);
    size_ = whole.size;
    platform::close_file(file);
    carriage_returns_to_line_feeds(data_.get(), size_);
}

void Deck_File::load_bytes(std::string_view bytes, std::string path) {
    path_ = std::move(path);
    // The bytes are copied, so the caller's buffer need not outlive the call.
    data_.reset(allocate(bytes.size()));
    std::memcpy(data_.get(), bytes.data(), bytes.size());
    size_ = bytes.size();
    carriage_returns_to_line_feeds(data_.get(), size_);
}

std::string_view folder_of(std::string_view path) {
    std::size_t last = path.find_last_of("/\\");
    // The result is a view into `path` and lasts only as long as its characters.
    return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

std::string included_path(std::string_view including_file, std::string_view name) {
    // A leading separator or a drive letter with a colon makes a name absolute. "mesh.inp"
    // included from "decks/a.inp" gives "decks/mesh.inp".
    bool absolute = (!name.empty() && is_separator(name[0])) ||
                    (name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')));
    if (absolute) return std::string(name);
    return std::string(folder_of(including_file)).append(name);
}

std::string normal_path(std::string_view path) {
    std::vector<std::string_view> parts;
    bool rooted = !path.empty() && is_separator(path[0]);
    std::size_t at = 0;
    int ups = 0;  // leading ".." parts of a relative path
    while (at <= path.size()) {
        std::size_t next = at;
        while (next < path.size() && !is_separator(path[next])) ++next;
        std::string_view part = path.substr(at, next - at);
        if (part == "..") {
            // A ".." takes back the part before it; with none left it is counted in a relative
            // path and dropped at the root. "../x/../../d" gives two ups and "d", so "../../d".
            if (!parts.empty()) parts.pop_back();
            else if (!rooted) ++ups;
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    std::string result = rooted ? "/" : "";
    for (int k = 0; k < ups; ++k) result += "../";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) result += '/';
        result += parts[k];
    }
    return result;
}

}  // namespace a2m
