// Runs ended from outside: SIGINT, SIGTERM, SIGHUP and SIGQUIT in the node
// stage, the element stage and the views, in both modes, must remove every
// new file of the run, end with 128 + the signal's number and leave the
// earlier outputs as they were (or the element file emptied once the node
// file is this run's). The new file of a run that was killed outright is
// removed by the next run over the same output; that of a running run is
// left alone.
//
// The program is held at its first write into the file a case names (a
// preloaded library stalls that write and marks the moment), so that the
// signal lands where the case says, however loaded the machine is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

namespace {

using namespace test_support;

bool under_launcher() {
    const char* launcher = std::getenv("A2M_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

// A plane strip of `count` nodes and count - 3 elements (10 MB of deck: its
// blocks are read and written by several threads), and its node file.
struct Strip {
    int count = 200000;
    std::string deck() const {
        std::string text = "*Node\n";
        for (int k = 1; k <= count; ++k) text += std::to_string(k) + ", " + std::to_string(k - 1) + ".5, -2.25\n";
        text += "*Element, type=CPS4R\n";
        for (int e = 1; e + 3 <= count; ++e)
            text += std::to_string(e) + ", " + std::to_string(e) + ", " + std::to_string(e + 1) + ", " +
                    std::to_string(e + 2) + ", " + std::to_string(e + 3) + "\n";
        return text;
    }
    std::string nodes() const {
        std::string out;
        for (int k = 0; k < count; ++k) out += node_record({k + 0.5, -2.25});
        return out;
    }
};

std::vector<std::string> folder_names(const Scratch_Directory& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program started in `dir` with `arguments`, held at its first write
// into a file whose path holds `stall` (none when empty); standard output
// and error go to files of `logs`.
class Running_Program {
public:
    Running_Program(const Scratch_Directory& dir, const Scratch_Directory& logs,
                    const std::vector<std::string>& arguments, const std::string& stall)
        : mark_(logs.file("stalled")), out_(logs.file("out")), err_(logs.file("err")) {
        std::filesystem::remove(mark_);
        std::vector<std::string> words = {program_path()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> extra = {"LD_PRELOAD=" A2M_FAULTY_IO_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0"};
        if (!stall.empty()) {
            extra.push_back("A2M_STALL_WRITE=" + stall);
            extra.push_back("A2M_STALL_MARK=" + mark_);
        }
        std::vector<std::string> environment = environment_with(extra);
        std::vector<char*> argv, envp;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // A test started in the background has SIGINT and SIGQUIT
            // ignored; the program must meet them as a terminal sends them.
            for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(number, SIG_DFL);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Running_Program() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    pid_t pid() const { return pid_; }

    // True once the program is held at its stalled write (at most a minute).
    bool wait_until_stalled() const {
        for (int k = 0; k < 6000; ++k) {
            if (std::filesystem::exists(mark_)) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The exit status: 128 + the signal's number when a signal ended it.
    int wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0) {}
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string out() const { return read_file(out_); }
    std::string err() const { return read_file(err_); }

private:
    std::string mark_, out_, err_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

const std::string earlier_nodes = "earlier nodes\r\n";
const std::string earlier_elements = "earlier elements\r\n";
const std::string earlier_view = "earlier view\r\n";

void write_earlier_files(const Scratch_Directory& dir) {
    dir.write("model.node", earlier_nodes);
    dir.write("model.elem", earlier_elements);
    dir.write("model.vtu", earlier_view);
}

}  // namespace

TEST(Interrupted_Run, SignalsInEachStageRemoveTheNewFiles) {
    if (under_launcher()) GTEST_SKIP() << "signals and the preloaded library rest on Linux";
    struct Stage {
        const char* what;
        const char* stall;  // the file whose first write holds the program
        bool nodes_new;     // the node file is this run's by then
        bool elements_new;
    };
    const Stage stages[] = {
        {"node stage", "model.node.part-", false, false},
        {"element stage", "model.elem.part-", true, false},
        {"views", "model.vtu", true, true},
    };
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    const Strip strip;
    const std::string deck = strip.deck();
    const std::string nodes = strip.nodes();
    for (bool whole_model : {false, true}) {
        for (const auto& stage : stages) {
            for (int number : signals) {
                SCOPED_TRACE(std::string(whole_model ? "whole model, " : "") + stage.what + ", signal " +
                             std::to_string(number));
                Scratch_Directory dir, logs;
                dir.write("model.inp", deck);
                write_earlier_files(dir);
                std::vector<std::string> arguments = {"--batch", "-i", "model.inp", "--vtu", "model.vtu"};
                if (whole_model) arguments.push_back("--whole-model");
                Running_Program program(dir, logs, arguments, stage.stall);
                ASSERT_TRUE(program.wait_until_stalled()) << program.err();
                ASSERT_EQ(kill(program.pid(), number), 0);
                EXPECT_EQ(program.wait(), 128 + number) << program.err();
                EXPECT_EQ(folder_names(dir),
                          (std::vector<std::string>{"model.elem", "model.inp", "model.node", "model.vtu"}));
                EXPECT_EQ(dir.read("model.node"), stage.nodes_new ? nodes : earlier_nodes);
                // An element file beside a node file of this run is either
                // this run's or empty.
                const std::string elements = dir.read("model.elem");
                if (stage.elements_new) EXPECT_EQ(elements.size(), static_cast<std::size_t>(strip.count - 3) * 52);
                else EXPECT_EQ(elements, stage.nodes_new ? "" : earlier_elements);
                EXPECT_EQ(dir.read("model.vtu"), earlier_view);
            }
        }
    }
}

TEST(Interrupted_Run, NewFilesOfKilledRunsAreRemovedByTheNextRun) {
    if (under_launcher()) GTEST_SKIP() << "signals and the preloaded library rest on Linux";
    const Strip strip;
    Scratch_Directory dir, logs, later_logs;
    dir.write("model.inp", strip.deck());
    write_earlier_files(dir);
    const std::vector<std::string> arguments = {"--batch", "-i", "model.inp"};
    const std::string folder = std::filesystem::canonical(dir.path()).string();

    // A run killed outright (as by SIGKILL or a power loss) leaves its new file.
    std::string left;
    {
        Running_Program killed(dir, logs, arguments, "model.node.part-");
        ASSERT_TRUE(killed.wait_until_stalled()) << killed.err();
        left = "model.node.part-" + std::to_string(killed.pid());
        ASSERT_EQ(kill(killed.pid(), SIGKILL), 0);
        EXPECT_EQ(killed.wait(), 128 + SIGKILL);
        EXPECT_TRUE(dir.exists(left));
    }

    // The next run over the same output removes it, with a note.
    const Child_Result next = run_program(arguments, "", dir.path());
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find(line("    Note :: removed '" + folder + "/" + left +
                                 "', the new file of a run that ended before it was complete.")),
              std::string::npos)
        << next.out;
    EXPECT_FALSE(dir.exists(left));
    EXPECT_EQ(dir.read("model.node"), strip.nodes());

    // A run still running holds its new file: the next run leaves it alone.
    Running_Program running(dir, later_logs, arguments, "model.node.part-");
    ASSERT_TRUE(running.wait_until_stalled()) << running.err();
    const std::string held = "model.node.part-" + std::to_string(running.pid());
    ASSERT_TRUE(dir.exists(held));
    const Child_Result beside = run_program(arguments, "", dir.path());
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out.find("Note :: removed"), std::string::npos) << beside.out;
    EXPECT_TRUE(dir.exists(held));
    EXPECT_EQ(dir.read("model.node"), strip.nodes());

    ASSERT_EQ(kill(running.pid(), SIGTERM), 0);
    EXPECT_EQ(running.wait(), 128 + SIGTERM);
    EXPECT_FALSE(dir.exists(held));
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{"model.elem", "model.inp", "model.node", "model.vtu"}));
}
