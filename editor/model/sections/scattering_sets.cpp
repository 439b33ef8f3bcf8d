#include "editor/model/sections/scattering_sets.h"

#include <algorithm>
#include <cstdlib>

#include "engine/model/engine_tables.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

bool neutrons(int p) {
    const int job = std::abs(t::Job(p));
    return job == 1 || job == 3;
}

// Whether an analytical set of this kind has lines after its first in the file; such sets
// cannot stand among tabulated ones, whose lines are points.
bool has_own_lines(int p, int kind) {
    return kind != 2 && !(kind == 0 && neutrons(p));
}

bool tabulated(int p, const t::Scattering_Entry_Type &e) {
    return t::Nsc(p) < 0 && has_own_lines(p, e.Sf_Kind);
}

// Two cells are a neutron scattering length: a set of kind 0 that carries coefficients has
// none to write, and its entry would not read back.
bool compatible(int p, const Analytical_Row &row) {
    const std::size_t cells = row.values.size() + 1;
    return (cells == 2 && !has_own_lines(p, 0)) || cells == 3 || cells == 10 || cells == 12;
}

} // namespace

Scattering_Sets Load_Scattering_Sets(int p) {
    Scattering_Sets s;
    s.total = std::abs(t::Nsc(p));
    const int n = std::min(s.total, t::Max_Scattering_Entries);
    for (int k = 1; k <= n; ++k) {
        const auto &e = t::Form_Factor_Tables(p, k);
        if (tabulated(p, e)) {
            Tabulated_Set set{e.Sf_Name, e.Sf_A, e.Sf_B, {}, true};
            const auto points =
                std::min(static_cast<std::size_t>(std::max(e.count, 0)), e.x.size());
            for (std::size_t i = 0; i < points; ++i)
                set.points.emplace_back(e.x[i], e.f[i]);
            s.sets.push_back(set);
            continue;
        }
        const int cells = e.Sf_Kind == 0   ? (neutrons(p) ? 2 : 12)
                          : e.Sf_Kind == 1 ? 10
                          : e.Sf_Kind == 2 ? 3
                                           : 0;
        if (cells == 0)
            continue;
        Analytical_Row row{e.Sf_Name, {e.Sf_A}};
        for (int c = 3; c <= cells; ++c)
            row.values.push_back(c == 3 ? e.Sf_B : e.f[static_cast<std::size_t>(c - 4)]);
        s.rows.push_back(row);
    }
    return s;
}

Scattering_Store_Result Store_Scattering_Sets(int p, const std::vector<Analytical_Row> &rows,
                                              int nt, const std::vector<Tabulated_Set> &sets) {
    Scattering_Store_Result result;
    const int na = static_cast<int>(rows.size());
    result.refused = na + nt > t::Max_Scattering_Entries || static_cast<int>(sets.size()) < nt;
    for (int s = 0; s < nt && !result.refused; ++s) {
        const auto &set = sets[static_cast<std::size_t>(s)];
        result.refused = !set.complete || set.points.empty() ||
                         static_cast<int>(set.points.size()) > t::Max_Form_Factor_Pairs;
    }
    // One sign of Nsc says how every set goes on: coefficients and points cannot be mixed,
    // and a neutron pattern's sets of kind 0 have no lines for points.
    if (nt > 0 && neutrons(p))
        result.refused = true;
    if (nt > 0)
        for (const auto &row : rows) {
            const std::size_t cells = row.values.size() + 1;
            const int kind = cells == 3 ? 2 : cells == 10 ? 1 : 0;
            if ((cells == 2 || cells == 3 || cells == 10 || cells == 12) && has_own_lines(p, kind))
                result.refused = true;
        }
    if (result.refused)
        return result;
    const int old_count = t::Nsc(p);
    // A row of the wrong format keeps its set as it was: a set the pattern did not have would
    // be written empty, and the file would not read back.
    for (int r = 1; r <= na; ++r)
        if (!compatible(p, rows[static_cast<std::size_t>(r - 1)]) && r > std::abs(old_count)) {
            result.incompatible_rows.push_back(r);
            result.refused = true;
        }
    if (result.refused)
        return result;
    for (int r = 1; r <= na; ++r) {
        const auto &row = rows[static_cast<std::size_t>(r - 1)];
        auto &e = t::Form_Factor_Tables(p, r);
        const std::size_t cells = row.values.size() + 1;
        if (!compatible(p, row)) {
            result.incompatible_rows.push_back(r);
            continue;
        }
        // The value pairs kept before an analytical set's coefficients stay with it.
        if (!(old_count > 0 && r <= old_count))
            e.value_pairs = 0;
        e.Sf_Name = row.name.substr(0, 4);
        e.Sf_A = row.values[0];
        e.Sf_B = cells >= 3 ? row.values[1] : 0.0f;
        e.Sf_Kind = cells == 3 ? 2 : cells == 10 ? 1 : 0;
        e.count = 0;
        // What the row does not give is cleared: an earlier set's coefficients or points
        // would otherwise load, and be written, as this one's.
        e.f.fill(0.0f);
        e.x.fill(0.0f);
        if (cells >= 10)
            std::copy(row.values.begin() + 2, row.values.end(), e.f.begin());
    }
    for (int s = 0; s < nt; ++s) {
        const auto &set = sets[static_cast<std::size_t>(s)];
        auto &e = t::Form_Factor_Tables(p, na + s + 1);
        e.Sf_Name = set.name.substr(0, 4);
        e.Sf_A = set.fp;
        e.Sf_B = set.fpp;
        e.Sf_Kind = 0;
        e.value_pairs = 0;
        // The end marker (abscissa -100.0) is the writer's: the model keeps the points.
        e.count = static_cast<int>(set.points.size());
        e.x.fill(0.0f);
        e.f.fill(0.0f);
        for (std::size_t i = 0; i < set.points.size(); ++i) {
            e.x[i] = set.points[i].first;
            e.f[i] = set.points[i].second;
        }
    }
    t::Nsc(p) = nt > 0 ? -(na + nt) : na;
    return result;
}

} // namespace lkrn_vosil
