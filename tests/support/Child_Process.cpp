/*
 * Starts a program or a function in a forked child, feeds its standard input and returns its
 * output, error text and exit status. Both run_program overloads build a command line, hand spawn
 * a body that ends in exec, and repeat the run once if a launcher seems to have failed;
 * run_in_child passes its function to spawn directly. The parent side of spawn goes on to collect,
 * which serves the pipes and then waits for the child. Set-up failures in the child show up as
 * status 126 and a failed exec as 127, so a test sees them as results and not as exceptions. The
 * rest gives tests scratch directories and text helpers.
 */
#include "Child_Process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#ifndef A2M_PROGRAM_PATH
// Without a path from the build, the program has to come from A2M_PROGRAM.
#define A2M_PROGRAM_PATH ""
#endif
#ifndef A2M_PROGRAM_LAUNCHER
// An empty launcher splits into no words, so the program is then started directly.
#define A2M_PROGRAM_LAUNCHER ""
#endif

namespace test_support {
namespace {

// Feeds `input` to the child and drains its two output pipes without
// deadlocking on either.
Child_Result collect(pid_t child, int in_fd, int out_fd, int err_fd, const std::string& input) {
    Child_Result result;
    std::size_t sent = 0;
    // With nothing to send, the pipe is closed at once so that a child reading its input finds the
    // end and does not wait.
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    // Only the two outputs keep the loop going. A child that closes both without reading its input
    // must not hold the parent here.
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        int count = 0;
        // Slots in fds shift as descriptors close, so their places are noted on each pass; -1
        // marks one that is not polled.
        int out_i = -1, err_i = -1, in_i = -1;
        if (out_fd >= 0) {
            out_i = count;
            fds[count++] = {out_fd, POLLIN, 0};
        }
        if (err_fd >= 0) {
            err_i = count;
            fds[count++] = {err_fd, POLLIN, 0};
        }
        if (in_fd >= 0) {
            in_i = count;
            fds[count++] = {in_fd, POLLOUT, 0};
        }
        if (poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[65536];
        // A hang-up can be reported while bytes are still in the pipe, so it leads to a read and
        // not to a close. Only a read that returns 0 or fails closes the descriptor, and setting
        // it to -1 takes it out of the next poll.
        auto drain = [&](int index, int& fd, std::string& sink) {
            if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                sink.append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fd);
                fd = -1;
            }
        };
        drain(out_i, out_fd, result.out);
        drain(err_i, err_fd, result.err);
        if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in_fd, input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            // Closing the pipe is how the child learns that its input is complete. A failed write,
            // as when the child has closed its end, just stops the feeding and is not reported.
            if (n <= 0 || sent == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
    }
    // Must come before the wait: a child still reading its input would otherwise not see the end
    // of it, and both sides would wait for each other.
    if (in_fd >= 0) close(in_fd);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A normal exit keeps its own code; death by a signal becomes 128 plus its number, as shells
    // do. SIGKILL, 9, gives 137.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}

// The body runs in the child after the redirection and the change of directory. It may replace the
// process by exec or simply return, which counts as status 0.
template <typename Child_Body>
Child_Result spawn(const Child_Body& child_body, const std::string& input, const std::string& directory) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
    // Writing to a child that has already gone would otherwise kill the test process; with the
    // signal ignored, write fails and collect handles that.
    signal(SIGPIPE, SIG_IGN);
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child keeps only descriptors 0 to 2. If it still held the write end of its own input
        // pipe, it would not see the end of that input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        child_body();
        // Leaves without the exit handlers and stream buffers inherited from the test process. A
        // body that prints through buffered streams must therefore flush them itself.
        _exit(0);
    }
    // The parent gives up the child's ends. While it held a write end of the output pipes, they
    // could not report their end and collect would not return.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    return collect(child, in_pipe[1], out_pipe[0], err_pipe[0], input);
}

// Splits at white space only; quotes have no meaning, so a word cannot contain a space.
std::vector<std::string> split_words(const std::string& text) {
    std::istringstream stream(text);
    return {std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
}

}  // namespace

Child_Result run_in_child(const std::function<void()>& body, const std::string& input, const std::string& directory) {
    return spawn([&] { body(); }, input, directory);
}

// Address and thread sanitizers reserve huge ranges of address space, so a limit on it would stop
// such a build from starting at all.
bool address_space_limits_work() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    // An unset and an empty variable count the same: no launcher.
    const char* launcher = std::getenv("A2M_LAUNCHER");
    return launcher == nullptr || *launcher == '\0';
}

std::string program_path() {
    if (const char* override_path = std::getenv("A2M_PROGRAM")) return override_path;
    return A2M_PROGRAM_PATH;
}

// The path's ending alone decides: .exe or .EXE means CR LF line ends, also when the tests
// themselves run on another system.
std::string program_text_end() {
    const std::string path = program_path();
    const bool windows = path.size() >= 4 && (path.ends_with(".exe") || path.ends_with(".EXE"));
    return windows ? "\r\n" : "\n";
}

std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    for (const std::string& entry : extra) {
        // The name keeps its '=' so that PATH= does not match PATHEXT=. An entry must contain one:
        // without it the name comes out empty and matches the first variable present.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool option_list = name == "ASAN_OPTIONS=" || name == "UBSAN_OPTIONS=" || name == "TSAN_OPTIONS=";
        auto same = std::find_if(environment.begin(), environment.end(),
                                 [&](const std::string& present) { return present.starts_with(name); });
        // A new name is added and a present one replaced, but sanitizer options are joined:
        // ASAN_OPTIONS=a=1 with the extra ASAN_OPTIONS=b=2 gives ASAN_OPTIONS=a=1:b=2. An empty
        // present value is replaced, which avoids a leading colon.
        if (same == environment.end()) environment.push_back(entry);
        else if (option_list && same->size() > name.size()) *same += ":" + entry.substr(name.size());
        else *same = entry;
    }
    return environment;
}

std::string test_entry_path() {
    std::string path = program_path();
    // Without a separator, npos + 1 gives 0 and the name starts the path.
    const std::size_t name = path.find_last_of("/\\") + 1;
    const std::size_t dot = path.rfind('.');
    // The suffix goes before the extension: build/a2m.exe has its name at 6 and its dot at 9 and
    // becomes build/a2m_test_entry.exe. A dot in a folder name, or one that opens the file name,
    // is not taken for an extension, and the suffix then goes at the end.
    const std::size_t stem_end = dot != std::string::npos && dot > name ? dot : path.size();
    path.insert(stem_end, "_test_entry");
    return path;
}

namespace {

// The launcher's words (when one is configured), the program (or its test
// entry), its arguments.
std::vector<std::string> program_command(const std::vector<std::string>& arguments, bool& launched,
                                         bool test_entry = false) {
    std::vector<std::string> command;
    const char* launcher_env = std::getenv("A2M_LAUNCHER");
    for (auto& word : split_words(launcher_env ? launcher_env : A2M_PROGRAM_LAUNCHER)) command.push_back(word);
    // Has to be read before the program is added, while the command holds launcher words only.
    launched = !command.empty();
    command.push_back(test_entry ? test_entry_path() : program_path());
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// On a loaded machine, Wine now and then fails to start a program: it ends
// with status 1 before the program has printed anything. The program itself
// never ends with 1 without its report on standard error, so such a run is
// the launcher's fault and is started once more.
Child_Result started_once_more_if_launch_failed(bool launched, const std::function<Child_Result()>& run) {
    // The run may happen twice, so the callable must start a whole new child. The second result is
    // returned whatever it is.
    Child_Result result = run();
    if (launched && result.status == 1 && result.out.empty() && result.err.empty()) result = run();
    return result;
}

}  // namespace

Child_Result run_program(const std::vector<std::string>& arguments, const std::string& input,
                         const std::string& directory) {
    bool launched = false;
    const std::vector<std::string> command = program_command(arguments, launched);
    auto exec_program = [&] {
        std::vector<char*> argv;
        // exec wants non-const pointers but leaves the strings alone. They point into command,
        // which the child has as its own copy after the fork.
        for (auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    };
    return started_once_more_if_launch_failed(launched, [&] { return spawn(exec_program, input, directory); });
}

namespace {

// The user and group that a program started as_another_user runs as.
struct Other_User {
    bool found = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

Other_User other_user() {
    Other_User user;
    // Only root can switch to another user; for anyone else found stays false.
    if (geteuid() != 0) return user;
    // An entry with user id 0 is refused, since switching to it would drop no rights.
    if (const passwd* entry = getpwnam("nobody"); entry != nullptr && entry->pw_uid != 0) {
        user.found = true;
        user.uid = entry->pw_uid;
        user.gid = entry->pw_gid;
    }
    return user;
}

}  // namespace

// Lets a test find out beforehand whether as_another_user takes effect; where this is false,
// run_program carries on as the present user.
bool runs_as_another_user() { return other_user().found; }

Child_Result run_program(const std::vector<std::string>& arguments, const std::string& input,
                         const std::string& directory, const Run_Options& options) {
    // Looked up before the fork, because getpwnam is not async-signal-safe.
    const Other_User user = options.as_another_user ? other_user() : Other_User{};
    bool launched = false;
    bool test_entry = false;
    // Any one of these three variables selects the _test_entry program in place of the ordinary
    // one.
    for (const auto& entry : options.environment)
        test_entry |= entry.starts_with("A2M_WINDOW_BYTES=") || entry.starts_with("A2M_GENERAL_LINES=") ||
                      entry.starts_with("A2M_WHOLE_MODEL_READING=");
    const std::vector<std::string> command = program_command(arguments, launched, test_entry);
    // The argument and environment arrays are built in the parent so that the child allocates
    // nothing. The strings they point into must stay unchanged until the child has been started.
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const char* directory_path = directory.c_str();
    const std::vector<std::string> environment = environment_with(options.environment);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    auto exec_program = [&] {
        // Only async-signal-safe calls between fork and exec.
        if (!options.output_file.empty()) {
            // Takes the place of the output pipe, so result.out stays empty. The file is not
            // truncated, and a relative name is resolved in the child's new directory.
            int fd = open(options.output_file.c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
            close(fd);
        }
        if (options.address_space_limit != 0) {
            rlimit limit{options.address_space_limit, options.address_space_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        if (options.file_size_limit != 0) {
            rlimit limit{options.file_size_limit, options.file_size_limit};
            // Exceeding the size limit raises SIGXFSZ, which kills by default. Ignoring it, a
            // setting that survives exec, makes the write fail instead, so the program's own error
            // handling gets to run.
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        // The child already stands in this directory, so the program starts in one that no longer
        // exists. rmdir takes only an empty directory.
        if (options.remove_directory_first && rmdir(directory_path) != 0) _exit(126);
        // The group first: once the user id is dropped, it may not be changed.
        if (user.found && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)) _exit(126);
        // A pending alarm stays set across exec.
        if (options.time_limit_seconds != 0) alarm(options.time_limit_seconds);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    };
    return started_once_more_if_launch_failed(launched, [&] { return spawn(exec_program, input, directory); });
}

Scratch_Directory::Scratch_Directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "a2m-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so the string must be
    // writable and is the path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

Scratch_Directory::~Scratch_Directory() {
    std::error_code ignored;
    // A test may have taken rights away from the directory, and without them its contents could
    // not be removed. Errors are ignored because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void Scratch_Directory::write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the bytes as given, so a deck's line ends reach the program unchanged.
    std::ofstream stream(file(name), std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Scratch_Directory::read(const std::string& name) const { return read_file(file(name)); }

bool Scratch_Directory::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string; use exists to tell it from an empty
    // file.
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string crlf(const std::string& text) {
    std::string result;
    // Room for about one line end in 16 characters; shorter lines only cost a reallocation.
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Expects plain LF text: "a\n" becomes "a\r\n", but a CR already there is kept and would
        // end up doubled.
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

}  // namespace test_support
