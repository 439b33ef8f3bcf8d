// Groups compared by their operators, and the text that builds a group's operators again:
// two files that name one group differently (a symbol in its default setting, a loop of
// operators in another origin) are told apart by what the operators do, not by their names.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <vector>

#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/symmetry_operator_24.h"

namespace lkrn_crystallographic_symmetry {

namespace {

// The group's operators reduced into the cell, as sortable exact keys; empty when an
// operator does not fit a key (never for a crystallographic rotation).
std::vector<unsigned long long> operator_keys(const Space_Group_Type &g) {
    const std::size_t n =
        std::min(g.SymOp.size(), static_cast<std::size_t>(std::max(g.Multiplicity, 0)));
    std::vector<unsigned long long> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned long long k = 0;
        if (!detail::key_of(detail::reduced(detail::op24_of(g.SymOp[i])), k))
            return {};
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The group built from text (a Hall symbol when hall), when it has the operators of g.
bool text_gives(std::string_view text, bool hall, const std::vector<unsigned long long> &keys) {
    if (lkrn_text::trim(text).empty())
        return false;
    const lkrn_error::State_Guard keep(ERR_Symm, ERR_Symm_Mess);
    Space_Group_Type built;
    if (hall)
        Set_SpaceGroup(text, built, nullptr, std::nullopt, std::string_view("HAL"));
    else
        Set_SpaceGroup(text, built);
    return !ERR_Symm && operator_keys(built) == keys;
}

} // namespace

bool same_group_operators(const Space_Group_Type &a, const Space_Group_Type &b) {
    if (a.Multiplicity <= 0 || a.Multiplicity != b.Multiplicity)
        return false;
    const std::vector<unsigned long long> ka = operator_keys(a);
    return !ka.empty() && ka == operator_keys(b);
}

bool same_group_but_origin(const Space_Group_Type &a, const Space_Group_Type &b) {
    if (a.Multiplicity <= 0 || a.Multiplicity != b.Multiplicity)
        return false;
    const std::vector<unsigned long long> ka = operator_keys(a);
    if (ka.empty())
        return false;
    const std::size_t n =
        std::min(b.SymOp.size(), static_cast<std::size_t>(std::max(b.Multiplicity, 0)));
    std::vector<detail::Op24> ops;
    for (std::size_t i = 0; i < n; ++i)
        ops.push_back(detail::op24_of(b.SymOp[i]));
    // Moving the origin to p makes (R, t) the operator (R, t + (R - I) p).
    for (int p0 = 0; p0 < detail::Op_Den; ++p0)
        for (int p1 = 0; p1 < detail::Op_Den; ++p1)
            for (int p2 = 0; p2 < detail::Op_Den; ++p2) {
                const detail::T24 p{p0, p1, p2};
                bool all = true;
                for (const detail::Op24 &o : ops) {
                    detail::Op24 m = o;
                    for (int i = 0; i < 3 && all; ++i)
                        m.t[i] += o.R[i][0] * p[0] + o.R[i][1] * p[1] + o.R[i][2] * p[2] - p[i];
                    unsigned long long k = 0;
                    all = detail::key_of(detail::reduced(m), k) &&
                          std::binary_search(ka.begin(), ka.end(), k);
                    if (!all)
                        break;
                }
                if (all)
                    return true;
            }
    return false;
}

std::optional<Group_Text> group_text_of(const Space_Group_Type &g) {
    const std::vector<unsigned long long> keys = operator_keys(g);
    if (keys.empty())
        return std::nullopt;
    const std::string hm(lkrn_text::trim(g.HM_Symbol));
    if (lkrn_text::lower(hm) != "unknown" && text_gives(hm, false, keys))
        return Group_Text{hm, false};
    // The record keeps 16 characters of the Hall symbol: the whole one is composed anew.
    std::string hall;
    {
        const lkrn_error::State_Guard keep(ERR_Symm, ERR_Symm_Mess);
        Space_Group_Type t = g;
        t.SymOp.resize(
            std::min<std::size_t>(g.SymOp.size(), static_cast<std::size_t>(g.Num_Reduced_Ops)));
        get_hallsymb_from_gener(t, &hall);
        if (ERR_Symm)
            hall.clear();
    }
    hall = std::string(lkrn_text::trim(hall));
    if (text_gives(hall, true, keys))
        return Group_Text{hall, true};
    const std::string short_hall(lkrn_text::trim(g.Hall_Symbol));
    if (short_hall != hall && text_gives(short_hall, true, keys))
        return Group_Text{short_hall, true};
    return std::nullopt;
}

} // namespace lkrn_crystallographic_symmetry
