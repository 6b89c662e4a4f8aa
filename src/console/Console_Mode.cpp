/*
 * Holds one process-wide flag, which counts the console as attended until it is set.
 */
#include "console/Console_Mode.hpp"

namespace a2m {

namespace {
bool unattended_console = false;
}

void set_console_unattended(bool unattended) { unattended_console = unattended; }
bool console_unattended() { return unattended_console; }

}  // namespace a2m
