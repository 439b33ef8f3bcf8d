/*
 * Ends a run by saving the parameters and listing how strongly they are correlated.
 * Save_Parameters asks Save_Goes_To_New where the result belongs, records the answer in the global
 * Pcr and then calls the control file writer, whose errors are passed on as messages.
 * Write_Correlations works separately on the matrix and shifts in the shared work arrays and
 * prints to unit 7.
 */
#include "engine/results/parameter_save.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "engine/control_file/write_pcr.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_parameter_save {

namespace {

namespace t = lkrn_engine_tables;
namespace rg = lkrn_run_globals;
namespace rt = lkrn_runtime;

// The writer leaves its failure in the reader's state: the run goes on, and
// the user is told which file was not written.
void write_control_file() {
    // The state is shared, so an old error must be cleared before the call or it would be reported
    // as a failure of this write.
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 0;
    st.message_lines.line_count = 0;
    lkrn_write_pcr::Write_Pcr();
    if (st.error_code == 0)
        return;
    // The count is held to the lines that exist, so the loop cannot run past the array.
    const int n =
        std::clamp(st.message_lines.line_count, 0, static_cast<int>(st.message_lines.lines.size()));
    for (int i = 0; i < n; ++i) {
        const std::string &line = st.message_lines.lines[static_cast<std::size_t>(i)];
        lkrn_front_end::Write_Message(line);
        rt::write_unit(7, "(a)", {line});
    }
}

} // namespace

bool Save_Goes_To_New(float initial_chi2, float final_chi2, bool save_permission) {
    const float limit = 1.2f * initial_chi2;
    // The negated comparison also sends equality to the new file: from 2.0 the limit is 2.4, and a
    // final value of 2.4 or 2.5 goes there while 2.3 does not.
    return std::abs(t::Cry) < 2 && save_permission && t::Pcr != 2 && !(limit > final_chi2) &&
           rg::Sequential_Mode == 0;
}

void Save_Parameters(bool save_permission) {
    if (t::Pcr != 0) {
        const float final_chi2 = rg::Global_Chi2;
        if (Save_Goes_To_New(t::Initial_Chi2, final_chi2, save_permission)) {
            // Set before the write so that the writer already runs with the new value, and only
            // after the rule was asked, since the rule is false once Pcr is 2.
            t::Pcr = 2;
            write_control_file();
            lkrn_front_end::Write_Message(" W A R N I N G! ");
            lkrn_front_end::Write_Message(" Current parameters not saved to the current PCR file: "
                                          "final(Chi2) > 1.2*initial(Chi2) ");
            lkrn_front_end::Write_Message(
                " Current parameters are saved in a file of extension NEW ");
        } else {
            write_control_file();
        }
    }
    // Outside the test on Pcr, so the unit is closed even when nothing is saved.
    rt::close_unit(rg::Pcr_Unit);
}

std::string Inverse_Matrix_Format(int n) {
    // n in I3 fills the template's three columns; larger counts widen it.
    const std::string count = n >= 0 && n <= 999 ? rt::write_fmt("(i3)", {n}) : rt::int_text(n);
    return "(i4," + count + "g11.3,g14.3)";
}

void Write_Correlations() {
    const int n = rg::Refined_Parameter_Count;
    if (n < 2 || t::Mat == 0)
        return;
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t nn = static_cast<std::size_t>(n);
    // Guards every index used below; arrays smaller than the parameter count give no output at
    // all.
    if (nn > w.RJAC.rows() || nn > w.RJAC.cols() || nn > w.VX.size())
        return;
    if (t::Mat == 3) {
        rt::write_unit(7, "(/,a,/)", {" ==> Inverse of the LSQ matrix and final list of shifts:"});
        rt::OutList cols;
        for (int j = 1; j <= n; ++j)
            cols.add(j);
        // Four blanks match the i4 row number and i11 matches g11.3, so the headings stand over
        // their columns.
        rt::write_unit(7, "(4x,50i11)", cols);
        const std::string fmt = Inverse_Matrix_Format(n);
        for (std::size_t s = 0; s < nn; ++s) {
            rt::OutList row;
            row.add(static_cast<int>(s + 1));
            for (std::size_t j = 0; j < nn; ++j)
                row.add(static_cast<float>(w.RJAC(s, j)));
            row.add(static_cast<float>(w.VX(s)));
            rt::write_unit(7, fmt, row);
        }
    }
    rt::write_unit(7, "(/,/,a)", {" => Parameters with Correlation greater that 50% ==>"});
    for (std::size_t i = 0; i + 1 < nn; ++i)
        for (std::size_t j = i + 1; j < nn; ++j) {
            // The correlation is the element over the root of the product of its two diagonals:
            // 4.5 with diagonals 4 and 9 gives 4.5 / 6, or 75 %. A zero diagonal has no
            // correlation and is skipped.
            const double p = static_cast<double>(w.RJAC(i, i)) * static_cast<double>(w.RJAC(j, j));
            if (p == 0.0)
                continue;
            // When the diagonals differ in sign the root is taken of the magnitude and the sign
            // moves to the result.
            const double s = p < 0.0 ? -1.0 : 1.0;
            const double c =
                100.0 * static_cast<double>(w.RJAC(i, j)) * s / std::sqrt(std::fabs(p));
            if (!std::isfinite(c))
                continue;
            // Rounding comes before the test: 50.4 becomes 50 and is dropped, 50.5 becomes 51 and
            // is listed. Negative correlations never pass, however strong.
            const long k = std::lround(c);
            if (k <= 50)
                continue;
            const std::string with = lkrn_text::fit(w.NAMPAR(j), 20) + "  -> ";
            rt::write_unit(7, "(a,a,a,a,i4,a)",
                           {" -> Correlation of parameter: ", lkrn_text::fit(w.NAMPAR(i), 20),
                            "      with: ", with, static_cast<int>(k), "%"});
        }
}

} // namespace lkrn_parameter_save
