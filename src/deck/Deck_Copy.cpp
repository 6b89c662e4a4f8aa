/*
 * Gives the reader a path to a deck that can be read again at any offset. make() hands back the
 * deck's own path when it is a plain regular file; otherwise it streams the bytes, inflated if the
 * name ends in ".gz", through a Copy_Writer into a Replacement_File and hands back that file's
 * path. The copy belongs to the Deck_Copy and is discarded by release(), which the destructor and
 * the next make() call, so readers must be done with it by then. The folder for copies is shared
 * by the whole process and has to be set before make() to take effect.
 */
#include "deck/Deck_Copy.hpp"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "deck/Deck_Files.hpp"
#include "record/Replacement_File.hpp"

namespace a2m {

namespace {

constexpr std::size_t chunk_bytes = std::size_t{1} << 20;

// A function's static, so it exists from the first use on. Empty means that a copy goes into the
// folder of its deck.
std::string& copy_folder() {
    static std::string folder;
    return folder;
}

std::string_view file_name_of(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Writes the copy in order and watches the length of its lines (a line
// ends at LF or CR).
class Copy_Writer {
public:
    Copy_Writer(record::Replacement_File& copy, const std::string& source, std::string_view doing,
                std::size_t longest_line)
        : copy_(copy), source_(source), doing_(doing), longest_line_(longest_line) {}

    // Lines are watched before the write, while offset_ is still the file offset of data[0].
    // Afterwards offset_ moves on, so each piece lands right behind the one before.
    void write(const char* data, std::size_t size) {
        if (size == 0) return;
        if (longest_line_ > 0) watch_lines(data, size);
        auto status = platform::write_file_at(copy_.file(), offset_, data, size);
        if (!status) Runtime_Error("Cannot write file '" + copy_.new_path() + "': " + status.reason, doing_);
        offset_ += size;
    }

private:
    void watch_lines(const char* data, std::size_t size) {
        for (std::size_t k = 0; k < size; ++k) {
            if (data[k] == '\n' || data[k] == '\r') {
                // Kept across calls, so a line cut by a chunk's end is still measured whole. With
                // a longest line of 4, a line starting at 10 may fill offsets 10 to 13; a
                // character at 14 gives 14 - 10 >= 4 and is reported.
                line_start_ = offset_ + k + 1;
            } else if (offset_ + k - line_start_ >= longest_line_) {
                report_long_line(source_, line_start_, longest_line_, doing_);
            }
        }
    }

    record::Replacement_File& copy_;
    const std::string& source_;
    std::string_view doing_;
    std::size_t longest_line_;
    std::uint64_t offset_ = 0;
    std::uint64_t line_start_ = 0;
};

void read_failure(const std::string& path, const std::string& reason, std::string_view doing) {
    Runtime_Error("Cannot read file '" + path + "': " + reason, doing);
}

// For input that is not a regular file, such as a pipe: its size is unknown and reads may come up
// short, so only the bytes got are written, until a read gives none. The caller closes the file.
void copy_plain(platform::File file, const std::string& path, std::string_view doing, Copy_Writer& writer) {
    std::vector<char> buffer(chunk_bytes);
    for (;;) {
        std::size_t got = 0;
        auto status = platform::read_file(file, buffer.data(), buffer.size(), got);
        if (!status) read_failure(path, status.reason, doing);
        if (got == 0) return;
        writer.write(buffer.data(), got);
    }
}

// Inflates every gzip member of the file, one after the other, as gzip
// itself does; anything else in the file is damage.
void copy_inflated(platform::File file, const std::string& path, std::string_view doing, Copy_Writer& writer) {
    std::vector<unsigned char> in(chunk_bytes), out(chunk_bytes);
    z_stream stream{};
    // Adding 16 to the window bits makes zlib accept only the gzip format, with its header and
    // checksum.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        Runtime_Error_Allocation(sizeof(z_stream) + (std::size_t{1} << MAX_WBITS), doing);
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    auto damaged = [&](std::string_view what) {
        read_failure(path, "the compressed stream is damaged: " + std::string(what), doing);
    };
    bool started = false;  // some compressed bytes were read
    bool ended = false;    // the last member is complete
    for (;;) {
        std::size_t got = 0;
        auto status = platform::read_file(file, reinterpret_cast<char*>(in.data()), in.size(), got);
        if (!status) read_failure(path, status.reason, doing);
        // The file may end only right after a complete member; an end inside one means that data
        // is lost.
        if (got == 0) {
            if (!started) damaged("the file is empty");
            if (!ended) damaged("it ends early");
            return;
        }
        started = true;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(got);
        while (stream.avail_in > 0) {
            // The reset waits until more bytes are there, so that a file ending after a member
            // stays complete. It leaves next_in and avail_in alone, so the next member is read on
            // from the same buffer.
            if (ended) {
                // Another member follows.
                if (inflateReset(&stream) != Z_OK) damaged("cannot start the next member");
                ended = false;
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            int result = inflate(&stream, Z_NO_FLUSH);
            // Written before the result is looked at, since the call that ends a member can also
            // deliver its last bytes.
            writer.write(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
            if (result == Z_STREAM_END) {
                ended = true;
                continue;
            }
            if (result == Z_MEM_ERROR) Runtime_Error_Allocation(chunk_bytes, doing);
            if (result == Z_BUF_ERROR) break;
            if (result != Z_OK) damaged(stream.msg ? stream.msg : "zlib error " + std::to_string(result));
        }
        // Output that did not fit in the last round.
        while (!ended && stream.avail_out == 0) {
            // With the input used up, a full output buffer may mean that inflate still holds
            // bytes, which the next read must not overtake. If the output had just fitted, this
            // call gives Z_BUF_ERROR and no bytes, which is no damage.
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            int result = inflate(&stream, Z_NO_FLUSH);
            writer.write(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
            if (result == Z_STREAM_END) ended = true;
            else if (result == Z_MEM_ERROR) Runtime_Error_Allocation(chunk_bytes, doing);
            else if (result != Z_OK && result != Z_BUF_ERROR)
                damaged(stream.msg ? stream.msg : "zlib error " + std::to_string(result));
            if (result == Z_BUF_ERROR) break;
        }
    }
}

}  // namespace

void set_deck_copy_folder(std::string_view folder) { copy_folder().assign(folder); }

// The case counts, and a name of just ".gz" is not taken as compressed, as nothing would be left
// of it.
bool is_compressed_name(std::string_view path) { return path.size() > 3 && path.substr(path.size() - 3) == ".gz"; }

Deck_Copy::Deck_Copy() = default;
Deck_Copy::~Deck_Copy() { release(); }

bool Deck_Copy::copied() const { return copy_ != nullptr && copy_->is_open(); }

void Deck_Copy::release() {
    if (copy_) copy_->discard();
    copy_.reset();
    read_path_.clear();
}

const std::string& Deck_Copy::make(const std::string& path, std::string_view doing, std::size_t longest_line) {
    release();
    platform::File file;
    auto status = platform::open_for_reading(path, file);
    if (!status) Runtime_Error("Cannot open file '" + path + "': " + status.reason, doing);
    const bool compressed = is_compressed_name(path);
    // Such a deck is read in place, so longest_line is not checked here.
    if (!compressed && platform::is_regular_file(file)) {
        platform::close_file(file);
        read_path_ = path;
        return read_path_;
    }
    std::string_view name = file_name_of(path);
    if (compressed) name.remove_suffix(3);
    // With the folder "tmp", "runs/a.inp.gz" gives "tmp/a.inp.copy".
    std::string target = copy_folder().empty() ? std::string(folder_of(path)) : copy_folder() + "/";
    target.append(name).append(".copy");
    copy_ = std::make_unique<record::Replacement_File>();
    if (!copy_->open(target)) {
        // Taken before the file is closed, as closing may replace the system's last error.
        const std::string reason = platform::last_error_reason();
        platform::close_file(file);
        Runtime_Error("Cannot make a copy of '" + path + "' to read it from, beside '" + target + "': " + reason, doing);
    }
    Copy_Writer writer(*copy_, path, doing, longest_line);
    if (compressed) copy_inflated(file, path, doing, writer);
    else copy_plain(file, path, doing, writer);
    platform::close_file(file);
    read_path_ = copy_->new_path();
    return read_path_;
}

}  // namespace a2m
