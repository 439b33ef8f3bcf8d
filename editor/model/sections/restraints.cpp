/*
 * Supplies the texts and code conversions for symmetry rotations, and copies the model's limit
 * lines, linear restraints and soft restraints to one record and back. Loading bounds each count
 * by what the tables can hold, while storing takes its counts from the record and relies on the
 * caller to keep them within those limits. Soft restraints are handled for phase 1 only.
 */
#include "editor/model/sections/restraints.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

// Positions matter here: the two conversions below compute them. Options 1, 2 and 27 are a blank
// and two headings, 3 to 26 are codes 1 to 24, and 28 to 39 are codes 25 to 36. Inserting a text
// means changing both conversions.
const std::vector<std::string> &Rotation_Options() {
    static const std::vector<std::string> o = {" ",
                                               "Non-Hexagonal Frames",
                                               "( x, y, z)",
                                               "(-x,-y, z)",
                                               "(-x, y,-z)",
                                               "( x,-y,-z)",
                                               "( z, x, y)",
                                               "( z,-x,-y)",
                                               "(-z,-x, y)",
                                               "(-z, x,-y)",
                                               "( y, z, x)",
                                               "(-y, z,-x)",
                                               "( y,-z,-x)",
                                               "(-y,-z, x)",
                                               "( y, x,-z)",
                                               "(-y,-x,-z)",
                                               "( y,-x, z)",
                                               "(-y, x, z)",
                                               "( x, z,-y)",
                                               "(-x, z, y)",
                                               "(-x,-z,-y)",
                                               "( x,-z, y)",
                                               "( z, y,-x)",
                                               "( z,-y, x)",
                                               "(-z, y, x)",
                                               "(-z,-y,-x)",
                                               "Hexagonal Frames",
                                               "( x,    y, z)",
                                               "(  -y, x-y, z)",
                                               "(-x+y,-x  , z)",
                                               "(-x   ,   -y, z)",
                                               "(   y,-x+y, z)",
                                               "( x-y, x  , z)",
                                               "(    y, x  ,-z)",
                                               "( x-y,   -y,-z)",
                                               "(-x   ,-x+y,-z)",
                                               "(   -y,-x   ,-z)",
                                               "(-x+y,   y,-z)",
                                               "( x   , x-y,-z)"};
    return o;
}

// The sign is dropped, so 5 and -5 both give option 7. Code 25 gives 28, one further on because of
// the second heading. Zero and codes beyond 36 give the blank option.
int Rotation_Option(int code) {
    const int a = std::abs(code);
    if (a >= 1 && a <= 24)
        return a + 2;
    if (a >= 25 && a <= 36)
        return a + 3;
    return 1;
}

// Undoes Rotation_Option but always gives a positive code, so a caller that needs the sign must
// keep it. For the blank and the headings it returns false and leaves code untouched.
bool Rotation_Code(int option, int &code) {
    if (option >= 3 && option <= 26) {
        code = option - 2;
        return true;
    }
    if (option >= 28 && option <= 39) {
        code = option - 3;
        return true;
    }
    return false;
}

const std::string &Rotation_Option_Text(int option) {
    const auto &o = Rotation_Options();
    // An option outside the list shows the nearest end: 0 gives the blank, 50 the last rotation.
    return o[static_cast<std::size_t>(std::clamp(option, 1, static_cast<int>(o.size())) - 1)];
}

std::string Translation_Text(const std::array<float, 3> &v, int width, int decimals) {
    // Width 8 and 4 decimals build "(3f8.4)", three fields side by side.
    const std::string f =
        "(3f" + lkrn_runtime::int_text(width) + "." + lkrn_runtime::int_text(decimals) + ")";
    return lkrn_runtime::write_fmt(f, {v[0], v[1], v[2]});
}

std::string Relation_Row_Label(int row) {
    std::string n = lkrn_runtime::int_text(row);
    // Pads one-digit rows so that labels up to row 99 have equal length.
    if (n.size() < 2)
        n.resize(2, ' ');
    return "Relation #" + n;
}

namespace {

namespace t = lkrn_engine_tables;

int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}

} // namespace

// One bound serves both for the number of limit lines and for the parameter numbers they name, so
// it is the smallest of the sizes involved.
int Limit_Capacity() {
    const auto &wa = lkrn_work_arrays::Work_Arrays;
    return std::min({lkrn_run_dimensions::Run_Dimensions.MaxPARAM, static_cast<int>(wa.ILI.size()),
                     static_cast<int>(wa.VLIM1.size()), static_cast<int>(wa.NAMPAR.size())});
}

bool Moments_Kept(int ph) {
    // The sign of Jbt does not matter: -1 and -5 count as 1 and 5 do.
    const int j = std::abs(t::Phase_Header(ph).Jbt);
    return j == 1 || j == 5;
}

Restraints Load_Restraints() {
    Restraints r;
    auto &wa = lkrn_work_arrays::Work_Arrays;
    const int cap = Limit_Capacity();
    for (int i = 1; i <= std::clamp(t::Nre, 0, cap); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        Limit_Row row;
        const int n = wa.ILI(k);
        // The range and name are indexed by parameter number, the step and boundary by line. If
        // the first line names parameter 7, its range is at index 6 and its step at index 0. A
        // line whose number is out of range still gets a row, with its step and boundary, so rows
        // stay in step with lines.
        if (n >= 1 && n <= cap) {
            const auto m = static_cast<std::size_t>(n - 1);
            row.n = n;
            row.lo = wa.VLIM1(m);
            row.hi = wa.VLIM2(m);
            row.name = std::string(wa.NAMPAR(m));
        }
        row.step = wa.DVX(k);
        row.bound = wa.JPOUT(k) ? 1 : 0;
        r.limits.push_back(row);
    }
    const int nli = std::clamp(t::NLI, 0, t::Max_Linear_Restraints);
    r.linear.assign(t::Linear_Restraint_Table.begin(), t::Linear_Restraint_Table.begin() + nli);
    if (nph() > 0) {
        const auto &h = t::Phase_Header(1);
        r.dis = std::clamp(h.Dis, 0, t::Max_Soft_Restraints);
        r.ang = std::clamp(h.Ang, 0, t::Max_Soft_Restraints);
        r.mom = std::clamp(h.Mom, 0, t::Max_Soft_Restraints);
        r.soft = t::Soft_Restraint_Table(1);
    }
    return r;
}

// Returns a copy, so editing it does not touch the model. The row is not checked against NLI, only
// forced into the table.
t::Linear_Restraint_Type Linear_Row_Start(int row) {
    return t::Linear_Restraint_Table[static_cast<std::size_t>(
        std::clamp(row, 1, t::Max_Linear_Restraints) - 1)];
}

// Each limit row needs an n from 1 up to Limit_Capacity(), because n - 1 is used as an index, and
// there may be no more linear rows than Max_Linear_Restraints.
void Store_Restraints(const Restraints &r) {
    auto &wa = lkrn_work_arrays::Work_Arrays;
    t::Nre = static_cast<int>(r.limits.size());
    for (std::size_t i = 0; i < r.limits.size(); ++i) {
        const auto &l = r.limits[i];
        wa.ILI(i) = l.n;
        // Two lines on the same parameter share one range and name, so the later line's values
        // stand.
        wa.VLIM1(static_cast<std::size_t>(l.n - 1)) = l.lo;
        wa.VLIM2(static_cast<std::size_t>(l.n - 1)) = l.hi;
        wa.DVX(i) = l.step;
        wa.JPOUT(i) = l.bound;
        wa.NAMPAR.set(static_cast<std::size_t>(l.n - 1), l.name);
    }
    t::NLI = static_cast<int>(r.linear.size());
    // Only the rows given are written; those past the new NLI keep their contents.
    std::copy(r.linear.begin(), r.linear.end(), t::Linear_Restraint_Table.begin());
    if (nph() > 0) {
        auto &h = t::Phase_Header(1);
        h.Dis = r.dis;
        h.Ang = r.ang;
        h.Mom = r.mom;
        t::Soft_Restraint_Table(1) = r.soft;
    }
}

} // namespace lkrn_vosil
