#include "engine/structure_factors/calculated_intensity_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_calculated_intensity_file {

void Write_Int_File(int phase, int pattern) {
    namespace t = lkrn_engine_tables;
    const auto ps = static_cast<std::size_t>(pattern - 1);
    const auto ph = static_cast<std::size_t>(phase - 1);
    const int u = Calculated_Int_Unit;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto &F = lkrn_integrated_tables::int_file(pattern, phase);
    const int nvk = t::Phase_Header[ph].Nvk;
    // The phase's own block: below the blocks of the phases before it.
    int offset = 0;
    for (std::size_t c = 0; c < ph; ++c)
        offset += t::Nref_Int[ps][c];
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    const int nref = t::Nref_Int[ps][ph];
    auto row = [&](int i) { return static_cast<std::size_t>(maxr - offset - i); };
    // The reader takes the columns of the format line the file declares: an intensity of 1E8
    // or more, or a jLP of 1000 or more at low angles, would be asterisks in F13.4 and F8.4,
    // so the file declares columns wide enough for its largest values, one blank before each.
    auto width = [](int w, float v) {
        if (!std::isfinite(v))
            return w;
        return std::max(w, 1 + static_cast<int>(lkrn_runtime::write_fmt("(f0.4)", {v}).size()));
    };
    int gw = 13, cw = 8;
    for (int i = 1; i <= nref; ++i) {
        gw = width(gw, ra.FOBS(row(i), ps));
        cw = width(cw, ra.CORR(row(i), ps));
    }
    const std::string head =
        std::string(nvk == 0 ? "(3i4," : "(4i4,") + "2f" + lkrn_runtime::int_text(gw) + ".4,i3,";
    // The items after the code, the correction first.
    auto tail = [&](int n) {
        if (cw == 8)
            return lkrn_runtime::int_text(n) + "f8.4)";
        return "f" + lkrn_runtime::int_text(cw) + ".4," +
               (n == 2 ? std::string() : lkrn_runtime::int_text(n - 1)) + "f8.4)";
    };
    lkrn_runtime::close_unit(u);
    lkrn_runtime::open_unit(u, lkrn_run_globals::Run_File_Names[0] + ".int",
                            {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write,
                             lkrn_runtime::Position::Rewind});
    lkrn_runtime::write_record(u, lkrn_text::trim(t::Title));
    lkrn_runtime::write_record(u, head + tail(4));
    const float lambda = t::Lambda_Int[ps][ph];
    const int ityp = t::Itypdata[ps][ph];
    // Peak clusters were calculated with their absorption and, for X-rays, the powder line that
    // a refinement reads: read back without them the file gave other intensities, or none.
    const bool clusters = std::abs(F.iPow) > 1;
    const int jtyp = t::Phase_Pattern[ph][ps].Jtyp; // 2: X-rays calculated
    const bool xray_line = clusters && (jtyp == 0 || jtyp == 2);
    auto write_xray_line = [&] {
        if (xray_line)
            lkrn_runtime::write_unit(u, "(3f10.5)", {F.Cthm, F.Pol_Const, F.MuR});
    };
    // Flipping ratios were calculated with the beam's polarisations: read back without them
    // the file would give other ratios.
    if (F.Has_UB || ityp == 2 || F.iPow == 2) {
        lkrn_runtime::write_record(u, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
        lkrn_runtime::write_unit(
            u, "(f8.4,2i8,2f10.5,i5)",
            {lambda, ityp, F.iPow, F.iPow == 2 ? F.MuR : F.polarp, F.polarm, F.Has_UB ? 1 : 0});
        write_xray_line();
        if (F.Has_UB)
            for (int i = 0; i < 3; ++i)
                lkrn_runtime::write_unit(u, "(3f9.4)", {F.UB(i, 0), F.UB(i, 1), F.UB(i, 2)});
    } else {
        lkrn_runtime::write_record(u, "!  Lambda  Itypdata  iPow ");
        lkrn_runtime::write_unit(u, "(f8.4,2i8)", {lambda, ityp, F.iPow});
        write_xray_line();
    }
    if (nvk == 0) {
        lkrn_runtime::write_record(
            u, "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
        // A flipping ratio with q = 0 is 1 whatever the moments: only those are left out. q = 1
        // (the scattering vector normal to the field, and every reflection without an
        // orientation matrix) carries the most.
        const bool flipping = ityp == 2;
        for (int i = 1; i <= nref; ++i) {
            const auto j = row(i);
            const float q = ra.GAM(j, ps);
            if (flipping && !(q > 0.0f && q <= 1.0f))
                continue;
            const auto h = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(j, ps));
            lkrn_runtime::write_unit(u, head + tail(2),
                                     {h.h, h.k, h.l, ra.FOBS(j, ps), 0.1f, 1, ra.CORR(j, ps), q});
        }
        return;
    }
    lkrn_runtime::write_unit(u, "(i5)", {nvk});
    for (int i = 1; i <= nvk; ++i)
        lkrn_runtime::write_unit(u, "(i5,3f10.5)",
                                 {i, t::Kvec_Param_Table.value(phase, i, 1),
                                  t::Kvec_Param_Table.value(phase, i, 2),
                                  t::Kvec_Param_Table.value(phase, i, 3)});
    lkrn_runtime::write_record(
        u, "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    for (int i = 1; i <= nref; ++i) {
        const auto j = row(i);
        const auto h = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(j, ps));
        const int iv = ra.IHKL(j, ps);
        float k[3] = {0, 0, 0};
        if (iv >= 1 && iv <= nvk)
            for (int c = 0; c < 3; ++c)
                k[c] = t::Kvec_Param_Table.value(phase, iv, c + 1);
        // y and q in F8.4 like the declared format, so that it reads them back.
        lkrn_runtime::write_unit(u, head + tail(5),
                                 {h.h, h.k, h.l, iv, ra.FOBS(j, ps), 0.1f, 1, ra.CORR(j, ps),
                                  ra.GAM(j, ps), static_cast<float>(h.h) + k[0],
                                  static_cast<float>(h.k) + k[1], static_cast<float>(h.l) + k[2]});
    }
}

} // namespace lkrn_calculated_intensity_file
