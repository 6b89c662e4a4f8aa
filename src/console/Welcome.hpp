// The banner that opens every run.
#pragma once

// Writes the 17 banner lines on standard output.
void Welcome();
