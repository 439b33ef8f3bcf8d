/*
 * Writes the soft constraints of one phase as text on two output units, Listing and Summary.
 * Constraint_Listings limits the header's counts to the stored entries and then calls a helper for
 * each kind present, in the order distances, angles, moments. The helpers write a title and then
 * the rows, and those for distances and angles add the symmetry operators through
 * Write_Constraint_Operator on the listing. The restraint tables are only read here.
 */
#include "engine/setup/constraint_listings.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/setup/phase_common.h"
#include "engine/setup/phase_constraints.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using detail::ix;
using detail::Listing;
using detail::out;
using detail::Summary;

constexpr const char *Operator_Head = "    ITnum  Rotation part       Associated Translation";
constexpr const char *See_Listing = "    (See output file *.OUT for symmetry details)";

std::string name(const std::string &label) {
    return lkrn_text::fit(label, 4);
}

// The names of a constraint's atoms joined by "-", for the operator stop.
template <std::size_t N> std::string joined(const std::array<std::string, N> &labels) {
    // The dash goes before each label but the first, and the labels are trimmed, so "Fe1 " and "O2
    // " give "Fe1-O2".
    std::string s;
    for (std::size_t i = 0; i < N; ++i)
        s += (i ? "-" : "") + std::string(lkrn_text::trim(labels[i]));
    return s;
}

// Only the listing gets blank lines around the title; the summary gets the title alone.
void title(const char *text, int iph) {
    detail::line(Listing, "");
    out(Listing, "(a,i3)", {text, iph});
    detail::line(Listing, "");
    out(Summary, "(a,i3)", {text, iph});
}

lkrn_vec3::Vec3 vec(const std::array<float, 3> &v) {
    return {v[0], v[1], v[2]};
}

// n must not exceed the stored entries, as the list is indexed without a check;
// Constraint_Listings sees to that.
void distances(int iph, int n) {
    const auto &list = t::Soft_Restraint_Table[ix(iph)].Distances;
    title(" => Constraints on distances for phase", iph);
    for (int i = 0; i < n; ++i) {
        const auto &d = list[static_cast<std::size_t>(i)];
        // The list keeps views: the names must outlive it.
        const std::string n1 = name(d.Dis_Labels[0]), n2 = name(d.Dis_Labels[1]);
        // One row serves both units, so the two outputs show the same values. Its order must match
        // the format: five texts, the value, a text, the error.
        const lkrn_runtime::OutList row{
            "    Distance between ",  n1,         " and ", n2, " is ", d.Dis_Value,
            " with standard error: ", d.Dis_Sigma};
        out(Listing, "(5a,f9.5,a,f9.5)", row);
        detail::line(Listing, " -> The following operation will be applied to the second atom:");
        detail::line(Listing, Operator_Head);
        Write_Constraint_Operator(Listing, d.Dis_Symop, vec(d.Dis_Trans), joined(d.Dis_Labels));
        out(Summary, "(5a,f9.5,a,f9.5)", row);
    }
    // The summary rows carry no operators, so one pointer to the listing closes the block.
    detail::line(Summary, See_Listing);
}

void angles(int iph, int n) {
    const auto &list = t::Soft_Restraint_Table[ix(iph)].Angles;
    title(" => Constraints on angles for phase", iph);
    for (int i = 0; i < n; ++i) {
        const auto &a = list[static_cast<std::size_t>(i)];
        const std::string n1 = name(a.Ang_Labels[0]), n2 = name(a.Ang_Labels[1]),
                          n3 = name(a.Ang_Labels[2]);
        // The third name makes seven texts before the value, hence 7a in the format where
        // distances have 5a.
        const lkrn_runtime::OutList row{
            "    Angle between atoms ", n1,         ", ", n2, " and ", n3, " is ", a.Ang_Value,
            " with standard error: ",   a.Ang_Sigma};
        out(Listing, "(7a,f9.5,a,f9.5)", row);
        detail::line(Listing, " -> The following operation will be applied to the second and "
                              "third atoms:");
        detail::line(Listing, Operator_Head);
        // The first atom stays where it is; the two operators belong to the second and third
        // atoms. Both calls pass all three names.
        for (std::size_t o = 0; o < 2; ++o)
            Write_Constraint_Operator(Listing, a.Ang_Symop[o], vec(a.Ang_Trans[o]),
                                      joined(a.Ang_Labels));
        out(Summary, "(7a,f9.5,a,f9.5)", row);
    }
    detail::line(Summary, See_Listing);
}

void moments(int iph, int n) {
    const auto &list = t::Soft_Restraint_Table[ix(iph)].Moments;
    title(" => Constraints on magnetic moments for phase", iph);
    for (int i = 0; i < n; ++i) {
        const auto &m = list[static_cast<std::size_t>(i)];
        const std::string label = lkrn_text::fit(m.Mom_Label, 2);
        // Moments have no operators, so both units get the same text and no pointer to the listing
        // follows.
        for (int u : {Listing, Summary}) {
            out(u, "(3a,f8.3,a,f8.5)",
                {"    Moment of ", label, " is ", m.Mom_Value,
                 " with standard error: ", m.Mom_Sigma});
            detail::line(u, "");
        }
    }
}

} // namespace

void Constraint_Listings(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    const auto &set = t::Soft_Restraint_Table[ix(iph)];
    // The counts of the header, as far as the reader stored entries.
    const int nd = std::min(h.Dis, static_cast<int>(set.Distances.size()));
    const int na = std::min(h.Ang, static_cast<int>(set.Angles.size()));
    const int nm = std::min(h.Mom, static_cast<int>(set.Moments.size()));
    // A count of 0 or less skips the helper, so that no title appears without rows. With 5 angles
    // in the header and 3 stored, na is 3.
    if (nd > 0)
        distances(iph, nd);
    if (na > 0)
        angles(iph, na);
    if (nm > 0)
        moments(iph, nm);
}

} // namespace lkrn_setup_phases
