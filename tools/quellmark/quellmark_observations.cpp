/*
 * Reads observed reflections, single or grouped as powder observations, into the shared
 * Optimiser_Observations and the caller's lists. Both readers take the wavelength from the third
 * line of a .int file, then check the records one by one, and compute multiplicity and
 * sin(theta)/lambda once the file is closed or as each record is read. A reflection record that
 * cannot be used raises the error flag and ends the reading with the unit closed, so the caller
 * must test Err_Obs before it uses the lists. The powder reader builds two linked results: the
 * observation groups, and the distinct reflections that their members point to by number.
 */
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/file_names.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/quellmark/quellmark.h"

namespace lkrn_quellmark {

namespace rt = lkrn_runtime;
namespace ru = lkrn_reflections_utilities;

namespace {

void obs_error(const std::string &message, int line = 0) {
    Optimiser_Observations.Err_Obs = true;
    Optimiser_Observations.Err_Obs_Mess = message.substr(0, 256);
    Optimiser_Observations.Err_Obs_Line = line;
}

// A record of reflections that does not read stops the reading: a cut or garbled list would
// otherwise be refined as if it were whole.
void unreadable_record(std::string_view file, int line, std::string_view wanted) {
    obs_error("  Error reading the reflection (" + std::string(wanted) + ") at line " +
                  rt::int_text(line) + " of the file: " + std::string(lkrn_text::trim(file)),
              line);
}

void index_beyond(std::string_view file, int line) {
    obs_error("  An index beyond 999 in the reflection at line " + rt::int_text(line) +
                  " of the file: " + std::string(lkrn_text::trim(file)),
              line);
}

void no_reflection(std::string_view file) {
    obs_error("  No reflection in the file: " + std::string(lkrn_text::trim(file)));
}

// The refinement program's file of X-ray powder clusters holds, after the wavelength, a line of
// the monochromator's cos^2(2theta) and the polarisation: two reals and no reflection, whose
// first value no index is written as.
bool xray_cluster_line(const std::string &record) {
    const std::string_view text = lkrn_text::trim(record);
    // The first word ends at a blank or a comma. In "0.8 0.5" it is 0.8, whose point marks a
    // header line; in "1 0 2 35.1 0.9" it is 1, so the record is kept as a reflection although
    // reals follow.
    const std::string_view first = text.substr(0, text.find_first_of(" ,"));
    float cthm = 0.0f, polarisation = 0.0f;
    return first.find('.') != std::string_view::npos &&
           rt::read_list(record, {cthm, polarisation}) == 0;
}

} // namespace

// The caller's list is emptied before the file is opened, so after an error it holds nothing
// rather than the reflections of an earlier reading.
void Read_SX_Observations(std::string_view file, const Cell_Type &cell, const Space_Group_Type &spg,
                          bool friedel, ru::Reflection_List_Type &reflections) {
    auto &O = Optimiser_Observations;
    reflections = ru::Reflection_List_Type{};
    int u = 0;
    lkrn_string_utilities::get_logunit(u);
    rt::write_record(Console, "  Logical unit " + rt::list_directed(u));
    if (u < 0 || rt::open_unit(u, file,
                               {.status = rt::Status::Old,
                                .action = rt::Action::Read,
                                .position = rt::Position::Rewind}) != 0) {
        obs_error("  Error opening the file: " + std::string(lkrn_text::trim(file)));
        return;
    }
    const bool int_layout = rt::find_in_own_name(file, ".int") != std::string_view::npos;
    int n = 0;
    // The line count sizes the arrays and bounds the loop; the number really read replaces it
    // later. A .int file of 10 lines has 3 of header, which leaves at most 7 reflections, and one
    // shorter than its header is raised to 0 below instead of giving a negative size.
    lkrn_string_utilities::number_lines(file, n);
    if (int_layout)
        n -= 3;
    n = std::max(n, 0);
    const auto nn = static_cast<std::size_t>(n);
    O.Obs_Two_Theta.assign(nn, 0.0f);
    std::vector<ru::Vec3i> h(nn);
    std::vector<float> fo(nn), sfo(nn), s(nn);
    if (int_layout) {
        std::string line;
        for (int i = 0; i < 2; ++i)
            if (rt::read_record(u, line) != 0)
                break;
        if (rt::read_list_unit(u, {O.Obs_Wavelength}) != 0) {
            rt::close_unit(u);
            obs_error("  Error reading the wavelength (third line) of the file: " +
                      std::string(file));
            return;
        }
        // sin(theta)/lambda needs a wavelength.
        if (O.Obs_Wavelength <= 0.0f) {
            rt::close_unit(u);
            obs_error("  Wavelength zero or negative in the file: " + std::string(file));
            return;
        }
    }
    int read = 0;
    int line_number = int_layout ? 3 : 0;
    bool header_end = int_layout;
    for (std::string record; read < n && rt::read_record(u, record) == 0;) {
        // Blank and header lines are counted too, so an error message gives the line's place in
        // the file and not the reflection's number.
        ++line_number;
        if (lkrn_text::trim(record).empty())
            continue;
        // The exchange drops the flag at the first non-blank record, so at most one line is passed
        // over as a header; any later record is treated as a reflection.
        if (std::exchange(header_end, false) && xray_cluster_line(record))
            continue;
        const auto i = static_cast<std::size_t>(read);
        int hh = 0, kk = 0, ll = 0;
        float f = 0.0f, sf = 0.0f, x1 = 0.0f, x2 = 0.0f, x3 = 0.0f, tth = 0.0f;
        // The .int layout has nine values. The three before 2theta are read just to reach it and
        // are not kept.
        const int ios = int_layout ? rt::read_list(record, {hh, kk, ll, f, sf, x1, x2, x3, tth})
                                   : rt::read_list(record, {hh, kk, ll, f, sf});
        if (ios != 0) {
            rt::close_unit(u);
            unreadable_record(file, line_number,
                              int_layout ? "h k l F sigma and three numbers, then 2theta"
                                         : "h k l F sigma");
            return;
        }
        // 0 0 0 is no reflection: it ends a SHELX HKLF list, whose F(000) would join the scale.
        if (hh == 0 && kk == 0 && ll == 0)
            break;
        if (!ru::hkl_listable(ru::Vec3i{hh, kk, ll})) {
            rt::close_unit(u);
            index_beyond(file, line_number);
            return;
        }
        // The count rises only once a record has passed every check, so blank lines and the header
        // line leave no gaps in the arrays.
        ++read;
        h[i] = {hh, kk, ll};
        // A negative F in the .int layout becomes a tiny positive value, so -3.2 is stored as
        // 1.0e-5. The other layout keeps the sign, and the sum further down takes absolute values.
        fo[i] = int_layout && f < 0.0f ? 1.0e-5f : f;
        sfo[i] = sf;
        if (int_layout) {
            O.Obs_Two_Theta[i] = tth;
            // Half of 2theta in radians gives theta. With a wavelength of 1.54 and 2theta of 30,
            // sin(15 degrees) is 0.2588 and s is about 0.168.
            s[i] = std::sin(tth * 0.5f * std::numbers::pi_v<float> / 180.0f) / O.Obs_Wavelength;
        } else {
            s[i] = ru::hs_i(h[i], cell);
        }
    }
    rt::close_unit(u);
    n = read;
    if (n == 0) {
        no_reflection(file);
        return;
    }
    // The order holds 1-based positions and starts as the file's own order. For a .int file it
    // stays so, which keeps Ref[j] in step with Obs_Two_Theta[j]; sorting one without the other
    // would give reflections the wrong angles.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i + 1;
    if (!int_layout && n > 0)
        lkrn_math_general::sort_r(s, n, order);
    // Only a .int file gives 2theta; the profile file computes the others from lambda.
    if (!int_layout)
        O.Obs_Two_Theta.clear();

    reflections.NRef = n;
    reflections.Ref.assign(static_cast<std::size_t>(n), ru::Reflection_Type{});
    O.Obs_Sum = 0.0f;
    for (int j = 0; j < n; ++j) {
        // If order[0] is 5, the fifth reflection read, at index 4, becomes Ref[0].
        const auto i = static_cast<std::size_t>(order[static_cast<std::size_t>(j)] - 1);
        auto &r = reflections.Ref[static_cast<std::size_t>(j)];
        r.H = h[i];
        r.Mult = ru::hkl_multi(h[i], spg, friedel);
        r.Fo = fo[i];
        r.SFo = sfo[i];
        r.S = s[i];
        // The caller refuses a run whose sum is not positive when observation terms are selected,
        // since no agreement could be formed from it.
        O.Obs_Sum += std::fabs(fo[i]);
    }
}

} // namespace lkrn_quellmark

namespace lkrn_quellmark {

// Reads reflections that may overlap: several lines share one observed intensity, given on the
// last line of their group.
void Read_Powder_Observations(std::string_view file, const Cell_Type &cell,
                              const Space_Group_Type &spg, bool friedel,
                              Powder_Obs_List_Type &groups, ru::Reflection_List_Type &reflections) {
    auto &O = Optimiser_Observations;
    groups = Powder_Obs_List_Type{};
    reflections = ru::Reflection_List_Type{};
    int u = 0;
    lkrn_string_utilities::get_logunit(u);
    if (u < 0 || rt::open_unit(u, file,
                               {.status = rt::Status::Old,
                                .action = rt::Action::Read,
                                .position = rt::Position::Rewind}) != 0) {
        obs_error("  Error opening the file: " + std::string(lkrn_text::trim(file)));
        return;
    }
    int m = 0;
    lkrn_string_utilities::number_lines(file, m);
    m = std::max(m, 0);
    const bool int_layout = rt::find_in_own_name(file, ".int") != std::string_view::npos ||
                            rt::find_in_own_name(file, ".INT") != std::string_view::npos;
    if (int_layout) {
        std::string line;
        for (int i = 0; i < 2; ++i)
            if (const int ios = rt::read_record(u, line); ios != 0)
                Io_Stop(u, file, ios);
        // Unlike a bad reflection record, a header that does not read ends the run here, because
        // Io_Stop closes the unit and throws.
        if (const int ios = rt::read_list_unit(u, {O.Obs_Wavelength}); ios != 0)
            Io_Stop(u, file, ios);
    }

    // Reflections of closed groups: indices, group and position in it (1-based).
    struct Line {
        ru::Vec3i h;
        int group, position;
    };
    std::vector<Line> kept;
    Powder_Obs_Type open;
    std::vector<Powder_Obs_Type> closed;
    // Counting goes on from the records the unit has already passed, so the header lines are
    // included in the line named by an error.
    int line_number = static_cast<int>(rt::unit_record(u).value_or(0L));
    bool header_end = int_layout;
    for (std::string record;
         static_cast<int>(closed.size()) < m && rt::read_record(u, record) == 0;) {
        ++line_number;
        if (lkrn_text::trim(record).empty())
            continue;
        if (std::exchange(header_end, false) && xray_cluster_line(record))
            continue;
        int h = 0, k = 0, l = 0, code = 0;
        float f = 0.0f, sigma = 0.0f;
        if (rt::read_list(record, {h, k, l, f, sigma, code}) != 0) {
            rt::close_unit(u);
            unreadable_record(file, line_number, "h k l F sigma code");
            return;
        }
        if (h == 0 && k == 0 && l == 0)
            break;
        if (!ru::hkl_listable(ru::Vec3i{h, k, l})) {
            rt::close_unit(u);
            index_beyond(file, line_number);
            return;
        }
        // Members gather in the open group until a line with a positive F closes it. Lines with F
        // of 0, 0 and 120 make one group of three reflections with Gobs 120. Members still open
        // when the reading ends have no intensity and are dropped with the group.
        open.Hkl.push_back({h, k, l});
        open.Code.push_back(code);
        if (f > 0.0f) {
            open.NRef = static_cast<int>(open.Hkl.size());
            open.Gobs = f;
            open.SGobs = sigma;
            // The zeros hold a place for each member until the distinct reflections are numbered
            // after sorting.
            open.Ref.assign(open.Hkl.size(), 0);
            // The group is not yet in the closed list, so its 1-based number is the present size
            // plus one.
            const int g = static_cast<int>(closed.size()) + 1;
            for (int p = 1; p <= open.NRef; ++p)
                kept.push_back({open.Hkl[static_cast<std::size_t>(p - 1)], g, p});
            closed.push_back(std::move(open));
            // The moved-from group must be replaced by a fresh one before the next member is
            // added.
            open = Powder_Obs_Type{};
        }
    }
    rt::close_unit(u);
    groups.NObs = static_cast<int>(closed.size());
    groups.Obs = std::move(closed);
    // No absolute value is needed here, as a group closes only on a positive F.
    O.Obs_Sum = 0.0f;
    for (const auto &g : groups.Obs)
        O.Obs_Sum += g.Gobs;

    const int n = static_cast<int>(kept.size());
    if (n == 0) {
        no_reflection(file);
        return;
    }
    std::vector<float> s(kept.size());
    for (std::size_t j = 0; j < kept.size(); ++j)
        s[j] = ru::hs_i(kept[j].h, cell);
    std::vector<int> order(kept.size());
    // Equivalent reflections have the same sin(theta)/lambda, so sorting on it brings them near
    // each other for the comparison below.
    lkrn_math_general::sort_r(s, n, order);

    // Each reflection joins the distinct one whose first reflection it is equivalent to.
    int distinct = 0;
    // Index in kept of the reflection that began the current distinct one. It has no meaning while
    // distinct is 0, which is why that test comes first in the condition.
    std::size_t starter = 0;
    for (int j = 0; j < n; ++j) {
        const auto i = static_cast<std::size_t>(order[static_cast<std::size_t>(j)] - 1);
        if (distinct == 0 || !ru::hkl_equivi(kept[i].h, kept[starter].h, spg, friedel)) {
            ++distinct;
            starter = i;
            ru::Reflection_Type r;
            r.H = kept[i].h;
            // Fo and SFo are not set here, because the intensities belong to the groups and not to
            // single reflections.
            r.Mult = ru::hkl_multi(r.H, spg, friedel);
            r.S = s[i];
            reflections.Ref.push_back(r);
        }
        // The stored group and position lead back from the sorted order to the member. One at
        // group 2, position 3 that joins distinct reflection 7 sets Obs[1].Ref[2] to 7; the
        // numbers are 1-based, and resolution_cut compares them with NRef.
        auto &g = groups.Obs[static_cast<std::size_t>(kept[i].group - 1)];
        g.Ref[static_cast<std::size_t>(kept[i].position - 1)] = distinct;
    }
    reflections.NRef = distinct;
}

} // namespace lkrn_quellmark
