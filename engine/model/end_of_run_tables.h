// Per-pattern control values that the end-of-run reflection listings read and
// that no reader stores yet, and the test for the end-of-run and per-cycle
// listings a control file can ask for that the engine does not write yet.
// Index p - 1.
#pragma once

#include <array>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/format.h"

namespace lkrn_end_of_run_tables {

// 0: a reflection is dropped only when its position lies inside a region.
inline lkrn_engine_tables::Pattern_Reals Excluded_Margin{};
// Low and high 2theta of the reflections saved; both 0: the limits were not
// given, and every reflection of the pattern is saved.
inline lkrn_engine_tables::Pattern_Pairs Sav_Range{};

// One line naming the first listing the run asks for that is not written
// yet: the peak-shift, strain, size, special-reflection and multi-axial
// orientation results of a phase, the micro-structural file and the analysis
// of the refinement; empty when the run asks for none. The set-up stops the
// run with it.
inline std::string Unavailable_Result_Blocks(int nph, int npatt) {
    namespace t = lkrn_engine_tables;
    auto text = [](const std::string &where, const char *what) {
        return " => " + where + ": " + what + " not available in this build";
    };
    for (int p = 1; p <= npatt && p <= t::Max_Patterns; ++p) {
        const std::size_t q = static_cast<std::size_t>(p - 1);
        const std::string pat = "Pattern " + lkrn_runtime::int_text(p);
        if (t::Pattern_Flag[q] == 0)
            continue;
        if (t::Res[q] != 0)
            return text(pat, "the micro-structural analysis file (Res) is");
        if (t::Ana[q] != 0)
            return text(pat, "the analysis of the refinement (Ana) is");
        if (t::Nor[q] >= 2)
            return text(pat, "the multi-axial preferred-orientation results (Nor) are");
        for (int ph = 1; ph <= nph && ph <= t::Max_Phases; ++ph) {
            const std::size_t f = static_cast<std::size_t>(ph - 1);
            const auto &hd = t::Phase_Header[f];
            const auto &pp = t::Phase_Pattern[f][q];
            if (pp.Contr == 0)
                continue;
            const std::string where = "Phase " + lkrn_runtime::int_text(ph) + " in " + pat;
            if (hd.Sol != 0)
                return text(where, "the anisotropic peak-shift results (Sol) are");
            if (hd.Str != 0 || hd.Strain_Model != 0 || hd.Size_Model != 0)
                return text(where,
                            "the strain and size results (Str, Strain-Model, Size-Model) are");
            if (pp.Nsp_Ref != 0)
                return text(where, "the special-reflection results (Nsp_Ref) are");
        }
    }
    return {};
}

} // namespace lkrn_end_of_run_tables
