/*
 * Carries one run from the raw arguments to its exit status: the platform starts first, then the
 * command line fills the shared run options, which the console mode, the progress line and the
 * deck conversion read afterwards.
 */
#include "cli/Converter_Run.hpp"

#include <string>

#include "base/Platform.hpp"
#include "base/Progress_Line.hpp"
#include "base/Runtime_Error.hpp"
#include "cli/Command_Line.hpp"
#include "cli/Deck_Sequence.hpp"
#include "cli/Process_Run.hpp"
#include "console/Console_Mode.hpp"
#include "record/Record_Units.hpp"

namespace a2m {

namespace {

// The progress line: on a terminal unless --quiet; --progress and
// --no-progress decide it either way.
void enable_progress_line() {
    const Run_Options& options = run_options();
    // An explicit --progress wins even over --quiet; the terminal test looks at standard error,
    // not standard output.
    bool on = options.progress == Progress_Mode::on || (options.progress == Progress_Mode::automatic && !options.quiet &&
                                                        platform::stream_is_console(platform::Stream::error));
    progress::enable(on);
}

}  // namespace

int run_converter(int argc, char** argv) {
    platform::start(argc, argv);
    int status = apply_command_line();
    if (status < 0) {
        set_console_unattended(run_options().batch);
        enable_progress_line();
        status = convert_decks();
    }
    std::string reason;
    // Reached after --help and usage errors too, so a failed write is not lost behind their
    // status.
    if (!record::flush_all_units(reason)) Runtime_Error("Cannot write standard output: " + reason, "ending the run");
    return status;
}

}  // namespace a2m
