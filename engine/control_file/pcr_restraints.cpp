/*
 * Moves restraint and single-crystal data between control-file lines and the shared engine tables,
 * in matching read and write pairs. Each reader takes its item counts from values already held in
 * those tables (the phase header, or NLI), so these must be set before it is called. A reader
 * checks counts before it fills anything, pulls lines in a fixed order, and stops at the first
 * failure with a message left in the shared error state. The writers emit the same order from the
 * same tables, so a change of layout on one side needs its partner changed too.
 */
#include "engine/control_file/pcr_restraints.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_restraints {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
using lkrn_pcr_lines::Read_Data_Line;

// Turns a number counted from 1 into an array index. The argument must be at least 1, since 0
// would wrap to the largest std::size_t.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

void fail(const std::string &text) {
    lkrn_pcr_lines::Set_Pcr_Failure(text, 0);
}

// A restraint label (4 characters) names an atom when the two agree without
// their trailing blanks; letter case counts.
bool same_label(const std::string &atom, const std::string &label) {
    return lkrn_text::trim_right(atom) == lkrn_text::trim_right(label);
}

// Gives each restraint the numbers of the atoms of the phase that carry its
// labels: the first atom found for a label, except that while another label
// of the restraint is still missing, a later atom replaces it.
template <std::size_t N, class R>
void resolve_labels(std::vector<R> &list, int first_atom, int nat,
                    std::array<std::string, N> R::*labels, std::array<int, N> R::*atoms) {
    // One flag per label of each restraint, all false at the start because the vector
    // value-initialises its arrays.
    std::vector<std::array<bool, N>> found(list.size());
    // Atoms form the outer loop, so every restraint sees them in ascending number. With labels A
    // and B and atoms 5 = A, 6 = A, 7 = B, 8 = A, label A takes 5, then 6 as B is still missing,
    // then B takes 7 and the restraint is closed, so atom 8 changes nothing.
    for (int k = first_atom; k < first_atom + nat; ++k)
        for (std::size_t j = 0; j < list.size(); ++j) {
            auto &f = found[j];
            if (std::all_of(f.begin(), f.end(), [](bool b) { return b; }))
                continue;
            // The loop does not stop at a match, so one atom fills both places when a restraint
            // repeats a label.
            for (std::size_t l = 0; l < N; ++l)
                if (same_label(t::Atom(k), (list[j].*labels)[l])) {
                    (list[j].*atoms)[l] = k;
                    f[l] = true;
                }
        }
}

bool count_fits(int j, int n, const char *what) {
    if (n <= t::Max_Soft_Restraints)
        return true;
    fail(rt::write_fmt("(a,i3,a,i0,a,a,a,i0,a)",
                       {" => Phase#", j, ": ", n, " soft ", what, " restraints given, at most ",
                        t::Max_Soft_Restraints, " are allowed"}));
    return false;
}

// A code-100 message whose trailing blank is part of the text.
void fail_keeping_blanks(const std::string &text) {
    // Writes the error state directly instead of going through fail. All old lines are cleared
    // first, so nothing of an earlier message shows behind the single new line, which is cut at
    // 132 characters.
    auto &st = su::FindFMT_State;
    st.error_code = 100;
    for (auto &l : st.message_lines.lines)
        l.clear();
    st.message_lines.lines[0] = text.substr(0, 132);
    st.message_lines.line_count = 1;
}

} // namespace

void Read_Pcr_Soft_Restraints(int j) {
    const auto &h = t::Phase_Header(j);
    auto &set = t::Soft_Restraint_Table(j);
    // Records are appended below, so the set is emptied first; otherwise a second reading of the
    // phase would add to the first.
    set = {};
    // The tests short-circuit: the first count over the limit sets the message, and the phase is
    // left with an empty set.
    if (!count_fits(j, h.Dis, "distance") || !count_fits(j, h.Ang, "angle") ||
        !count_fits(j, h.Mom, "moment"))
        return;
    // Restraints hold atom numbers that run through all phases, not numbers within the phase. With
    // an offset of 12 and 5 atoms, the search covers 13 to 17.
    const int first = lkrn_pcr_atoms::Atom_Offset(j) + 1;
    std::string line;
    for (int i = 1; i <= h.Dis; ++i) {
        t::Distance_Restraint_Type d;
        auto &tr = d.Dis_Trans;
        // The template has one character per destination, in order: a digit for a text field, i
        // for an integer, f for a real. Template and list must be changed together.
        if (!Read_Data_Line(line, "44ifffff",
                            {d.Dis_Labels[0], d.Dis_Labels[1], d.Dis_Symop, tr[0], tr[1], tr[2],
                             d.Dis_Value, d.Dis_Sigma}))
            return;
        for (auto &l : d.Dis_Labels)
            l = lkrn_text::fit(l, 4);
        // A sigma of 0, a negative one or a vanishing one becomes 1.0E-5, which is also the
        // smallest step the writer's f10.5 field can show.
        if (d.Dis_Sigma < 1.0E-8f)
            d.Dis_Sigma = 1.0E-5f;
        set.Distances.push_back(d);
    }
    // Labels are resolved only once the whole block is read, so a failed line above leaves the
    // distances already stored without this step.
    resolve_labels(set.Distances, first, h.Nat, &t::Distance_Restraint_Type::Dis_Labels,
                   &t::Distance_Restraint_Type::Dis_Atoms);
    for (int i = 1; i <= h.Ang; ++i) {
        t::Angle_Restraint_Type a;
        auto &t1 = a.Ang_Trans[0];
        auto &t2 = a.Ang_Trans[1];
        // Thirteen destinations: three labels, two symmetry integers, two translations of three
        // reals each, then the angle and its sigma.
        if (!Read_Data_Line(line, "444iiffffffff",
                            {a.Ang_Labels[0], a.Ang_Labels[1], a.Ang_Labels[2], a.Ang_Symop[0],
                             a.Ang_Symop[1], t1[0], t1[1], t1[2], t2[0], t2[1], t2[2], a.Ang_Value,
                             a.Ang_Sigma}))
            return;
        for (auto &l : a.Ang_Labels)
            l = lkrn_text::fit(l, 4);
        // Same replacement as for distances, but with a limit of 1.0E-7 and a substitute of
        // 1.0E-4.
        if (a.Ang_Sigma < 1.0E-7f)
            a.Ang_Sigma = 1.0E-4f;
        set.Angles.push_back(a);
    }
    resolve_labels(set.Angles, first, h.Nat, &t::Angle_Restraint_Type::Ang_Labels,
                   &t::Angle_Restraint_Type::Ang_Atoms);
    for (int i = 1; i <= h.Mom; ++i) {
        t::Moment_Restraint_Type m;
        // A moment restraint keeps its two-character label as text: no atom numbers are looked up,
        // and its sigma is stored as read.
        if (!Read_Data_Line(line, "2ff", {m.Mom_Label, m.Mom_Value, m.Mom_Sigma}))
            return;
        m.Mom_Label = lkrn_text::fit(m.Mom_Label, 2);
        set.Moments.push_back(m);
    }
}

void Write_Pcr_Soft_Restraints(int unit, int j) {
    const auto &set = t::Soft_Restraint_Table(j);
    // Blocks come out in the order the reader expects: distances, angles, moments. An empty one
    // leaves out its heading as well.
    if (!set.Distances.empty()) {
        lkrn_pcr_records::Write_Text(unit, "! Soft distance constraints:");
        for (const auto &d : set.Distances)
            lkrn_pcr_records::Write_Record(unit, "(2(a,1x),i3,5(1x,f10.5))",
                                           {d.Dis_Labels[0], d.Dis_Labels[1], d.Dis_Symop,
                                            d.Dis_Trans[0], d.Dis_Trans[1], d.Dis_Trans[2],
                                            d.Dis_Value, d.Dis_Sigma});
    }
    if (!set.Angles.empty()) {
        lkrn_pcr_records::Write_Text(unit, "! Soft angle constraints:");
        // The sigma has its own blank and enough digits to read back as
        // written (a fixed two-decimal field lost small ones and abutted the
        // angle from 10 on).
        for (const auto &a : set.Angles)
            lkrn_pcr_records::Write_Record(
                unit, "(3(a,1x),i3,i4,2(1x,3f7.4),f7.2,1x,g12.5)",
                {a.Ang_Labels[0], a.Ang_Labels[1], a.Ang_Labels[2], a.Ang_Symop[0], a.Ang_Symop[1],
                 a.Ang_Trans[0][0], a.Ang_Trans[0][1], a.Ang_Trans[0][2], a.Ang_Trans[1][0],
                 a.Ang_Trans[1][1], a.Ang_Trans[1][2], a.Ang_Value, a.Ang_Sigma});
    }
    if (!set.Moments.empty()) {
        lkrn_pcr_records::Write_Text(unit, "! Soft moment constraints:");
        for (const auto &m : set.Moments)
            lkrn_pcr_records::Write_Record(unit, "(a2,f8.3,f8.5)",
                                           {m.Mom_Label, m.Mom_Value, m.Mom_Sigma});
    }
}

bool Read_Pcr_Sxtal_Conditions() {
    std::string line;
    int ub_mat = 0;
    if (!Read_Data_Line(
            line, "fiiffi",
            {t::Lambda_Int[0][0], t::Itypdata[0][0], t::Ipow[0][0], t::Polarp, t::Polarm, ub_mat}))
        return false;
    // Zero means no matrix lines follow; any other value makes the reader take one line per matrix
    // row.
    if (ub_mat == 0)
        return true;
    for (auto &row : t::UB_Matrix[0])
        if (!Read_Data_Line(line, "fff", {row[0], row[1], row[2]}))
            return false;
    // Set only after every row has been read, because the writer relies on this flag to decide
    // whether to print the matrix.
    t::UB_Given[0] = true;
    return true;
}

void Write_Pcr_Sxtal_Conditions(int unit) {
    lkrn_pcr_records::Write_Text(unit, "! Parameters for Single X-tal calculations");
    lkrn_pcr_records::Write_Text(unit, "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
    const bool ub = t::UB_Given[0];
    // The last field is rebuilt from the flag, so a file that gave 2 there is written back with 1.
    lkrn_pcr_records::Write_Record(
        unit, "(f8.4,2i8,2f10.5,i5)",
        {t::Lambda_Int[0][0], t::Itypdata[0][0], t::Ipow[0][0], t::Polarp, t::Polarm, ub ? 1 : 0});
    if (!ub)
        return;
    lkrn_pcr_records::Write_Text(unit, "! UB_matrix");
    for (const auto &row : t::UB_Matrix[0])
        lkrn_pcr_records::Write_Record(unit, "(3f12.6)", {row[0], row[1], row[2]});
}

bool Read_Pcr_Linear_Restraints() {
    const int nli = t::NLI;
    // Tested before the loop, which uses the set number to index a table of limited size.
    if (nli > t::Max_Linear_Restraints) {
        fail(rt::write_fmt("(a,i0,a,i0,a)", {" => NLI = ", nli,
                                             " sets of linear restraints given, "
                                             "at most ",
                                             t::Max_Linear_Restraints, " are allowed"}));
        return false;
    }
    // Returns false itself so that a failed read can set the message and leave in one statement.
    const auto read_error = [&] {
        fail_keeping_blanks(
            rt::write_fmt("(a,i3,a)", {" Error reading the", nli, " linear restraints# "}));
        return false;
    };
    // Parameter numbers must name a refinable parameter: at most the work
    // arrays' size, and at most the refined count when the file gives one.
    const int max_param = lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
    const int count = lkrn_run_globals::Refined_Parameter_Count;
    // With 40 refined parameters and room for 500 the limit is 40; with a count of 0 it is 500.
    const int top = count > 0 ? std::min(count, max_param) : max_param;
    std::string line;
    for (int s = 1; s <= nli; ++s) {
        auto &r = t::Linear_Restraint_Table[ix(s)];
        r = {};
        if (!Read_Data_Line(line, "8iff", {r.LR_Identifier, r.LR_N_Coeff, r.LR_Value, r.LR_Sigma}))
            return read_error();
        r.LR_Identifier = lkrn_text::fit(r.LR_Identifier, 8);
        const std::string name =
            rt::write_fmt("(a,i3,a,a,a)", {" => Linear restraint#", s, " (",
                                           std::string(lkrn_text::trim(r.LR_Identifier)), ")"});
        // Must come before the coefficient line is read, since this count sets how many entries of
        // the destination array are used.
        if (r.LR_N_Coeff < 0 || r.LR_N_Coeff > t::Max_Linear_Terms) {
            fail(rt::write_fmt("(a,a,i0,a,i0,a)",
                               {name, ": ", r.LR_N_Coeff, " coefficients given, 0 to ",
                                t::Max_Linear_Terms, " are allowed"}));
            return false;
        }
        // Its weight is 1/sigma^2.
        if (!(r.LR_Sigma > 0.0f)) {
            fail(name + ": the sigma must be above 0");
            return false;
        }
        // A set without terms has no coefficient line.
        if (r.LR_N_Coeff == 0)
            continue;
        // Destinations alternate coefficient and parameter number, spelled out for ten terms. A
        // change of Max_Linear_Terms needs this list, the template below and the writer's repeat
        // count changed as well.
        std::array<rt::In, 2 * t::Max_Linear_Terms> to{
            r.LR_Coeff[0], r.LR_Param[0], r.LR_Coeff[1], r.LR_Param[1], r.LR_Coeff[2],
            r.LR_Param[2], r.LR_Coeff[3], r.LR_Param[3], r.LR_Coeff[4], r.LR_Param[4],
            r.LR_Coeff[5], r.LR_Param[5], r.LR_Coeff[6], r.LR_Param[6], r.LR_Coeff[7],
            r.LR_Param[7], r.LR_Coeff[8], r.LR_Param[8], r.LR_Coeff[9], r.LR_Param[9]};
        const std::string templ = "fifififififififififi";
        // Two values per term: 3 coefficients give n = 6, so only the first three pairs are
        // filled.
        const std::size_t n = 2 * static_cast<std::size_t>(r.LR_N_Coeff);
        if (!Read_Data_Line(line, templ, std::span<const rt::In>(to.data(), n)))
            return read_error();
        for (int k = 0; k < r.LR_N_Coeff; ++k) {
            const int par = r.LR_Param[static_cast<std::size_t>(k)];
            if (par < 1 || par > top) {
                fail(rt::write_fmt("(a,a,i0,a,i0)",
                                   {name, ": parameter number ", par, " is outside 1..", top}));
                return false;
            }
        }
        // Unused places hold coefficient 0 and parameter 0, a number that the range check above
        // refuses for a used term.
        for (int k = r.LR_N_Coeff; k < t::Max_Linear_Terms; ++k) {
            r.LR_Coeff[static_cast<std::size_t>(k)] = 0.0f;
            r.LR_Param[static_cast<std::size_t>(k)] = 0;
        }
    }
    return true;
}

void Write_Pcr_Linear_Restraints(int unit) {
    if (t::NLI <= 0)
        return;
    lkrn_pcr_records::Write_Record(unit, "(a,i2,a)", {"!  Set of ", t::NLI, " linear restraints:"});
    lkrn_pcr_records::Write_Text(
        unit, "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
    // Capped at the table size, so an NLI above the limit cannot index past the end.
    for (int s = 1; s <= std::min(t::NLI, t::Max_Linear_Restraints); ++s) {
        const auto &r = t::Linear_Restraint_Table[ix(s)];
        lkrn_pcr_records::Write_Record(
            unit, "(a,i3,2f16.6,a,f16.6)",
            {lkrn_text::fit(r.LR_Identifier, 8), r.LR_N_Coeff, r.LR_Value, r.LR_Sigma,
             "          -> Current calculated value: ", r.LR_Calc_Value});
        // Mirrors the reader, which expects no coefficient line for a set without terms.
        if (r.LR_N_Coeff <= 0)
            continue;
        // Parameter numbers of three digits and more keep a blank before them.
        rt::OutList items;
        for (int k = 0; k < std::min(r.LR_N_Coeff, t::Max_Linear_Terms); ++k) {
            items.add(r.LR_Coeff[static_cast<std::size_t>(k)]);
            items.add(r.LR_Param[static_cast<std::size_t>(k)]);
        }
        // The ten repeats hold the largest set on one record, as the reader takes all terms of a
        // set from a single line.
        lkrn_pcr_records::Write_Record(unit, "(10(f8.4,1x,i4,1x))", items);
    }
}

} // namespace lkrn_pcr_restraints
