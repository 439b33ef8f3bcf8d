/*
 * Derives the ionic species of an atom list from element symbols and charges, gives them radii,
 * and fills the shared pair tables with bond-valence or Morse parameters. The calls have an order:
 * Init_BV_Atom_List sizes the list, the caller fills in the atoms, Set_Species_From_Atoms numbers
 * the species, and a Set_Species_Tables routine then fills tables indexed by those numbers. If the
 * species change, the tables must be set again. Parameters come from internal tables loaded for
 * the purpose, or from user lines, which are read when a cation is not listed or when the user
 * routines are called directly. Errors are recorded in ERR_BVS and its message.
 */
#include "library/bond_valence/bond_valence.h"

#include <cmath>

#include "library/bond_valence/bond_valence_detail.h"
#include "library/bond_valence_tables/bond_valence_tables.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_bond_valence {

namespace tb = lkrn_bond_valence_tables;
using lkrn_runtime::write_fmt;

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_BVS, ERR_BVS_Mess, text);
}

std::string key4(std::string_view s) {
    return lkrn_text::fit(s, 4);
}

// A tolerance of 20 percent gives 1.2 and one of 5 percent gives 1.05. Zero or a negative value
// falls back to 20 percent, so it does not mean that no tolerance is wanted.
float bond_factor(float Tolerance) {
    double t = static_cast<double>(Tolerance) * 0.01;
    if (t <= 0.001)
        t = 0.2;
    return static_cast<float>(1.0 + t);
}

} // namespace detail

namespace {

// Limit for cations and anions together.
constexpr int max_species = 50;

// Column number counted from 1, or 0 for an anion that is not listed. The comparison is exact over
// four characters, so the key must be blank-padded, as in "F-1 ".
int anion_index(std::string_view key) {
    for (int a = 0; a < 14; ++a)
        if (BVS_Anions[a] == key)
            return a + 1;
    return 0;
}

// Element symbol and signed valence of a species key ("FE+3" -> "FE", 3).
void split_key(std::string_view key, std::string &elem, int &val) {
    // A plus sign is looked for first, then a minus. "O-2 " gives "O" and -2; a key without a sign
    // gives valence 0 and the whole trimmed key as element.
    auto p = key.find('+');
    int sign = 1;
    if (p == std::string_view::npos) {
        p = key.find('-');
        sign = -1;
    }
    if (p == std::string_view::npos) {
        elem = detail::trimmed(key);
        val = 0;
        return;
    }
    elem = std::string(key.substr(0, p));
    // One digit is read after the sign, which fits the keys built below, since charges of ten or
    // more are refused there.
    val = (p + 1 < key.size() && key[p + 1] >= '0' && key[p + 1] <= '9') ? sign * (key[p + 1] - '0')
                                                                         : 0;
}

// Two characters, upper-cased and trimmed, to compare equal with the element part that split_key
// returns.
std::string upper_symbol(const Atom_Type &a) {
    return detail::trimmed(lkrn_string_utilities::u_case(lkrn_text::fit(a.Chem_Symbol, 2)));
}

// Species are told apart by whole charges: 2.9 and 3.0 both become 3 and share one species.
int rounded_charge(float q) {
    return lkrn_math_general::nint(static_cast<double>(q));
}

// Radius from the ion-properties table; a row without its source stops the build.
bool ion_table_radius(const std::string &key, float &r) {
    const int row = tb::find_ion_row(key);
    if (row > 0 && !tb::ion_row_transcribed(row)) {
        detail::set_error(std::string(tb::not_transcribed_text) + key);
        return false;
    }
    // A key without a row, or a row with a radius close to zero, gets a radius of 1.0 and still
    // counts as success. False is returned just for a row marked as not transcribed.
    r = row > 0 ? tb::Ion_Properties_Table[row - 1].Radius : 0.0f;
    if (r < 0.01f)
        r = 1.0f;
    return true;
}

} // namespace

// Worth calling before the tables are set: missing_cation judges the user lines by this flag, so
// an error left over from an earlier step would make it report failure.
void init_err_bvs() {
    lkrn_error::clear_error_pair(ERR_BVS, ERR_BVS_Mess);
}

// Species and Radius keep their contents here; they are rebuilt by Set_Species_From_Atoms. A
// negative n is stored as given but initialises no atom.
void Init_BV_Atom_List(int n, BV_Atom_List_Type &A) {
    A.natoms = n;
    A.N_Species = A.N_Anions = A.N_Cations = 0;
    A.Tolerance = 20.0f;
    A.Total_Atoms = 0.0f;
    const auto m = static_cast<std::size_t>(std::max(n, 0));
    // A list still holding fewer records than asked is grown rather than overrun.
    if (A.Atom.size() < m)
        A.Atom.resize(m);
    // Records beyond the first n in a longer list are left as they are; natoms tells the other
    // routines where to stop.
    for (std::size_t k = 0; k < m; ++k)
        lkrn_atoms::Init_Atom(A.Atom[k]);
}

void Free_BV_Atom_List(BV_Atom_List_Type &A) {
    // clear alone would keep the memory reserved, so the vector is also asked to shrink.
    A.Atom.clear();
    A.Atom.shrink_to_fit();
    A.natoms = A.N_Species = A.N_Anions = A.N_Cations = 0;
}

// Sets the cell occupancies, the species list with its counts and radii, and the species number of
// each atom. An error ends it midway, with the occupancies already changed.
void Set_Species_From_Atoms(BV_Atom_List_Type &A, std::optional<int> Multip,
                            std::optional<float> Tol, bool Covalent, bool Softvs) {
    if (A.natoms == 0)
        return;
    if (Tol)
        A.Tolerance = *Tol;
    const int n = A.natoms;
    if (Multip) {
        // The occupancy of each site in the cell, from the control file's occupancy (the
        // chemical one times the site's multiplicity over the general one). Taken relative
        // to the first atom, a first site shared by two species or partly empty would scale
        // every bond of the structure by its reciprocal.
        if (*Multip == 0) {
            // The occupancies are zeroed before the error is set, so values from an earlier call
            // cannot be mistaken for current ones.
            for (int k = 0; k < n; ++k)
                A.Atom[k].Free[0] = A.Atom[k].Free[1] = 0.0f;
            A.Total_Atoms = 0.0f;
            detail::set_error(" The general multiplicity is 0: cell occupancies cannot be formed");
            return;
        }
        for (int k = 0; k < n; ++k) {
            Atom_Type &a = A.Atom[k];
            // Undoes the multiplicity ratio in the control file's occupancy. A full site of
            // multiplicity 4 in a group of general multiplicity 192 has Occ = 4/192, and 192/4
            // brings it back to 1. A site multiplicity of 0 gives occupancy 0 instead of a
            // division by zero.
            const float f =
                a.Mult != 0 ? static_cast<float>(*Multip) / static_cast<float>(a.Mult) : 0.0f;
            a.Free[0] = a.Occ * f;
            a.Free[1] = a.Occ_Std * f;
        }
    } else {
        for (int k = 0; k < n; ++k) {
            // Without a general multiplicity the occupancies are taken as they stand, so they must
            // already be cell occupancies.
            A.Atom[k].Free[0] = A.Atom[k].Occ;
            A.Atom[k].Free[1] = A.Atom[k].Occ_Std;
        }
    }
    // Number of atoms in the cell: sites of each kind times their occupancy, partly filled sites
    // counting as fractions.
    float total = 0.0f;
    for (int k = 0; k < n; ++k)
        total += static_cast<float>(A.Atom[k].Mult) * A.Atom[k].Free[0];
    A.Total_Atoms = total;

    // Needed by ion_table_radius further down. It is loaded if empty and stays loaded on return.
    if (Softvs && tb::Ion_Properties_Table.empty())
        tb::Set_Ion_Properties_Table();

    std::vector<std::string> cations, anions;
    for (int k = 0; k < n; ++k) {
        const Atom_Type &a = A.Atom[k];
        const int v = rounded_charge(a.Charge);
        // A charge such as 0.3 rounds to 0 and is refused, because a species key needs a sign to
        // place it among the cations or the anions.
        if (v == 0) {
            detail::set_error(" The Atom " + lkrn_text::fit(a.Label, 20) + "has not charge");
            return;
        }
        if (v >= 10 || v <= -10) {
            // A key holds one digit of valence.
            detail::set_error(" The Atom " + lkrn_text::fit(a.Label, 20) +
                              "has a charge of ten or more: no species key");
            return;
        }
        // The symbol is two characters wide, so oxygen with charge -2 first gives "O -2".
        // Squeezing out the blank makes "O-2", and padding makes "O-2 ", the form the parameter
        // tables are searched with.
        std::string key = lkrn_string_utilities::u_case(lkrn_text::fit(a.Chem_Symbol, 2));
        key += (v > 0 ? "+" : "-") + lkrn_runtime::int_text(v > 0 ? v : -v);
        std::string packed;
        for (char c : key)
            if (c != ' ')
                packed += c;
        key = detail::key4(packed);
        auto &list = v > 0 ? cations : anions;
        // A key already in its list is not added again, so many atoms can share one species.
        if (std::find(list.begin(), list.end(), key) == list.end()) {
            if (static_cast<int>(cations.size() + anions.size()) >= max_species) {
                // Later atoms would keep stale species numbers.
                detail::set_error(" Too many species in the atom list (more than 50)");
                return;
            }
            list.push_back(key);
        }
    }
    // The two lists are sorted separately and then joined with the cations first. Other code
    // depends on this split, where a number up to N_Cations means a cation. Sorting also makes the
    // numbers independent of the order of the atoms.
    lkrn_math_general::sort_strings(cations);
    lkrn_math_general::sort_strings(anions);
    A.N_Cations = static_cast<int>(cations.size());
    A.N_Anions = static_cast<int>(anions.size());
    A.N_Species = A.N_Cations + A.N_Anions;
    A.Species = cations;
    A.Species.insert(A.Species.end(), anions.begin(), anions.end());
    A.Radius.assign(static_cast<std::size_t>(A.N_Species), 0.0f);

    for (int i = 1; i <= A.N_Species; ++i) {
        const std::string &key = A.Species[i - 1];
        std::string elem;
        int val = 0;
        split_key(key, elem, val);
        float r = 0.0f;
        // Without Covalent the radius is the ionic one, with Covalent alone the covalent one, and
        // with both switches that of the ion-properties table. Softvs on its own does not change
        // the radius.
        if (i <= A.N_Cations) {
            if (!Covalent)
                r = lkrn_scattering_tables::Get_Ionic_Radius(elem, val);
            else if (!Softvs)
                r = lkrn_scattering_tables::Get_Covalent_Radius(key);
            else if (!ion_table_radius(key, r))
                return;
            // A cation with no usable radius gets 0.8, since a zero radius would shrink the bond
            // limits and repulsion distances built from the radius sums.
            if (r < 0.01f)
                r = 0.8f;
        } else {
            const int a = anion_index(key);
            if (a == 0)
                // An anion the tables do not list still needs a size for the bond limit.
                r = lkrn_scattering_tables::Get_Covalent_Radius(key);
            else if (!Covalent)
                r = BVS_Anion_Radius[a - 1];
            else if (!Softvs)
                r = lkrn_scattering_tables::Get_Covalent_Radius(key);
            else if (!ion_table_radius(key, r))
                return;
        }
        A.Radius[i - 1] = r;
    }

    // Comes last because species numbers are not final until the lists are sorted. An atom matches
    // by element and rounded charge, the same two items its key was made from.
    for (int k = 0; k < n; ++k) {
        Atom_Type &a = A.Atom[k];
        const std::string sym = upper_symbol(a);
        const int v = rounded_charge(a.Charge);
        for (int s = 1; s <= A.N_Species; ++s) {
            std::string elem;
            int val = 0;
            split_key(A.Species[s - 1], elem, val);
            if (elem == sym && val == v) {
                a.Ind[0] = s;
                break;
            }
        }
    }
}

namespace {

// Species number of a user word: its first four characters, upper-cased; the
// last species that matches wins.
int user_species(const BV_Atom_List_Type &A, const std::string &word) {
    // Case and trailing characters do not matter: "fe+3" and "FE+3x" both find the species "FE+3".
    const std::string key = detail::key4(lkrn_string_utilities::u_case(word.substr(0, 4)));
    int found = 0;
    for (int s = 1; s <= A.N_Species; ++s)
        if (A.Species[s - 1] == key)
            found = s;
    return found;
}

bool read_number(const std::string &word, const std::string &line, float &x) {
    // The message quotes the whole line, so the user can find the wrong word in its context.
    if (lkrn_runtime::read_list(word, {x}) != 0) {
        detail::set_error("Wrong number in user line: " + line);
        return false;
    }
    return true;
}

// Words of a user line and the two species it names (lo <= hi); false on a failure.
bool user_line(const BV_Atom_List_Type &A, const std::string &line, std::span<std::string> w,
               std::size_t width, int need, std::string_view few, int &nw, int &lo, int &hi) {
    // The array w sets how many words a line can deliver: five for the valence parameters and nine
    // for the energy ones. Longer words are cut to the given width.
    lkrn_string_utilities::getword(line, w, nw);
    for (int k = 0; k < nw; ++k)
        if (w[k].size() > width)
            w[k].resize(width);
    // A blank line is not an error. nw stays 0 and lo and hi are not set, so the callers test nw
    // before using them.
    if (nw == 0)
        return true;
    if (nw < need) {
        detail::set_error(few);
        return false;
    }
    // The two species may be named in either order; the smaller number becomes lo.
    const int s1 = user_species(A, w[0]);
    const int s2 = user_species(A, w[1]);
    if (s1 == 0 || s2 == 0) {
        detail::set_error("The given Cation or Anion cannot be found in the atom list");
        return false;
    }
    lo = std::min(s1, s2);
    hi = std::max(s1, s2);
    // Cations have the lower numbers, so if even lo is above N_Cations both words name anions.
    if (lo > A.N_Cations) {
        detail::set_error("One of the given cations is not found in the atom list");
        return false;
    }
    return true;
}

// Stored in both orders, so that a look-up gives the same value whether the cation or the anion
// comes first. The maps rely on this, as their first index is the test ion of either kind.
template <class T> void put_pair(Pair_Table<T> &t, int i, int n, T x) {
    t(i, n) = x;
    t(n, i) = x;
}

// What B.4c and C.3/C.4 do with a cation that no table has.
bool missing_cation(const BV_Atom_List_Type &A, int i, std::optional<int> nuser,
                    std::span<const std::string> lines, bool bvel) {
    // All user lines are applied, not just those for cation i. True tells the caller to go on with
    // the next cation.
    if (nuser && !lines.empty()) {
        if (bvel)
            Set_User_BVEL_Params(A, *nuser, lines);
        else
            Set_User_BVS_Params(A, *nuser, lines);
        // The user routines return nothing, so their success is read from the error flag.
        return !ERR_BVS;
    }
    detail::set_error(" Cation not found on the internal list: " + A.Species[i - 1]);
    return false;
}

// Passes ok through and adds an error naming the species when the table row has no transcribed
// source, so a caller can test and report in one step.
bool transcribed(bool ok, const std::string &key) {
    if (!ok)
        detail::set_error(std::string(tb::not_transcribed_text) + key);
    return ok;
}

} // namespace

void Set_User_BVS_Params(const BV_Atom_List_Type &A, int N_Bvsm,
                         std::span<const std::string> Bvs_M) {
    auto &T = BV_Species_Tables;
    std::string w[5];
    // The count given by the caller is limited to the lines that are really there. A null or
    // negative count reads nothing.
    const int nl = std::min<int>(N_Bvsm, static_cast<int>(Bvs_M.size()));
    for (int l = 0; l < nl; ++l) {
        int nw = 0, lo = 0, hi = 0;
        if (!user_line(A, Bvs_M[l], w, 10, 3, "Cation-Anion D0,b parameters must be provided", nw,
                       lo, hi))
            return;
        if (nw == 0)
            continue;
        // The fourth word is optional; without it b keeps the value 0.37.
        float d0 = 0.0f, b0 = 0.37f;
        if (!read_number(w[2], Bvs_M[l], d0))
            return;
        if (nw > 3 && !read_number(w[3], Bvs_M[l], b0))
            return;
        // Each line takes effect as it is read: a later line for the same pair replaces an earlier
        // one, and the lines before a faulty one stay stored.
        put_pair(T.Pair_BV_d0, lo, hi, d0);
        put_pair(T.Pair_BV_B0, lo, hi, b0);
        put_pair(T.Pair_Ref, lo, hi, 0);
    }
}

void Set_User_BVEL_Params(const BV_Atom_List_Type &A, int N_Bvel,
                          std::span<const std::string> Bvel) {
    auto &T = BV_Species_Tables;
    std::string w[9];
    const int nl = std::min<int>(N_Bvel, static_cast<int>(Bvel.size()));
    for (int l = 0; l < nl; ++l) {
        int nw = 0, lo = 0, hi = 0;
        if (!user_line(A, Bvel[l], w, 12, 8,
                       "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided", nw, lo,
                       hi))
            return;
        if (nw == 0)
            continue;
        // Six numbers follow the two species, in the order average coordination, R0, cutoff, D0,
        // Rmin, alpha. They are all read before the first is stored, so a bad number leaves the
        // pair unchanged.
        float x[6];
        for (int k = 0; k < 6; ++k)
            if (!read_number(w[2 + k], Bvel[l], x[k]))
                return;
        put_pair(T.Pair_Av_Coord, lo, hi, x[0]);
        put_pair(T.Pair_R0, lo, hi, x[1]);
        put_pair(T.Pair_Rcutoff, lo, hi, x[2]);
        put_pair(T.Pair_D0, lo, hi, x[3]);
        put_pair(T.Pair_Rmin, lo, hi, x[4]);
        put_pair(T.Pair_Alpha, lo, hi, x[5]);
        put_pair(T.Pair_Ref, lo, hi, 0);
    }
}

void Set_Species_Tables_BVS(const BV_Atom_List_Type &A, std::optional<int> N_Bvsm,
                            std::span<const std::string> Bvs_M, bool Soft) {
    if (A.N_Species == 0) {
        detail::set_error(" The number of different species is zero, tables cannot be set");
        return;
    }
    auto &T = BV_Species_Tables;
    const int N = A.N_Species;
    // Sized anew for the current species, which discards earlier values. Pairs that nothing fills
    // keep d0 = 0 and B0 = 0.37, a divisor that is not zero in the valence formula.
    T.Pair_BV_d0.reset(N, 0.0f);
    T.Pair_BV_B0.reset(N, 0.37f);
    T.Pair_Ref.reset(N, 0);
    // The ordinary table is loaded with Soft as well, because a cation without a soft row falls
    // back to it.
    tb::Set_BVS_Table();
    if (Soft)
        tb::Set_Soft_BVS_Table();
    for (int i = 1; i <= A.N_Cations; ++i) {
        const std::string &key = A.Species[i - 1];
        // A soft row takes precedence, and the ordinary table is searched when there is none. Both
        // numbers at 0 mean that the cation is in neither.
        const int srow = Soft ? tb::find_soft_bvs_row(key) : 0;
        const int crow = srow > 0 ? 0 : tb::find_bvs_row(key);
        if (srow == 0 && crow == 0) {
            // User lines are applied at this point of the loop. Cations that follow and have an
            // internal row overwrite what those lines set for them.
            if (!missing_cation(A, i, N_Bvsm, Bvs_M, false))
                return;
            continue;
        }
        if (!transcribed(
                srow > 0 ? tb::soft_bvs_row_transcribed(srow) : tb::bvs_row_transcribed(crow), key))
            return;
        for (int j = 1; j <= A.N_Anions; ++j) {
            const int n = A.N_Cations + j;
            // The same anion column serves d0, B0 and the reference number of a row.
            const int a = anion_index(A.Species[n - 1]);
            if (a == 0) {
                detail::set_error(" Anion not found on the internal list: " + A.Species[n - 1]);
                return;
            }
            if (srow > 0) {
                const auto &r = tb::Soft_BVS_Table[srow - 1];
                put_pair(T.Pair_BV_d0, i, n, r.R0[a - 1]);
                put_pair(T.Pair_BV_B0, i, n, r.b[a - 1]);
                put_pair(T.Pair_Ref, i, n, r.Refnum[a - 1]);
            } else {
                const auto &r = tb::BVS_Table[crow - 1];
                put_pair(T.Pair_BV_d0, i, n, r.d0[a - 1]);
                put_pair(T.Pair_BV_B0, i, n, r.B0[a - 1]);
                put_pair(T.Pair_Ref, i, n, r.Refnum[a - 1]);
            }
        }
    }
    // The pair tables now hold their own copies of the values, so the large source tables can go.
    tb::Remove_BVS_Table();
    if (Soft)
        tb::Remove_Soft_BVS_Table();
}

void Set_Species_Tables_BVEL(const BV_Atom_List_Type &A, std::optional<int> N_Bvel,
                             std::span<const std::string> Bvel, bool Soft) {
    if (A.N_Species == 0) {
        detail::set_error(" The number of different species is zero, tables cannot be set");
        return;
    }
    auto &T = BV_Species_Tables;
    const int N = A.N_Species;
    // The energy tables are reset together for the current species. Pair_Ref is shared with the
    // valence tables, so its numbers belong to whichever of the two routines ran last.
    for (auto *t :
         {&T.Pair_Av_Coord, &T.Pair_R0, &T.Pair_Rcutoff, &T.Pair_D0, &T.Pair_Rmin, &T.Pair_Alpha})
        t->reset(N, 0.0f);
    T.Pair_Ref.reset(N, 0);
    auto anion_missing = [&](int n) {
        detail::set_error(" Anion not found on the internal list: " + A.Species[n - 1]);
    };
    if (!Soft) {
        tb::Set_BVEL_Table();
        // This table gives one set of values per cation, valid for the first entry of BVEL_Anions.
        // A different anion in the list therefore ends the routine with an error.
        const std::string bvel_anion(tb::BVEL_Anions[0].data(), 4);
        for (int i = 1; i <= A.N_Cations; ++i) {
            const std::string &key = A.Species[i - 1];
            // The key is passed without its trailing blanks here, unlike the searches in the soft
            // tables.
            const int row = tb::find_bvel_row(detail::rtrimmed(key));
            if (row == 0) {
                if (!missing_cation(A, i, N_Bvel, Bvel, true))
                    return;
                continue;
            }
            if (!transcribed(tb::bvel_row_transcribed(row), key))
                return;
            const auto &r = tb::BVEL_Table[row - 1];
            for (int j = 1; j <= A.N_Anions; ++j) {
                const int n = A.N_Cations + j;
                if (A.Species[n - 1] != bvel_anion) {
                    anion_missing(n);
                    return;
                }
                put_pair(T.Pair_Av_Coord, i, n, r.Av_Coord);
                put_pair(T.Pair_R0, i, n, r.R0);
                put_pair(T.Pair_Rcutoff, i, n, r.Rcutoff);
                put_pair(T.Pair_D0, i, n, r.D0);
                put_pair(T.Pair_Rmin, i, n, r.Rmin);
                put_pair(T.Pair_Alpha, i, n, r.Alpha);
                put_pair(T.Pair_Ref, i, n, r.Ref);
            }
        }
        tb::Remove_BVEL_Table();
        return;
    }
    // The soft route has no ready Morse parameters; it calculates them from the soft valence
    // parameters and the ion properties, so both tables are needed.
    tb::Set_Ion_Properties_Table();
    tb::Set_Soft_BVS_Table();
    for (int i = 1; i <= A.N_Cations; ++i) {
        const std::string &key = A.Species[i - 1];
        const int srow = tb::find_soft_bvs_row(key);
        const int crow = tb::find_ion_row(key);
        // A cation must have a row in both tables; if one is missing it is treated as unknown and
        // left to the user lines.
        if (srow == 0 || crow == 0) {
            if (!missing_cation(A, i, N_Bvel, Bvel, true))
                return;
            continue;
        }
        if (!transcribed(tb::soft_bvs_row_transcribed(srow) && tb::ion_row_transcribed(crow), key))
            return;
        const auto &s = tb::Soft_BVS_Table[srow - 1];
        const auto &ic = tb::Ion_Properties_Table[crow - 1];
        for (int j = 1; j <= A.N_Anions; ++j) {
            const int n = A.N_Cations + j;
            const std::string &akey = A.Species[n - 1];
            const int a = anion_index(akey);
            const int arow = tb::find_ion_row(akey);
            if (a == 0 || arow == 0) {
                anion_missing(n);
                return;
            }
            if (!transcribed(tb::ion_row_transcribed(arow), akey))
                return;
            const auto &ia = tb::Ion_Properties_Table[arow - 1];
            const float R0 = s.R0[a - 1], b = s.b[a - 1];
            float Nc = s.Nc[a - 1];
            // With R0 and b both zero the pair has no parameters, and it is refused before b is
            // used as a divisor.
            if (R0 + b < 1.0e-5f) {
                detail::set_error(" Bond-Valence parameters not found for pair: " +
                                  detail::rtrimmed(key) + "-" + std::string(BVS_Anions[a - 1]));
                return;
            }
            // The width b of the valence curve fixes the steepness of the Morse curve: b = 0.37
            // gives alpha of about 2.70.
            const float alpha = 1.0f / b;
            // A missing coordination number becomes 6, which also keeps the next division away
            // from zero.
            if (Nc < 0.1f)
                Nc = 6.0f;
            // Valence shared out per neighbour. For valence 1 and six neighbours it is 0.167, its
            // logarithm is -1.79, and with b = 0.37 the last term lengthens Rmin by about 0.66
            // angstroms.
            const float vn = static_cast<float>(ic.Valence) / Nc;
            const float Rmin =
                R0 * (0.9185f + 0.2285f * std::fabs(ic.Softness - ia.Softness)) - b * std::log(vn);
            // Anion valences are negative: the well depth takes the product's magnitude.
            const int P = std::abs(ic.Valence * ia.Valence);
            // Geometric mean of the two principal quantum numbers: 3 and 2 give about 2.45.
            const float nn = std::sqrt(static_cast<float>(ic.Principal_N * ia.Principal_N));
            float D0 = 0.0f;
            // The block of the cation selects how the charge product enters: as P / 2 or as its
            // square root. For P = 6 that is 3 against 2.45, while for P = 4 both give 2. In the
            // first form, b = 0.37, P = 2, quantum numbers 3 and 2, and Rmin = 2.0 lead to D0 of
            // about 0.40.
            if (ic.Block_Kind <= 1)
                D0 = 14.4f * b * b * static_cast<float>(P) / (nn * 2.0f * Rmin);
            else
                D0 = 14.4f * b * b * std::sqrt(static_cast<float>(P)) / (nn * Rmin);
            // Stores the coordination number actually used, so a report shows 6 where the table
            // had none.
            put_pair(T.Pair_Av_Coord, i, n, Nc);
            put_pair(T.Pair_R0, i, n, R0);
            put_pair(T.Pair_Rcutoff, i, n, s.Rcut[a - 1]);
            put_pair(T.Pair_D0, i, n, D0);
            put_pair(T.Pair_Rmin, i, n, Rmin);
            put_pair(T.Pair_Alpha, i, n, alpha);
            put_pair(T.Pair_Ref, i, n, s.Refnum[a - 1]);
        }
    }
    tb::Remove_Soft_BVS_Table();
    // The ion properties are dropped as well; Calc_BVEL_Map loads them again when it finds the
    // table empty.
    tb::Remove_Ion_Properties_Table();
}

} // namespace lkrn_bond_valence
