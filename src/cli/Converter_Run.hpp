// The converter as a library call: one run of the program with the given
// command line (argv[0] the program's name), from reading the options to the
// last byte of standard output. Returns the run's exit status (0, 1, 2 or
// 3, as the program's). A run-time error ends the process, as in the
// program.
#pragma once

namespace a2m {

int run_converter(int argc, char** argv);

}  // namespace a2m
