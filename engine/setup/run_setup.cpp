// The set-up pass of a run, in its fixed order of steps.
#include "engine/setup/run_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/codes/codewords.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/intensity_corrections.h"
#include "engine/reflections/laue_run.h"
#include "engine/reflections/resolution.h"
#include "engine/setup/broadening_symmetry.h"
#include "engine/setup/integrated_phase_block.h"
#include "engine/setup/numerical_profile.h"
#include "engine/setup/pattern_setup.h"
#include "engine/setup/phase_steps.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_run_setup {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace ph = lkrn_setup_phases;
namespace st = lkrn_scattering_tables;

namespace {

int npatt();

// The cylinder absorption of Hewat for time of flight, exp(-(c0 + c1 u) u) with u = ABSCOR1
// lambda and c1 < 0, is an attenuation only up to u = c0/(-c1): past it, at the longest
// wavelengths of the pattern, it amplifies by orders of magnitude (up to Infinity), and the
// scale and the sigmas follow it. Checked on the reflections the phase has in the pattern,
// with the coefficients the cycles use.
void tof_hewat_absorption_within_range() {
    namespace ic = lkrn_intensity_corrections;
    using lkrn_model_slots::Pattern_Slot;
    using lkrn_model_slots::Phase_Slot;
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    auto g14 = [](float v) { return std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {v}))); };
    for (int p = 1; p <= std::min(npatt(), ic::Max_Patterns); ++p) {
        const std::size_t q = static_cast<std::size_t>(p - 1);
        const auto &c = ic::Cylinder_Abs_Coeffs[q];
        if (t::Uni[q] != 1 || t::Iabscor[q] != 2 || !(c[1] < 0.0f))
            continue;
        const float sb = t::Pattern_Globals.value(p, Pattern_Slot::TOF_2Theta);
        int nref = 0;
        for (int iph = 1; iph <= t::Nph; ++iph)
            nref += lkrn_reflection_tables::phase_in_pattern(iph, p).NREF_PH;
        for (int iph = 1; iph <= t::Nph; ++iph) {
            const float abscor1 = t::Phase_Param_Table.value(iph, Phase_Slot::Shp1, p);
            if (!(abscor1 > 0.0f))
                continue;
            float dmax = 0.0f;
            for (int k = 0; k < nref; ++k) {
                const std::size_t n = static_cast<std::size_t>(k);
                if (lkrn_packed_hkl::Unpack_Hkl(r.IREFS(n, q)).phase == iph)
                    dmax = std::max(dmax, r.REFS(n, 3, q));
            }
            const float lambda = dmax * sb;
            float A = 1.0f, rho1 = 0.0f, rho2 = 0.0f;
            ic::Tof_Absorption(p, 2, abscor1, 0.0f, lambda, A, rho1, rho2);
            if (!(lambda > 0.0f) || A <= 1.0f)
                continue;
            // Past the largest float the factor is said by its exponent.
            const float u = abscor1 * lambda;
            const std::string factor =
                std::isfinite(A) ? g14(A) : "exp(" + g14(-(c[0] + c[1] * u) * u) + ")";
            const std::string line =
                rt::write_fmt("(a,i3,a,i3,a)", {" => Pattern", p, ", phase", iph, ": "}) +
                "ABSCOR1 = " + g14(abscor1) +
                " is beyond the range of the cylinder absorption formula (Hewat): its " +
                "absorption factor comes out " + factor + ", above 1, at the longest wavelength " +
                g14(lambda) + " (d = " + g14(dmax) +
                "); up to that wavelength it holds for ABSCOR1 up to " + g14(c[0] / -c[1] / lambda);
            rt::write_record(g::Listing_Unit, line);
            lkrn_front_end::Write_Message(line);
            lkrn_front_end::Stop_Warning(" The refinement stops; the control file is not rewritten",
                                         1);
        }
    }
}

constexpr int Sym_Unit = 3;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

void free_scattering_tables() {
    st::Remove_Chem_Info();
    st::Remove_Delta_Fp_Table();
    st::Remove_Magnetic_Form();
    st::Remove_Xray_Form();
}

} // namespace

void out7(std::string_view record) {
    rt::write_record(g::Listing_Unit, record);
}
void out8(std::string_view record) {
    rt::write_record(g::Summary_Unit, record);
}
void both(std::string_view record) {
    out7(record);
    out8(record);
}
void fmt7(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(g::Listing_Unit, fmt, items);
}
void fmt8(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(g::Summary_Unit, fmt, items);
}

void Stop_On_Open_Error() {
    if (g::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(g::Open_Error_Message, 1);
}

void Setup_Pattern_Steps() {
    // 1. Scattering tables.
    st::Set_Chem_Info();
    st::Set_Delta_Fp_Table();
    st::Set_Xray_Form();
    st::Set_Magnetic_Form();
    // 2. Codes normalised before anything is reported.
    lkrn_codewords::Decode_Codewords();
    lkrn_codewords::Compose_Codewords();
    // 3-5. Data files, title, pattern headers; the numerical profile is read
    // again in every run.
    Numerical_Profile_Read = false;
    if (npatt() > 0)
        Write_Data_File_Lines();
    Write_Summary_Title();
    for (int p = 1; p <= npatt(); ++p)
        Pattern_Conditions_Header(p);
    // 6-7.
    if (t::Cry == 2)
        Global_Search_Count();
    Write_Linear_Restraints();
    if (t::Cry == 3)
        Global_Search_Count();
    Open_Run_Summary_Files();
    // 8-13.
    Write_Output_Options();
    Cycle_Control();
    Background_Points_And_Regions();
    Scattering_Factors_Report();
    for (int p = 1; p <= npatt(); ++p)
        if (t::Res(p) != 0)
            lkrn_resolution::Write_Resolution_Info(p);
    Write_Parameter_Count();
    // 14. Pattern blocks and observed data.
    for (int p = 1; p <= npatt(); ++p) {
        if (g::Integrated_Intensity_Pattern(p) && t::Uni(p) != 10)
            continue;
        Pattern_Block(p);
    }
    // 15-16.
    Read_Background_Profiles();
    for (int p = 1; p <= npatt(); ++p)
        Initial_Background(p);
    Set_Anomalous_Indices();
}

void Run_Conditions_Setup() {
    Setup_Pattern_Steps();
    // 17. The phase report.
    for (int iph = 1; iph <= t::Nph; ++iph) {
        ph::Phase_Header_Block(iph);
        ph::Phase_Data_Block(iph);
        ph::Transformation_Matrix_Lines(iph);
        ph::Phase_Cell_Content(iph);
        for (int p = 1; p <= npatt(); ++p) {
            ph::Phase_Profile_Block(iph, p);
            ph::Check_Broadening_Symmetry(iph, p);
        }
        ph::Phase_Constraint_Listings(iph);
        for (int p = 1; p <= npatt(); ++p)
            ph::Phase_Reflections_And_Scattering(iph, p);
    }
    tof_hewat_absorption_within_range();
    // 18. Unique reflections and the assignment of Laue observations.
    lkrn_laue_run::Laue_Setup();
    // 19. The steps above may have changed codes.
    // A decoding error is positive and stays from step 2 on; the reader's
    // state may also hold the end (-1) of a data file read above, which is
    // no error of the codes.
    auto &status = lkrn_string_utilities::FindFMT_State;
    lkrn_codewords::Decode_Codewords();
    if (status.error_code > 0) {
        lkrn_front_end::Write_Message(" => W A R N I N G : error after modifying codes! ");
        return;
    }
    // 20.
    ph::Limits_Settings_And_Names();
    out7("  ");
    lkrn_front_end::Write_Message(" => End of preliminary calculations !");
    // 21. Pattern calculations need no well-posed least-squares problem.
    if (Any_Pattern_Calculation())
        return;
    // 22-23.
    ph::End_Of_Setup_Checks();
    if (t::Sym == 1)
        rt::close_unit(Sym_Unit);
    free_scattering_tables();
    ph::Set_Calculation_Modes();
}

} // namespace lkrn_run_setup
