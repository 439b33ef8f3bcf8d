// The refined-parameter count and the instrumental lines of every powder
// pattern (zero point, scattering-variable terms, TOF crossover, microabsorption).
#pragma once

#include <string_view>

namespace lkrn_pcr_pattern_params {

// Keyword rule of the pattern lines: VARY gives a codeword below 0.001 the value
// 1.0, FIX sets it to 0; case-exact substrings of the pattern's lines.
bool Vary_Has(int p, std::string_view keyword);
bool Fix_Has(int p, std::string_view keyword);
void Apply_Keyword(int p, std::string_view keyword, float &code);

// The count line; false on a failure. Tells whether pattern groups follow.
bool Read_Pcr_Parameter_Count(bool &groups);
// The instrumental lines of pattern p (its background lines follow).
bool Read_Pcr_Pattern_Params(int p);

void Write_Pcr_Parameter_Count(int unit);
// Sets slot 9 of TOF and energy patterns to the bank angle, as written.
void Write_Pcr_Pattern_Params(int unit, int p);

} // namespace lkrn_pcr_pattern_params
