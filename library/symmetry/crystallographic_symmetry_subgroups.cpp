// Translationengleiche subgroups and the multiplication table of a space group.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>

#include "library/symmetry/symmetry_routes.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

// Combines small sets of a parent group's operators into generator lists, keeps each resulting
// group that differs from those already kept, and separately tabulates operator products. Both
// functions rely on the order of the parent's list: the first n operators carry no centring, and
// in a centric group the second half of those n begins with the inversion. Subgroups are generated
// and matched through operator text, while the product table compares rotations and translations.
// The caller's array size limits the search, and only its first Num_SubGroups entries are results.
void get_t_subgroups(const Space_Group_Type &SpaceGroup, std::vector<Space_Group_Type> &SubGroups,
                     int &Num_SubGroups, std::vector<std::vector<bool>> *Membership) {
    const Space_Group_Type &g = SpaceGroup;
    for (auto &s : SubGroups)
        s = Space_Group_Type{};
    Num_SubGroups = 0;
    const int capacity = static_cast<int>(SubGroups.size());
    const int n = g.Centre_Kind == 1 ? g.Num_Reduced_Ops : 2 * g.Num_Reduced_Ops;
    auto text = [&](int i) { // 1-based, cut to 30 characters
        return i >= 1 && i <= static_cast<int>(g.SymopSymb.size())
                   ? g.SymopSymb[i - 1].substr(0, 30)
                   : std::string();
    };
    std::vector<std::string> centring;
    // Each centring translation opens a block of n operators, so with n = 8 the second one is read
    // from text(9). These texts go into every generator list, which keeps the parent's lattice in
    // each subgroup.
    for (int i = 2; i <= g.Num_Centring; ++i)
        centring.push_back(text((i - 1) * n + 1));
    const bool centric = g.Centre_Kind != 1;
    const std::string inversion = centric ? text(g.Num_Reduced_Ops + 1) : std::string();

    // a pass: the group of G, then with the inversion; false when the array is full
    auto pass = [&](std::vector<std::string> G, bool check_room) {
        // At most two rounds: G as given, then G with the inversion added if the parent is
        // centric. G is taken by value, so the added inversion does not reach the caller's list.
        for (bool with_inv = false;; with_inv = true) {
            if (check_room && Num_SubGroups >= capacity)
                return false;
            if (Num_SubGroups >= capacity)
                return true;
            Space_Group_Type &cand = SubGroups[Num_SubGroups];
            Set_SpaceGroup(" ", cand, &G, static_cast<int>(G.size()), "gen");
            // The candidate is built in the first free slot and counted only if it is new. A
            // duplicate ends the pass without trying the inversion, and its slot is reused by the
            // next candidate.
            for (int k = 0; k < Num_SubGroups; ++k)
                if (spgr_equal(cand, SubGroups[k]))
                    return true;
            get_hallsymb_from_gener(cand);
            ++Num_SubGroups;
            if (!centric || with_inv)
                return true;
            G.push_back(inversion);
        }
    };
    pass(centring, false);
    for (int i = 2; i <= n; ++i) {
        std::vector<std::string> G = centring;
        G.push_back(text(i));
        if (!pass(G, true))
            return;
    }
    // Unordered pairs with i < j, so n = 4 gives (2,3), (2,4) and (3,4).
    for (int i = 2; i <= n - 1; ++i)
        for (int j = i + 1; j <= n; ++j) {
            std::vector<std::string> G = centring;
            G.push_back(text(i));
            G.push_back(text(j));
            if (!pass(G, true))
                return;
        }
    // Reached only when the search was not cut short by a full array; otherwise Membership keeps
    // its previous content.
    if (!Membership)
        return;
    // each parent operator is searched among all the subgroup's operators
    Membership->assign(std::max(g.Multiplicity, 0), std::vector<bool>(Num_SubGroups, false));
    for (int k = 0; k < Num_SubGroups; ++k) {
        const Space_Group_Type &s = SubGroups[k];
        for (int m = 0; m < g.Multiplicity && m < static_cast<int>(g.SymopSymb.size()); ++m)
            (*Membership)[m][k] = std::find(s.SymopSymb.begin(), s.SymopSymb.end(),
                                            g.SymopSymb[m]) != s.SymopSymb.end();
    }
}

// The table is sized to the operators tabulated.
void set_spg_mult_table(const Space_Group_Type &SpaceGroup,
                        std::vector<std::vector<int>> &Mult_Table, std::optional<bool> Complete) {
    const Space_Group_Type &g = SpaceGroup;
    const bool all = Complete.value_or(false);
    const int n = std::min<int>(all                  ? g.Multiplicity
                                : g.Centre_Kind == 1 ? g.Num_Reduced_Ops
                                                     : 2 * g.Num_Reduced_Ops,
                                g.SymOp.size());
    // The complete list holds centred copies as rows of their own, so the translation test gets
    // 'P'; the short list passes the group's own letter.
    const std::string lat(1, all ? 'P' : g.Lattice_Letter);
    // Entries are 1-based operator numbers, so 0 means not filled. After an error the entries from
    // the failing product onward stay 0.
    Mult_Table.assign(std::max(n, 0), std::vector<int>(std::max(n, 0), 0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Symmetry_Operator_Type p = product_symop(g.SymOp[i], g.SymOp[j]);
            int found = 0;
            for (int k = 0; k < n && !found; ++k)
                if (p.Rot == g.SymOp[k].Rot && group_lattice_trans(p.Tr - g.SymOp[k].Tr, g, lat))
                    found = k + 1;
            if (!found) {
                set_error(" Problems constructing the multiplication Table of the space group: " +
                          std::string(trim_right(g.HM_Symbol)));
                return;
            }
            Mult_Table[i][j] = found;
        }
}

} // namespace lkrn_crystallographic_symmetry
