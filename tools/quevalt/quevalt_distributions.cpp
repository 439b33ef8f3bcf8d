/*
 * Lists how often each bond length occurs, for one ordered pair of species after another. Species
 * are numbered in a private copy of the atom list, pairs that occur are marked in a matrix, and
 * then each marked pair has its distances gathered, sorted and merged into groups. The neighbours
 * come from the geometry module's shared Coordination_Info, which must already be filled for the
 * same atom list.
 */
#include "tools/quevalt/quevalt.h"

#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_quevalt {

namespace rt = lkrn_runtime;

namespace {

constexpr int max_species = 20;
constexpr int max_distances = 8000;

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}

} // namespace

void Bond_Distributions(const Atom_List_Type &A, float dmax, int lun) {
    if (A.Natoms <= 0)
        return;
    const int u = lun;
    put(u, "");
    put(u, "  ---------------------------------------------");
    // The limit appears only in this heading. No distance is filtered by it here, so it should be
    // the one the coordination information was made with.
    put(u, rt::write_fmt("(a,f6.3,a)", {"  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}"}));
    put(u, "  ---------------------------------------------");

    Atom_List_Type copy;
    lkrn_atoms::Allocate_Atom_List(A.Natoms, copy);
    std::vector<std::string> species;
    for (int i = 0; i < A.Natoms; ++i) {
        auto &a = copy.Atom[static_cast<std::size_t>(i)];
        a = A.Atom[static_cast<std::size_t>(i)];
        const std::string s = lkrn_string_utilities::u_case(lkrn_text::fit(a.Chem_Symbol, 2));
        std::size_t k = 0;
        while (k < species.size() && species[k] != s)
            ++k;
        if (k == species.size()) {
            if (static_cast<int>(species.size()) == max_species) {
                put(u, "");
                put(u, "Overflow the number of different species the program can use");
                lkrn_atoms::Deallocate_Atom_List(copy);
                return;
            }
            species.push_back(s);
        }
        // The copy's first index now holds the 1-based species number, whatever the caller had
        // there; the caller's list stays unchanged.
        a.Ind[0] = static_cast<int>(k) + 1;
    }
    const auto &C = lkrn_geometry::Coordination_Info;
    const std::size_t ns = species.size();
    std::vector<int> count(ns * ns, 0);
    const int natoms = std::min<int>(copy.Natoms, static_cast<int>(C.Neighbour_Count.size()));
    // Neighbours are stored in one flat array, Max_Neighbours places to an atom. With 12 places,
    // neighbour j = 3 of atom i = 2 is at 3 + 12 * 2 = 27.
    auto slot = [&](int i, int j) {
        return static_cast<std::size_t>(j) + static_cast<std::size_t>(C.Max_Neighbours) * i;
    };
    auto spec = [&](int atom) { return copy.Atom[static_cast<std::size_t>(atom)].Ind[0] - 1; };
    for (int i = 0; i < natoms; ++i)
        for (int j = 0; j < C.Neighbour_Count[static_cast<std::size_t>(i)]; ++j) {
            const int li = spec(i), lk = spec(C.Neighbour_Atom[slot(i, j)] - 1);
            // Both orders of the pair are marked, so A-B and B-A each get a table. Within one
            // species both lines raise the same cell, so one neighbour counts twice; the matrix is
            // therefore only tested for zero, and the number printed is N.
            ++count[static_cast<std::size_t>(li) * ns + lk];
            ++count[static_cast<std::size_t>(lk) * ns + li];
        }
    std::vector<float> dist;
    std::vector<int> order;
    dist.reserve(max_distances);
    for (std::size_t l = 0; l < ns; ++l)
        for (std::size_t m = 0; m < ns; ++m) {
            if (count[l * ns + m] == 0)
                continue;
            dist.clear();
            for (int t = 0; t < natoms; ++t) {
                if (spec(t) != static_cast<int>(l))
                    continue;
                for (int j = 0; j < C.Neighbour_Count[static_cast<std::size_t>(t)]; ++j) {
                    if (spec(C.Neighbour_Atom[slot(t, j)] - 1) != static_cast<int>(m))
                        continue;
                    // The limit holds for one ordered pair, as dist is emptied for each. Reaching
                    // it ends the whole listing, with the tables of earlier pairs already written.
                    if (static_cast<int>(dist.size()) == max_distances) {
                        put(u, rt::write_fmt(
                                   "(a,i6)",
                                   {"Overflow the number of distances the program can handle: ",
                                    max_distances}));
                        put(u, "");
                        lkrn_atoms::Deallocate_Atom_List(copy);
                        return;
                    }
                    dist.push_back(C.Neighbour_Dist[slot(t, j)]);
                }
            }
            const int N = static_cast<int>(dist.size());
            order.assign(dist.size(), 0);
            // dist keeps its order; the sort result is read through order, whose entries are
            // 1-based positions, hence the - 1 at each use.
            lkrn_math_general::sort_r(dist, N, order);
            put(u, "");
            put(u, rt::write_fmt("(a,a2,a,a2,a,i4)", {" Bond type: ", species[l], " - ", species[m],
                                                      "      Num: ", N}));
            put(u, "  Num. Bonds         Distance");
            int k = 0;
            while (k < N) {
                // A group is measured from its shortest distance, not from the previous one, so a
                // chain of small steps cannot stretch it. Distances 2.0000, 2.0006 and 2.0012 give
                // two lines: 2 bonds at 2.0000 and 1 at 2.0012.
                const float ref = dist[static_cast<std::size_t>(order[k] - 1)];
                int g = 1;
                while (k + g < N &&
                       dist[static_cast<std::size_t>(order[k + g] - 1)] - ref <= 0.001f)
                    ++g;
                put(u, rt::write_fmt("(3x,i3,12x,f12.4)", {g, ref}));
                k += g;
            }
        }
    lkrn_atoms::Deallocate_Atom_List(copy);
}

} // namespace lkrn_quevalt
