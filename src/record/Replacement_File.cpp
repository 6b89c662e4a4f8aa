#include "record/Replacement_File.hpp"

#include <system_error>
#include <thread>

#include <mutex>
#include <string>
#include <vector>

#include "base/Runtime_Error.hpp"
#include "record/Record_Units.hpp"

namespace a2m::record {

// Every open replacement file of the process, and the other files of the
// run that go when it ends early, so that a run-time error, whichever thread
// meets it, or a caught signal removes the new files before the process
// ends. Nothing done under the mutex raises a run-time error, so the cleanup
// on the reporting thread always gets it.
struct Replacement_Registry {
    std::mutex mutex;
    std::vector<Replacement_File*> open_files;
    std::vector<std::string> run_files;
    std::string element_path;  // emptied when the run ends early; "" for none

    static Replacement_Registry& get() {
        static Replacement_Registry registry;
        return registry;
    }

    // Room for one more entry, taken before the new file is made, so that
    // listing it afterwards cannot fail. Called with the mutex held.
    void make_room() {
        if (open_files.capacity() == 0) {
            open_files.reserve(16);
            set_report_cleanup(&cleanup);
            platform::set_interrupt_cleanup(&cleanup);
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
        platform::close_file(file.lock_);
    }

    // Removes a listed new file while the process ends. Its descriptor stays
    // open where an open file can be removed: another thread may still be
    // writing into it, and a descriptor closed under it could be reused for
    // another file before that write. The writes then go into a file no
    // longer named anywhere, which goes with the process. Called with the
    // mutex held.
    static void remove_while_ending(Replacement_File& file) {
#if defined(_WIN32)
        platform::close_file(file.file_);
#endif
        platform::remove_file(file.new_path_);
        platform::close_file(file.lock_);
    }

    // Runs on the reporting thread once the report is written, or on the
    // thread that took a signal, just before the process ends.
    static void cleanup() {
        auto& registry = get();
        std::lock_guard lock(registry.mutex);
        for (Replacement_File* file : registry.open_files) remove_while_ending(*file);
        registry.open_files.clear();
        for (const std::string& path : registry.run_files) platform::remove_file(path);
        registry.run_files.clear();
        if (!registry.element_path.empty()) platform::empty_file(registry.element_path);
        registry.element_path.clear();
    }
};

namespace {

// The name of the new file for `path`: the process's number, and a count
// after it past the first.
std::string new_file_name(std::string_view path, int number) {
    std::string name(path);
    name += ".part-";
    name += std::to_string(platform::process_id());
    if (number > 0) {
        name += '-';
        name += std::to_string(number);
    }
    return name;
}

// True when `name` is that of a new file for the output named `output` in
// the same folder: "<output>.part-<digits>", maybe "-<digits>" after it.
bool is_new_file_name(std::string_view name, std::string_view output) {
    if (!name.starts_with(output)) return false;
    name.remove_prefix(output.size());
    if (!name.starts_with(".part-")) return false;
    name.remove_prefix(6);
    for (int group = 0; group < 2 && !name.empty(); ++group) {
        std::size_t digits = 0;
        while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
        if (digits == 0) return false;
        name.remove_prefix(digits);
        if (name.empty()) return true;
        if (group == 1 || name[0] != '-') return false;
        name.remove_prefix(1);
    }
    return false;
}

bool is_separator(char c) {
#if defined(_WIN32)
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// Removes the new files that runs over the same output left when they were
// ended before their end (their lock is gone with them), with a note each.
void remove_abandoned_new_files(std::string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !is_separator(path[cut - 1])) --cut;
    const std::string folder(path.substr(0, cut));
    const std::string_view output = path.substr(cut);
    std::vector<std::string> names;
    if (output.empty() || !platform::list_folder(folder.empty() ? std::string(".") : folder, names)) return;
    for (const std::string& name : names) {
        if (!is_new_file_name(name, output)) continue;
        const std::string found = folder + name;
        if (platform::remove_abandoned_file(found))
            write_list_line(unit_stdout, {"    Note :: removed '" + found +
                                          "', the new file of a run that ended before it was complete."});
    }
}

}  // namespace

bool Replacement_File::open(std::string_view path) {
    discard();
    const platform::Replaceable target = platform::replaceable_file(path);
    if (!target.ok) return false;
    auto& registry = Replacement_Registry::get();
    {
        std::lock_guard lock(registry.mutex);
        registry.make_room();
    }
    remove_abandoned_new_files(path);
    for (int number = 0; number <= 99; ++number) {
        std::string candidate = new_file_name(path, number);
        if (platform::name_taken(candidate)) continue;
        platform::File made, held;
        if (!platform::create_locked_file(candidate, target.mode, made, held)) {
            // Taken meanwhile by someone else: try the next name.
            if (platform::name_taken(candidate)) continue;
            return false;
        }
        std::lock_guard lock(registry.mutex);
        path_.assign(path);
        new_path_ = std::move(candidate);
        file_ = made;
        lock_ = held;
        registry.open_files.push_back(this);
        return true;
    }
    Runtime_Error("Cannot write file '" + std::string(path) + "': every name for its new file is taken ('" +
                      new_file_name(path, 0) + "' to '" + new_file_name(path, 99) + "')",
                  "making a new file");
}

void Replacement_File::commit(std::uint64_t size, std::string_view then_empty) {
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
        platform::close_file(lock_);
        registry.remove_entry(this);
        if (status) {
            if (path_ == registry.element_path) registry.element_path.clear();
            if (!then_empty.empty()) registry.element_path.assign(then_empty);
        }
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

void empty_if_run_ends(std::string_view element_path) {
    auto& registry = Replacement_Registry::get();
    std::lock_guard lock(registry.mutex);
    registry.make_room();
    registry.element_path.assign(element_path);
}

void keep_element_file(std::string_view element_path) {
    auto& registry = Replacement_Registry::get();
    std::lock_guard lock(registry.mutex);
    if (registry.element_path == element_path) registry.element_path.clear();
}

void remove_if_run_ends(std::string_view path) {
    auto& registry = Replacement_Registry::get();
    std::lock_guard lock(registry.mutex);
    registry.make_room();
    registry.run_files.emplace_back(path);
}

void keep_if_run_ends(std::string_view path) {
    auto& registry = Replacement_Registry::get();
    std::lock_guard lock(registry.mutex);
    for (auto& entry : registry.run_files) {
        if (entry == path) {
            entry = std::move(registry.run_files.back());
            registry.run_files.pop_back();
            return;
        }
    }
}

}  // namespace a2m::record
