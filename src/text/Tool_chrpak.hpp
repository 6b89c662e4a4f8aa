// The whole text-utility family: small routines on fixed-length,
// blank-padded texts.
#pragma once

#include "text/Tool_Get_num_Data_from_a_String.hpp"
#include "text/Tool_chrpak_case.hpp"
#include "text/Tool_chrpak_ch_index.hpp"
#include "text/Tool_chrpak_s_edit.hpp"
#include "text/Tool_chrpak_s_to_i4.hpp"
#include "text/Tool_chrpak_s_to_r4.hpp"
#include "text/Tool_chrpak_to_s.hpp"
