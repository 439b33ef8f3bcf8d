#include "engine/output/prf_detail.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_prf_detail {

namespace t = lkrn_engine_tables;

std::string title_line() {
    std::string_view title = t::Title;
    if (title.substr(0, 4) == "COMM")
        title.remove_prefix(4);
    // Phase 1 has a cell only in the patterns it contributes to: the first of them.
    std::size_t k = 0;
    const auto npatt = static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.NPATT);
    while (k + 1 < npatt && t::Phase_Pattern[0][k].Contr == 0)
        ++k;
    if (t::Phase_Pattern[0][k].Contr == 0)
        k = 0;
    const auto &cell = t::Phase_Cell[0][k];
    // "   SPGR: " + the 20-character symbol, blanks kept, + "   TEMP:  ".
    const std::string spgr =
        "   SPGR: " + lkrn_text::fit(t::Phase_Symmetry[0].Spg_Symbol, 20) + "   TEMP:  ";
    std::string buffer = lkrn_runtime::write_fmt(
        "(A,3F10.5,3F10.4,A,F8.2)", {"  CELL: ", cell[0], cell[1], cell[2], cell[3], cell[4],
                                     cell[5], spgr, t::Sample_Temperature[0]});
    buffer = lkrn_text::fit(buffer, 200);
    std::string line(lkrn_text::trim_right(title));
    line += "  ";
    line += lkrn_text::trim_right(buffer);
    return line;
}

Intensity_Scale intensity_scale(float ymax) {
    Intensity_Scale r;
    if (!std::isfinite(ymax)) {
        r.finite = false;
        return r;
    }
    // M is the scaled maximum s * ymax, the value the written intensities reach.
    r.M = ymax;
    while (r.M >= 1.0E6f) {
        r.s *= 0.1f;
        r.M = r.s * ymax;
    }
    // A maximum below 1 (counts in absolute units, a pattern normalised far below 1) would
    // leave the four decimals a digit or none of each value: it is scaled up by powers of 10
    // until it reaches 1, where four decimals keep five figures of it. The bound keeps s
    // finite for a maximum near the smallest floats.
    while (r.M > 0.0f && r.M < 1.0f && r.s < 1.0E30f) {
        r.s *= 10.0f;
        r.M = r.s * ymax;
    }
    return r;
}

int intensity_decimals(float M) {
    if (M < 100.0f)
        return 4;
    if (M < 1000.0f)
        return 3;
    if (M < 10000.0f)
        return 2;
    if (M < 100000.0f)
        return 1;
    return 0;
}

Calibration calibration(int ipat) {
    auto glb = [&](int s) { return t::Pattern_Globals.value(ipat, s); };
    if (t::Uni(ipat) == 0)
        return {glb(1), glb(2), glb(3)};
    const auto &irf = lkrn_resolution_tables::Irf_Parameters(ipat);
    return {glb(1) + irf.Zero_i, glb(2) + irf.Dtt1_i, glb(3) + irf.Dtt2_i};
}

bool intensity_fits(float v, int w, int d) {
    // Most values are well inside the field: only those near its edges are written to see.
    const float below = std::pow(10.0f, static_cast<float>(w - 2 - d));
    if (v > -0.99f * below && v < 9.9f * below)
        return true;
    return lkrn_runtime::write_fmt(
               "(f" + lkrn_runtime::int_text(w) + "." + lkrn_runtime::int_text(d) + ")", {v})
               .find('*') == std::string::npos;
}

std::string intensity_field(float v, int w, int d) {
    const std::string W = lkrn_runtime::int_text(w);
    for (int k = d; k >= 0; --k) {
        const std::string s =
            lkrn_runtime::write_fmt("(f" + W + "." + lkrn_runtime::int_text(k) + ")", {v});
        if (s.find('*') == std::string::npos)
            return s;
    }
    const float r = std::round(v);
    if (std::fabs(r) < 1.0E9f) {
        const std::string s = lkrn_runtime::write_fmt("(i" + W + ")", {static_cast<int>(r)});
        if (s.find('*') == std::string::npos)
            return s;
    }
    return lkrn_runtime::write_fmt("(f" + W + "." + lkrn_runtime::int_text(d) + ")", {v});
}

std::string fitted_f(float v, int w, int d) {
    std::string desc;
    for (; d > 0; --d) {
        desc = "(f" + lkrn_runtime::int_text(w) + "." + lkrn_runtime::int_text(d) + ")";
        if (lkrn_runtime::write_fmt(desc, {v}).find('*') == std::string::npos)
            break;
    }
    return "f" + lkrn_runtime::int_text(w) + "." + lkrn_runtime::int_text(d);
}

} // namespace lkrn_prf_detail
