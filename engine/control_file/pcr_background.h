// The background lines that end each pattern group: additional background
// profiles, then the coefficients of the background model chosen by Nba.
#pragma once

namespace lkrn_pcr_background {

bool Read_Pcr_Background(int p);
void Write_Pcr_Background(int unit, int p);

} // namespace lkrn_pcr_background
