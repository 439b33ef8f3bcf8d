// The refinement program's profile file in IGOR text form: WAVES blocks of the profile, the
// Bragg positions of each phase and the excluded regions, read up to the first command line.
#include "plotter-older/result-files/cvl_prf_igor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

namespace {

// Takes the rest of unit 1 into memory, sizes the arrays from the number of lines, then walks the
// lines and lets each WAVES header choose what the following rows mean. Profile rows fill curves
// 1-3, phase positions fill curve 4 with their H_ref records, and region limits go to ALOW and
// AHIGH. Unit 1 must be open before the call. An early return leaves success_flag at 0; reaching
// the end sets it to 1 and marks x as 2theta.
constexpr int Unit = 1;

bool starts(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

// The column counts from 1, so column 16 of "WAVES     Phase3" is the 3 just after the word. A
// short line or another character gives -1, which the callers turn into row 0 or no region.
int digit_at(const std::string &line, std::size_t column) {
    if (line.size() < column || line[column - 1] < '0' || line[column - 1] > '9')
        return -1;
    return line[column - 1] - '0';
}

} // namespace

void lecture_fichier_prf2() {
    const std::string name(lkrn_text::trim(cp::data_file_name));
    cp::nb_phases = 0;
    cp::nombre_de_points(4) = 0;
    cp::nb_excluded_regions = 0;
    // The rest of the file, so that the arrays can take every block before it is stored.
    std::vector<std::string> lines;
    // The status that ends the loop stays in cp::ios for the handler below to judge.
    for (std::string line; (cp::ios = rt::read_record(Unit, line)) == 0;)
        lines.push_back(line);
    macros::gestion_des_erreurs(name, "Error reading IGOR line !");
    if (!cp::success_flag)
        return;
    // A stored point or tick uses up one line, so the line count bounds both lists and the loops
    // below can index without a check.
    const int most = static_cast<int>(lines.size());
    verif_allocate_xy(most);
    // Tried only after the first growth went through, because this call sets allocation_ok again
    // and would hide the earlier failure.
    if (allocation_ok)
        verif_allocate_reflexions(most);
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    std::size_t at = 0;
    const auto next = [&](std::string &line) {
        if (at >= lines.size())
            return false;
        line = lines[at++];
        return true;
    };
    // A value read from a line already read, judged by the handler with the step's message.
    const auto values = [&](const std::string &line, std::span<const rt::In> targets,
                            std::string_view message) {
        cp::ios = rt::read_list(line, targets);
        macros::gestion_des_erreurs(name, message);
        return cp::success_flag != 0;
    };
    // A missing BEGIN is said, and the reading goes on.
    const auto begin_line = [&] {
        std::string line;
        if (!next(line))
            return false;
        // The line is used up whether or not it is BEGIN. The message leaves success_flag at 0, so
        // it is set back to 1 for the reading to go on.
        if (!starts(line, "BEGIN"))
            info_erroneous_format();
        cp::success_flag = 1;
        return true;
    };
    // Runs on over all phase blocks, so a second phase is appended to curve 4 behind the first.
    int ticks = 0;
    std::string line;
    while (next(line)) {
        const bool full = starts(line, "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
        const bool calc = !full && starts(line, "WAVES     TwoTheta,       Icalc");
        if (full || calc) {
            if (!begin_line())
                break;
            const char *message = full ? "Error reading \"X Yobs Ycalc Ydiff\" line !"
                                       : "Error reading \"X Y\" line !";
            int j = 0;
            bool closed = false;
            while (next(line)) {
                if (starts(line, "END")) {
                    closed = true;
                    break;
                }
                float x = 0, a = 0, b = 0, d = 0;
                const rt::In f[4] = {x, a, b, d}, c[2] = {x, a};
                // The spans keep the two lengths, four targets or two; bare arrays would decay to
                // pointers here.
                if (!values(line, full ? std::span<const rt::In>(f) : std::span<const rt::In>(c),
                            message))
                    return;
                ++j;
                cp::X(j, 1) = cp::X(j, 2) = cp::X(j, 3) = x;
                cp::Y(j, 1) = a;
                // A two-column row has one intensity, which goes to both Y curves: "10.0 250"
                // gives 250 in each.
                cp::Y(j, 2) = full ? b : a;
            }
            // A block that the file ends inside is not shown half read.
            if (!closed) {
                cp::success_flag = 0;
                return;
            }
            for (int k = 1; k <= 3; ++k)
                cp::nombre_de_points(k) = j;
        } else if (starts(line, "WAVES     Phase")) {
            ++cp::nb_phases;
            const int p = digit_at(line, 16);
            if (!begin_line())
                break;
            bool closed = false;
            while (next(line)) {
                if (starts(line, "END")) {
                    closed = true;
                    break;
                }
                float x = 0, dropped = 0;
                const rt::In t[2] = {x, dropped};
                if (!values(line, t, "Error reading \"X_ref    Ydiff\" line !"))
                    return;
                ++ticks;
                cp::X(ticks, 4) = x;
                // The row comes from the header's digit, not from nb_phases, which counts the
                // headers met.
                cp::H_ref(ticks).tick_row = std::max(p, 0);
                cp::H_ref(ticks).hkl_label = "(  ?  ?  ?)";
            }
            if (!closed) {
                cp::success_flag = 0;
                return;
            }
            cp::nombre_de_points(4) = ticks;
        } else if (starts(line, "WAVES Excrg")) {
            const int r = digit_at(line, 12);
            if (!begin_line())
                break;
            float lo = 0, hi = 0, dropped = 0;
            std::string low_line, high_line;
            if (!next(low_line) || !next(high_line)) {
                cp::success_flag = 0;
                return;
            }
            const rt::In l[2] = {lo, dropped};
            if (!values(low_line, l, "Error reading \"ALOW Ydiff\" line !"))
                return;
            const rt::In h[2] = {hi, dropped};
            if (!values(high_line, h, "Error reading \"AHIGH Ydiff\" line !"))
                return;
            // A digit the region table cannot hold is no region.
            if (r >= 1 && r <= cp::ALOW.size()) {
                cp::ALOW(r) = std::min(lo, hi);
                cp::AHIGH(r) = std::max(lo, hi);
                // The count is the highest number seen, so region 3 read before region 1 already
                // gives 3.
                cp::nb_excluded_regions = std::max(cp::nb_excluded_regions, r);
            }
        } else if (starts(line, "X")) {
            break;
        }
    }
    cp::data_2theta = true;
    cp::data_tof = cp::data_energy = false;
    cp::success_flag = 1;
}

} // namespace curvista_result_files
