#include "engine/control_file/pcr_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/codes/codewords.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/printed_units.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_limits {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_pcr_lines::Read_Data_Line;

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

int max_param() {
    return lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
}

// Whether the real/imaginary switch list is in the file.
bool switch_list_present() {
    return t::Search_Conditions.Var_Real_Imag != 0 && t::Nph >= 1 && t::Phase_Header[0].Isy == -2;
}

// The limit lines name parameters by number: only numbers inside the work
// arrays can be stored.
bool limit_count_fits() {
    if (t::Nre <= max_param())
        return true;
    lkrn_pcr_lines::Set_Pcr_Failure(
        rt::write_fmt("(a,i0,a,i0,a)", {" => Nre = ", t::Nre, " limit lines given, at most ",
                                        max_param(), " (MaxPARAM) are allowed"}),
        0);
    return false;
}

// The edit of a limit held as v and written as v times f: F12.4 when its four decimals give
// v back, otherwise the fewest more that do, after at least one blank, or exponent form. Four would
// move the box of the next run (a lower limit of 5E-5 on a width came back as 0, one of 2E-6 on a
// scale as 0.0000). An angle held in radians comes back through its conversion, within the
// rounding of that.
std::string limit_edit(float v, float f) {
    const float written = v * f;
    if (!std::isfinite(written))
        return "f12.4";
    for (int d = 4; d <= 13; ++d) {
        const std::string text(
            lkrn_text::trim(rt::write_fmt("(f40." + rt::int_text(d) + ")", {written})));
        float x = 0.0f;
        const bool read = rt::read_list(text, {x}) == 0;
        const bool back =
            read && (f == 1.0f ? x == v : std::fabs(x / f - v) <= 1.0e-6f * std::fabs(v));
        if (back)
            return d == 4 && text.size() < 12
                       ? "f12.4"
                       : "f" +
                             rt::int_text(
                                 std::max<long long>(12, static_cast<long long>(text.size()) + 1)) +
                             "." + rt::int_text(d);
    }
    // A limit below the reach of thirteen decimals (a lower limit of 1E-20 that keeps a value
    // above 0) goes in exponent form: in F it came back as 0.0000.
    float x = 0.0f;
    if (rt::read_list(lkrn_text::trim(rt::write_fmt("(es16.8)", {written})), {x}) == 0 &&
        (f == 1.0f ? x == v : std::fabs(x / f - v) <= 1.0e-6f * std::fabs(v)))
        return "es16.8";
    return "f12.4";
}

} // namespace

bool Read_Pcr_Limits() {
    if (t::Nre == 0)
        return true;
    if (!limit_count_fits())
        return false;
    auto &w = lkrn_work_arrays::Work_Arrays;
    const int count = std::min(lkrn_run_globals::Refined_Parameter_Count, max_param());
    for (int n = 1; n <= count; ++n) {
        w.NUMPAR(ix(n)) = 0;
        w.VLIM1(ix(n)) = 0.0f;
        w.VLIM2(ix(n)) = 0.0f;
    }
    std::string line;
    for (int m = 1; m <= t::Nre; ++m) {
        int n = 0, bound = 0;
        float low = 0, high = 0, step = 0;
        std::string name;
        if (!Read_Data_Line(line, "ifffi8", {n, low, high, step, bound, name}))
            return false;
        if (n < 1 || n > max_param()) {
            lkrn_pcr_lines::Set_Pcr_Failure(
                rt::write_fmt("(a,i0,a,i0,a,i0)", {" => Limit line ", m, ": parameter number ", n,
                                                   " is outside 1..", max_param()}),
                lkrn_string_utilities::FindFMT_State.line_number);
            return false;
        }
        w.ILI(ix(m)) = n;
        w.VLIM1(ix(n)) = low;
        w.VLIM2(ix(n)) = high;
        w.DVX(ix(m)) = step;
        w.JPOUT(ix(m)) = bound;
        w.NAMPAR.set(ix(n), name);
        w.NUMPAR(ix(n)) = 1;
        if (step < 0.0f) {
            w.DVX(ix(m)) = -step;
            w.VX(ix(m)) = 1.0f;
        }
    }
    return true;
}

bool Read_Pcr_Search_Conditions() {
    if (t::Cry != 2 && t::Cry != 3)
        return true;
    auto &w = lkrn_work_arrays::Work_Arrays;
    int top = 0;
    for (int m = 1; m <= t::Nre; ++m)
        top = std::max(top, w.ILI(ix(m)));
    lkrn_run_globals::Refined_Parameter_Count = top;
    auto &c = t::Search_Conditions;
    std::string line;
    if (t::Cry == 2)
        return Read_Data_Line(line, "iiii", {c.NCyclM, c.Nsolu, t::Num_Ref, c.Nscalef});
    if (!Read_Data_Line(
            line, "fffiiii",
            {c.T_ini, c.Anneal, c.Accept, c.NumTemps, c.NumThCyc, c.InitConf, c.Seed_Random}))
        return false;
    c.Seeds.fill(c.Seed_Random);
    c.SA_Chi2_Cost = c.Accept < 0.0f;
    if (c.SA_Chi2_Cost)
        c.Accept = -c.Accept;
    if (!Read_Data_Line(line, "iiiii", {c.NCyclM, c.Nsolu, t::Num_Ref, c.Nscalef, c.NAlgor}))
        return false;
    int unused1 = 0, unused2 = 0, unused3 = 0;
    if (!Read_Data_Line(line, "iiiii", {c.ISwap, c.Var_Real_Imag, unused1, unused2, unused3}))
        return false;
    if (!switch_list_present())
        return true;
    if (c.Var_Real_Imag > t::Max_Switch_Coefficients) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i0,a,i0,a)",
                          {" => Var-Real/Imag = ", c.Var_Real_Imag, ": at most ",
                           t::Max_Switch_Coefficients, " coefficients may switch"}),
            lkrn_string_utilities::FindFMT_State.line_number);
        return false;
    }
    auto &list = c.RealImag_Switch_List;
    list.fill(0);
    std::array<int, t::Max_Switch_Coefficients> all{};
    if (!Read_Data_Line(line, "iiiiiiiiiiii", {std::span<int>(all)}))
        return false;
    std::copy_n(all.begin(), std::max(c.Var_Real_Imag, 0), list.begin());
    return true;
}

void Write_Pcr_Limits(int unit) {
    if (t::Nre == 0)
        return;
    lkrn_codewords::Copy_Cell_Limits();
    auto &w = lkrn_work_arrays::Work_Arrays;
    const bool search = t::Cry > 2;
    lkrn_pcr_records::Write_Text(
        unit, search ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                     : "! Limits for selected parameters :");
    for (int m = 1; m <= std::min(t::Nre, max_param()); ++m) {
        const int n = w.ILI(ix(m));
        if (n < 1 || n > max_param())
            continue;
        float step = 0.0f;
        int bound = 0;
        if (search) {
            // A step given negative is written negative again; the model keeps the step it
            // holds, so that a second write gives the same line.
            step = w.VX(ix(m)) > 0.01f ? -std::max(w.DVX(ix(m)), 0.001f) : w.DVX(ix(m));
            bound = w.JPOUT(ix(m));
        }
        // Limits that follow an angle held in radians go back to the degrees they were read in.
        const float f = lkrn_printed_units::Limit_Factor(n);
        // A search step below the column's last decimal would come back as 0 (or one figure): a
        // next search that starts from the file's steps (NAlgor 1, fixed steps) could not move.
        const bool tiny = step != 0.0f && std::fabs(step * f) < 0.0001f;
        const float low = w.VLIM1(ix(n)), high = w.VLIM2(ix(n));
        lkrn_pcr_records::Write_Record(unit,
                                       "(i4," + limit_edit(low, f) + "," + limit_edit(high, f) +
                                           (tiny ? ",e12.4" : ",f12.4") + ",i4,2x,a)",
                                       {n, low * f, high * f, step * f, bound, w.NAMPAR(ix(n))});
    }
}

void Write_Pcr_Search_Conditions(int unit) {
    auto &c = t::Search_Conditions;
    if (t::Cry == 2) {
        lkrn_pcr_records::Write_Text(unit, "! Nconfg   Nsolu  Num_Ref  Nscalef");
        lkrn_pcr_records::Write_Record(unit, "(4i8)", {c.NCyclM, c.Nsolu, t::Num_Ref, c.Nscalef});
        return;
    }
    if (t::Cry != 3)
        return;
    // The sign that selects the Chi-squared cost is the file's: the model keeps the magnitude,
    // so that every write of one model gives it.
    const float accept = c.SA_Chi2_Cost ? -c.Accept : c.Accept;
    if (c.Seed_Random == 0) {
        lkrn_pcr_records::Write_Text(unit,
                                     "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
        lkrn_pcr_records::Write_Record(
            unit, "(f9.5,f9.4,f9.5,3i9)",
            {c.T_ini, c.Anneal, accept, c.NumTemps, c.NumThCyc, c.InitConf});
    } else {
        lkrn_pcr_records::Write_Text(
            unit, "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
        lkrn_pcr_records::Write_Record(
            unit, "(f9.5,f9.4,f9.5,3i9,i13)",
            {c.T_ini, c.Anneal, accept, c.NumTemps, c.NumThCyc, c.InitConf, c.Seed_Random});
    }
    lkrn_pcr_records::Write_Text(unit, "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
    lkrn_pcr_records::Write_Record(unit, "(5i8)",
                                   {c.NCyclM, c.Nsolu, t::Num_Ref, c.Nscalef, c.NAlgor});
    lkrn_pcr_records::Write_Text(unit, "! ISwap     Var-Real/Imag");
    lkrn_pcr_records::Write_Record(unit, "(2i8)", {c.ISwap, c.Var_Real_Imag});
    if (!switch_list_present())
        return;
    lkrn_pcr_records::Write_Text(unit, "! Coefficients for Real/Imag switch");
    // One line, as the reader reads it; a negative count still has its line.
    rt::OutList items;
    for (int k = 0; k < std::min(c.Var_Real_Imag, t::Max_Switch_Coefficients); ++k)
        items.add(c.RealImag_Switch_List[static_cast<std::size_t>(k)]);
    if (c.Var_Real_Imag < 0)
        items.add(0);
    lkrn_pcr_records::Write_Record(unit, "(12i8)", items);
}

} // namespace lkrn_pcr_limits
