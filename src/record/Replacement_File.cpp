#include "record/Replacement_File.hpp"

#include <system_error>
#include <thread>

#include <mutex>
#include <string>
#include <vector>

#include "base/Runtime_Error.hpp"

namespace a2m::record {

// Every open replacement file of the process, so that a run-time error,
// whichever thread meets it, removes the new files before the process ends.
// Nothing done under the mutex raises a run-time error, so the cleanup on the
// reporting thread always gets it.
struct Replacement_Registry {
    std::mutex mutex;
    std::vector<Replacement_File*> open_files;

    static Replacement_Registry& get() {
        static Replacement_Registry registry;
        return registry;
    }

    // Room for one more entry, taken before the new file is made, so that
    // listing it afterwards cannot fail.
    void make_room() {
        std::lock_guard lock(mutex);
        if (open_files.capacity() == 0) {
            open_files.reserve(16);
            set_report_cleanup(&cleanup);
        }
        if (open_files.size() == open_files.capacity()) open_files.reserve(open_files.capacity() * 2);
    }

    // Called with the mutex held.
    void remove_entry(Replacement_File* file) {
        for (auto& entry : open_files) {
            if (entry == file) {
                entry = open_files.back();
                open_files.pop_back();
                return;
            }
        }
    }

    // Closes and removes a listed new file; called with the mutex held.
    static void close_and_remove(Replacement_File& file) {
        platform::close_file(file.file_);
        platform::remove_file(file.new_path_);
    }

    // Runs on the reporting thread once the report is written. Another
    // thread that writes into a new file meanwhile sees its write fail and
    // waits for the end of the process.
    static void cleanup() {
        auto& registry = get();
        std::lock_guard lock(registry.mutex);
        for (Replacement_File* file : registry.open_files) close_and_remove(*file);
        registry.open_files.clear();
    }
};

bool Replacement_File::open(std::string_view path) {
    discard();
    const platform::Replaceable target = platform::replaceable_file(path);
    if (!target.ok) return false;
    auto& registry = Replacement_Registry::get();
    registry.make_room();
    std::string candidate;
    for (int number = 0; number <= 99; ++number) {
        candidate.assign(path);
        candidate += ".part";
        if (number > 0) candidate += std::to_string(number);
        if (platform::path_exists(candidate)) continue;
        platform::File made;
        if (!platform::create_new_file(candidate, target.mode, made)) {
            // Taken meanwhile by someone else: try the next name.
            if (platform::path_exists(candidate)) continue;
            return false;
        }
        std::lock_guard lock(registry.mutex);
        path_.assign(path);
        new_path_ = std::move(candidate);
        file_ = made;
        registry.open_files.push_back(this);
        return true;
    }
    return false;
}

void Replacement_File::commit(std::uint64_t size) {
    if (!is_open()) return;
    auto& registry = Replacement_Registry::get();
    platform::Status status;
    platform::File replaced;
    {
        std::lock_guard lock(registry.mutex);
        status = platform::truncate_file(file_, size);
        platform::Status closed = platform::close_file(file_);
        if (status && !closed) status = closed;
        if (status) status = platform::replace_file(new_path_, path_, replaced);
        if (!status) platform::remove_file(new_path_);
        registry.remove_entry(this);
    }
    if (!status) Runtime_Error("Cannot write file '" + path_ + "': " + status.reason, "replacing a file");
    // The file that was replaced (an earlier run's output, as large as this
    // one) is closed, and so freed, by a thread of its own while the run
    // goes on; the process's end waits for it. Without a thread, here.
    if (replaced.valid()) {
        try {
            std::thread([replaced]() mutable { platform::close_file(replaced); }).detach();
        } catch (const std::system_error&) {
            platform::close_file(replaced);
        }
    }
}

void Replacement_File::discard() {
    if (!is_open()) return;
    auto& registry = Replacement_Registry::get();
    std::lock_guard lock(registry.mutex);
    Replacement_Registry::close_and_remove(*this);
    registry.remove_entry(this);
}

}  // namespace a2m::record
