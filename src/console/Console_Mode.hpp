// Whether a person is at the console. An unattended run (--batch) never
// reads standard input: the reporter shows its frame and logs, but neither
// prompts nor waits for Enter.
#pragma once

namespace a2m {

void set_console_unattended(bool unattended);
bool console_unattended();

}  // namespace a2m
