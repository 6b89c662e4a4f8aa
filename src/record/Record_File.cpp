#include "record/Record_File.hpp"

#include "base/Progress_Line.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "base/Parallel.hpp"

#include "base/Runtime_Error.hpp"

namespace a2m::record {

Record_File::~Record_File() {
    // A file still open here was abandoned by a run that is ending anyway;
    // its buffer is not written, as a failed run leaves what was written.
    if (file_.valid() && !is_stream_ && !adopted_) platform::close_file(file_);
}

void Record_File::open(std::string_view path, Start start) {
    name_.assign(path);
    auto status = platform::open_for_writing(path, start == Start::append, file_);
    if (!status) Runtime_Error("Cannot open file '" + name_ + "': " + status.reason, "opening a file for writing");
    is_stream_ = false;
    adopted_ = false;
    // Only a regular file can be cut and written at offsets; a device or a
    // named pipe takes the records in order and is never cut.
    cut_pending_ = start != Start::append && platform::is_regular_file(file_);
    empty_when_unwritten_ = start == Start::replace;
    positioned_ = cut_pending_;
    written_ = 0;
    used_ = 0;
}

void Record_File::attach(platform::Stream stream, std::string_view name) {
    file_.handle = static_cast<int>(stream);
    name_.assign(name);
    is_stream_ = true;
    adopted_ = false;
    cut_pending_ = false;
    empty_when_unwritten_ = false;
    positioned_ = false;
    used_ = 0;
}

void Record_File::adopt(platform::File file, std::string_view name) {
    file_ = file;
    name_.assign(name);
    is_stream_ = false;
    adopted_ = true;
    cut_pending_ = false;
    empty_when_unwritten_ = false;
    positioned_ = true;
    written_ = 0;
    used_ = 0;
}

void Record_File::release() {
    flush();
    file_ = platform::File{};
    adopted_ = false;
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
    // Files opened at their start are written at their own offsets, so that
    // blocks composed by several threads can go to the same file.
    auto status = positioned_ ? platform::write_file_at(file_, written_, buffer_.data(), used_)
                              : platform::write_file(file_, buffer_.data(), used_);
    if (status && cut_pending_) {
        // The first block written ends the file: whatever an earlier file of
        // the same name held after it is gone.
        status = platform::truncate_file(file_, written_ + used_);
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

void Record_File::write_fixed_records(std::size_t count, std::size_t record_size, const Compose& compose) {
    flush();
    if (count == 0) return;
    if (!positioned_) {
        // Streams, devices, pipes and files opened at their end take the
        // records in order.
        for (std::size_t first = 0; first < count; first += 1024) {
            std::size_t last = std::min(count, first + 1024);
            compose(first, last, reserve((last - first) * record_size));
            commit((last - first) * record_size);
            progress::advance(last - first);
        }
        return;
    }
    constexpr std::size_t block_bytes = std::size_t{2} << 20;
    const std::size_t records_per_block = std::max<std::size_t>(1, block_bytes / record_size);
    const std::size_t blocks = (count + records_per_block - 1) / records_per_block;
    const unsigned parts = static_cast<unsigned>(std::min<std::size_t>(blocks, parallel::worker_count()));
    const std::uint64_t start = written_;

    // Workers compose blocks at the same time but write them one after the
    // other, in file order: several writers of one file only queue on the
    // file system's lock. A worker composes its next block while the others
    // write theirs.
    std::vector<std::unique_ptr<char[]>> buffers;
    for (unsigned part = 0; part < parts; ++part) buffers.emplace_back(new char[records_per_block * record_size]);
    std::mutex turn_lock;
    std::condition_variable turn_changed;
    std::size_t next_block = 0;  // the block whose turn it is to be written
    // Blocks are claimed in file order by running workers only, so the block
    // a worker waits for is always in the hands of one that runs.
    std::atomic<std::size_t> next_claim{0};
    bool failed = false;
    std::uint64_t failed_at = 0;
    std::string failure;
    parallel::run(parts, [&](unsigned part) {
        char* out = buffers[part].get();
        for (std::size_t block = next_claim.fetch_add(1); block < blocks; block = next_claim.fetch_add(1)) {
            std::size_t first = block * records_per_block;
            std::size_t last = std::min(count, first + records_per_block);
            compose(first, last, out);
            std::unique_lock<std::mutex> hold(turn_lock);
            turn_changed.wait(hold, [&] { return failed || next_block == block; });
            if (failed) return;
            hold.unlock();
            std::uint64_t offset = start + first * record_size;
            auto status = platform::write_file_at(file_, offset, out, (last - first) * record_size);
            hold.lock();
            if (!status) {
                failed = true;
                failed_at = offset;
                failure = status.reason;
            }
            ++next_block;
            turn_changed.notify_all();
            if (failed) return;
            hold.unlock();
            progress::advance(last - first);
        }
    });
    // The file is cut after the last record written, or before the first
    // block that failed, so it never keeps stale bytes of an earlier file.
    std::uint64_t end = failed ? failed_at : start + count * record_size;
    auto cut = platform::truncate_file(file_, end);
    cut_pending_ = false;
    written_ = end;
    if (failed) Runtime_Error("Cannot write " + described() + ": " + failure, "writing a file");
    if (!cut) Runtime_Error("Cannot write " + described() + ": " + cut.reason, "cutting a file after its records");
}

void Record_File::flush() {
    std::string reason;
    if (!try_flush(reason)) Runtime_Error("Cannot write " + described() + ": " + reason, "writing a file");
}

void Record_File::close() {
    if (adopted_) {
        release();
        return;
    }
    flush();
    if (is_stream_) {
        file_.handle = -1;
        return;
    }
    if (cut_pending_ && empty_when_unwritten_) {
        // Nothing was written: what an earlier file of that name held goes.
        auto cut = platform::truncate_file(file_, 0);
        cut_pending_ = false;
        if (!cut) Runtime_Error("Cannot write " + described() + ": " + cut.reason, "emptying a file");
    }
    auto status = platform::close_file(file_);
    if (!status) Runtime_Error("Cannot close file '" + name_ + "': " + status.reason, "closing a file");
}

std::string Record_File::described() const { return is_stream_ ? name_ : "file '" + name_ + "'"; }

}  // namespace a2m::record
