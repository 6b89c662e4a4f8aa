// A buffered output file of records. Records are composed in a large buffer
// and written in big blocks, never one system call per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Platform.hpp"

namespace a2m::record {

class Record_File {
public:
    enum class Start { cut_after_first_write, replace, append };

    Record_File() = default;
    Record_File(const Record_File&) = delete;
    Record_File& operator=(const Record_File&) = delete;
    ~Record_File();

    // Opens the file for writing, created when missing; with `cut_after_first_write`
    // writing starts at its beginning and the first block written cuts the
    // file after itself, so a file that receives nothing keeps its content.
    // `replace` is the same, but a file that receives nothing is left empty
    // when it is closed. Only regular files are cut; anything else (a
    // device, a named pipe) is written in order from where it stands.
    // Failure is the run-time error "Cannot open file '<path>': <reason>".
    void open(std::string_view path, Start start);

    // Uses an already open stream (standard output, standard error).
    void attach(platform::Stream stream, std::string_view name);
    // Writes from the start of an empty regular file that the caller has
    // opened and keeps (a replacement file); `name` is how failure reports
    // name it. `release` then writes the buffer out and lets go of the file.
    void adopt(platform::File file, std::string_view name);
    void release();
    // The bytes written out so far.
    std::uint64_t written() const { return written_; }

    bool is_open() const { return file_.valid(); }
    // How failure reports name it: "file '<path>'", or the stream's name
    // ("standard output").
    std::string described() const;
    const std::string& name() const { return name_; }

    // Appends the bytes and CR LF.
    void write_record(std::string_view bytes);

    // Room for `size` bytes at the end of the buffer; `commit` then adds the
    // bytes actually written there. For composing records in place.
    char* reserve(std::size_t size);
    void commit(std::size_t size) { used_ += size; }

    // Writes `count` records of `record_size` bytes each after what the file
    // holds, composed by compose(first, last, out) for the records first to
    // last - 1 into `out`, by several threads at once. The file ends up as
    // if the records had been written one by one: on a failure it holds the
    // records before the failing block, and the run ends with a report.
    using Compose = std::function<void(std::size_t first, std::size_t last, char* out)>;
    void write_fixed_records(std::size_t count, std::size_t record_size, const Compose& compose);

    // Writes the buffer out; a failure ends the run with a report.
    void flush();
    // Writes the buffer out and returns false with the reason on failure.
    bool try_flush(std::string& reason);
    // Flushes and closes (detaches a stream, releases an adopted file).
    void close();

    static constexpr std::size_t block_size = std::size_t{4} << 20;

private:
    platform::File file_;
    std::string name_;
    bool is_stream_ = false;
    bool adopted_ = false;
    bool cut_pending_ = false;
    bool empty_when_unwritten_ = false;
    bool positioned_ = false;  // written at offsets (files opened at their start)
    std::uint64_t written_ = 0;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace a2m::record
