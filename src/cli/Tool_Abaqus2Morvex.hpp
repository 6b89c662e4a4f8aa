// The conversion driver: one run from the banner to the closing pause.
#pragma once

void Tool_Abaqus2Morvex();
