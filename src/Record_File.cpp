#include "Record_File.hpp"

#include <cstring>
#include <string>

#include "Runtime_Error.hpp"

namespace record {

Record_File::~Record_File() {
    // A file still open here was abandoned by a run that is ending anyway;
    // its buffer is not written, as a failed run leaves what was written.
    if (file_.valid() && !is_stream_) platform::close_file(file_);
}

void Record_File::open(std::string_view path, Start start) {
    name_.assign(path);
    auto status = platform::open_for_writing(path, start == Start::append, file_);
    if (!status) Runtime_Error("Cannot open file '" + name_ + "': " + status.reason, "opening a file for writing");
    is_stream_ = false;
    cut_pending_ = start == Start::cut_after_first_write;
    written_ = 0;
    used_ = 0;
}

void Record_File::attach(platform::Stream stream, std::string_view name) {
    file_.handle = static_cast<int>(stream);
    name_.assign(name);
    is_stream_ = true;
    cut_pending_ = false;
    used_ = 0;
}

char* Record_File::reserve(std::size_t size) {
    if (buffer_.size() < block_size) buffer_.resize(block_size);
    if (used_ + size > buffer_.size()) {
        flush();
        if (size > buffer_.size()) buffer_.resize(size);
    }
    return buffer_.data() + used_;
}

void Record_File::write_record(std::string_view bytes) {
    char* out = reserve(bytes.size() + 2);
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = '\r';
    out[bytes.size() + 1] = '\n';
    commit(bytes.size() + 2);
}

bool Record_File::try_flush(std::string& reason) {
    if (used_ == 0) return true;
    if (!file_.valid()) {
        reason = "file is not open";
        return false;
    }
    auto status = platform::write_file(file_, buffer_.data(), used_);
    if (status && cut_pending_) {
        // The first block written ends the file: whatever an earlier file of
        // the same name held after it is gone.
        status = platform::truncate_file(file_, used_);
        cut_pending_ = false;
    }
    if (!status) {
        reason = status.reason;
        used_ = 0;
        return false;
    }
    written_ += used_;
    used_ = 0;
    return true;
}

void Record_File::flush() {
    std::string reason;
    if (!try_flush(reason)) Runtime_Error("Cannot write file '" + name_ + "': " + reason, "writing a file");
}

void Record_File::close() {
    flush();
    if (is_stream_) {
        file_.handle = -1;
        return;
    }
    auto status = platform::close_file(file_);
    if (!status) Runtime_Error("Cannot close file '" + name_ + "': " + status.reason, "closing a file");
}

}  // namespace record
