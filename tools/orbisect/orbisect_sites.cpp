/*
 * Turns the atoms of the input into sites, each a set of sublattices with positions, labels and
 * the operators that generate them. Atom_Keyword starts from a single atom, splits its orbit under
 * the chosen operators and lets Generate_Site_Orbit build the sublattices. Subl_Keyword starts
 * from listed positions and has Assign_Sublattice_Operators find the operator leading to each from
 * the first. Both share num_sites, too_many_sites and atoms_given, which Write_Atom_Summary
 * reports and may correct. The operator tables and site_lattice must be filled before an orbit is
 * built.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/orbisect/orbisect.h"
#include "tools/orbisect/orbisect_text.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace su = lkrn_string_utilities;
using namespace text;

namespace {

void put(std::string_view s) {
    rt::write_record(Unit_Listing, s);
}

// A stopped run leaves no listing: the positions at fault are said on the console.
[[noreturn]] void stop_on_site(int s, const std::vector<std::string> &reasons) {
    rt::write_record(6, "");
    rt::write_record(6, " Fatal error: analysis for site " + i(s, 2));
    for (const std::string &line : reasons)
        rt::write_record(6, line);
    // The noreturn mark above relies on stop_run not coming back.
    stop_run(" => The program has finished with errors!");
}

const std::string Subl_Error = "  ERROR! -> exception occurred when reading sublattice positions ";

// w counts from 1. The result is not brought back into the cell, so callers either reduce it or
// compare it modulo a lattice translation.
Vec3f image_of(int w, const Vec3f &x) {
    const auto ww = static_cast<std::size_t>(w - 1);
    const Mat3i &R = gk_rotations[ww];
    Vec3f y{};
    for (int r = 0; r < 3; ++r)
        y[r] = static_cast<float>(R(r, 0)) * x[0] + static_cast<float>(R(r, 1)) * x[1] +
               static_cast<float>(R(r, 2)) * x[2] + gk_translations[ww][r];
    return y;
}

// Labels are padded with blanks to five characters, hence the trim: "Fe" and 2 give "Fe_2".
std::string sublattice_label(const std::string &label, int j) {
    return trim(label) + "_" + lkrn_runtime::int_text(j);
}

std::string coords(const Vec3f &x) {
    return f(x[0], 8, 4) + f(x[1], 8, 4) + f(x[2], 8, 4);
}

} // namespace

// Builds the orbit of x by applying the operators in turn and keeping images that are new modulo
// the lattice. With keep the images stay where the operators put them; otherwise they are moved
// into the cell. The first operator is not applied: x itself is stored under its symbol, so it has
// to be the identity.
void Generate_Site_Orbit(bool keep, const std::string &label, const Vec3f &x, int s) {
    const auto ss = static_cast<std::size_t>(s - 1);
    auto &pos = sublattice_positions[ss];
    auto &lab = sublattice_labels[ss];
    auto &ops = sublattice_operators[ss];
    auto &sym = sublattice_symbols[ss];
    pos[0] = x;
    lab[0] = sublattice_label(label, 1);
    ops[0] = "(" + trim(gk_op_symbols[0]) + ")";
    sym[0] = trim(gk_op_symbols[0]);
    int count = 1;
    const auto &centring = space_group.Latt_trans;
    // A primitive lattice, or a list with no second centring vector, leaves nothing to try beyond
    // whole cells.
    const bool centred = site_lattice != "P" && centring.size() >= 2;
    // The bound on count protects the fixed rows of the site tables; operators after the last free
    // place are not tried.
    for (int w = 2; w <= num_gk_ops && count < Max_Sublattices; ++w) {
        const auto ww = static_cast<std::size_t>(w - 1);
        const Vec3f y = image_of(w, x);
        // Through the steps below red = y + tr holds, so tr is the translation to add to the
        // operator. For y = -0.25 the reduced coordinate is 0.75 and tr is 1.
        Vec3f red = y, tr{};
        for (int c = 0; c < 3; ++c)
            tr[c] = reduce_to_cell(red[c]);
        if (centred)
            for (std::size_t q = 1; q < centring.size(); ++q) {
                // The first centring vector that can be taken off without a negative coordinate is
                // used, and tr changes by the same amount. With (1/2,1/2,1/2), red =
                // (0.75,0.5,0.6) becomes (0.25,0,0.1), while (0.75,0.25,0.6) stays because its
                // second coordinate would fall below zero.
                const Vec3f d = red - centring[q];
                if (d[0] >= 0 && d[1] >= 0 && d[2] >= 0) {
                    red = d;
                    tr = tr - centring[q];
                    break;
                }
            }
        // On a special position several operators give the same atom, and the first to reach it
        // names the sublattice. An atom at the origin is unmoved by an inversion there and gains
        // no second entry.
        bool known = false;
        for (int j = 0; j < count && !known; ++j)
            known = cs::lattice_trans(pos[static_cast<std::size_t>(j)] - red, site_lattice);
        if (known)
            continue;
        // The post-increment yields the zero-based slot and leaves count as the number used in the
        // label: with one atom stored, slot 1 is filled and labelled with _2.
        const auto j = static_cast<std::size_t>(count++);
        const std::string op = "(" + trim(gk_op_symbols[ww]) + ")";
        // Position and symbol must describe the same point. Taking tr off again gives back y,
        // which matches the bare operator; the reduced position needs tr in its symbol.
        if (keep) {
            pos[j] = red - tr;
            ops[j] = op;
            sym[j] = su::pack_string(cs::get_symsymbi(gk_rotations[ww], gk_translations[ww]));
        } else {
            pos[j] = red;
            ops[j] = op + " + " + trim(su::frac_trans_1dig(tr));
            sym[j] = su::pack_string(cs::get_symsymbi(gk_rotations[ww], gk_translations[ww] + tr));
        }
        lab[j] = sublattice_label(label, count);
    }
    site_num_sublattices[ss] = count;
}

// Reads the keyword, the label, the species and then three coordinates. A split atom makes one
// site per orbit, and unreadable coordinates stop the run.
void Atom_Keyword(const std::string &line) {
    std::string rest = line, word;
    su::cutst(rest, nullptr, &word);
    su::cutst(rest, nullptr, &word);
    std::string label = var(word, 5);
    su::cutst(rest, nullptr, &word); // the chemical species
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    su::getnum(rest, v, iv, n);
    if (const std::string bad = rt::first_non_number(rest, std::min(n, 3)); !bad.empty())
        stop_run(" => Error reading " + trim(line) + ": \"" + bad + "\" is not a number");
    // Numbers after the third are accepted and ignored; fewer than three, or a position refused by
    // within_cells, end the run.
    if (n < 3 || lkrn_math_general::ERR_MathGen || !within_cells({v[0], v[1], v[2]}))
        stop_run(" => Error reading " + trim(line));
    Vec3f x{v[0], v[1], v[2]};
    if (!keep_positions)
        x = lkrn_math_general::modulo_lat(x);

    // The operators listed here decide the splitting: the whole space group for full-group irreps,
    // so that it is judged by the same group as the irreps, otherwise the first ngk entries of the
    // group of k.
    std::vector<int> ops;
    if (full_group_irreps) {
        for (int i = 1; i <= space_group.Multiplicity; ++i)
            ops.push_back(i);
    } else {
        ops.assign(group_of_k.p.begin(), group_of_k.p.begin() + group_of_k.ngk);
    }
    int m = 0;
    std::vector<Vec3f> orbit;
    std::vector<int> index;
    cs::get_suborbits(x, space_group, ops, m, orbit, index);
    // Collects the first point of each suborbit. A point is taken when its orbit number exceeds
    // those met so far, so the numbers must appear in rising order: 1, 1, 2, 2 gives two orbits,
    // starting at the first and third points.
    std::vector<Vec3f> first_points;
    int n_orb = 0;
    for (int p = 0; p < m; ++p)
        if (index[static_cast<std::size_t>(p)] > n_orb) {
            n_orb = index[static_cast<std::size_t>(p)];
            first_points.push_back(orbit[static_cast<std::size_t>(p)]);
        }
    const std::string atom_label = trim(label);
    if (n_orb >= 2) {
        // Only ten notes are kept; the sites themselves are all made.
        if (site_split_messages.size() < Max_Split_Messages)
            site_split_messages.push_back("   -> The atom site: " + label + " is split in " +
                                          i(n_orb, 2) + " orbits");
        label = var(trim(label) + "1", 5);
    }
    // The count is raised before the test and not lowered on overflow, so the summary shows a
    // number above the limit. Nothing is stored for the site that does not fit.
    ++num_sites;
    if (num_sites > Max_Sites) {
        too_many_sites = true;
        return;
    }
    // The first orbit starts from the atom as read, not from its entry in first_points, so the
    // first sublattice keeps the input position. The loop below therefore begins at orbit 2.
    Generate_Site_Orbit(keep_positions, label, x, num_sites);
    for (int o = 2; o <= n_orb; ++o) {
        ++num_sites;
        if (num_sites > Max_Sites) {
            too_many_sites = true;
            break;
        }
        // The orbit number follows the atom label, cut only as far as the five characters
        // need: a label that lost its name or repeated another orbit's (A1 -> 10, Fe11 for
        // orbits 1 and 11) would hide which site is which.
        const std::string digits = lkrn_runtime::int_text(o);
        const std::string t = atom_label.substr(0, 5 - digits.size()) + digits;
        Generate_Site_Orbit(keep_positions, t, first_points[static_cast<std::size_t>(o - 1)],
                            num_sites);
    }
    atoms_given = true;
}

// lines[at] holds the keyword, the label and the number of sublattices n; the n positions are
// expected on the lines directly after it.
void Subl_Keyword(const std::vector<std::string> &lines, std::size_t at) {
    ++num_sites;
    if (num_sites > Max_Sites) {
        too_many_sites = true;
        return;
    }
    const int s = num_sites;
    const auto ss = static_cast<std::size_t>(s - 1);
    std::string rest = lines[at], word;
    su::cutst(rest, nullptr, &word);
    su::cutst(rest, nullptr, &word);
    const std::string label = var(word, 5);
    int n = 0;
    // A count the site arrays cannot hold is refused, and the site is not made.
    if (rt::read_list(rest, {n}) != 0 || n < 1 || n > Max_Sublattices) {
        put(Subl_Error);
        // Gives the number back, so the next site takes the same slot and the numbering has no
        // gap.
        --num_sites;
        return;
    }
    // A position that cannot be read refuses the site as a whole, as a bad count does: a
    // half-read site has no operators, and its basis functions would be computed on them.
    std::array<Vec3f, Max_Sublattices> given{};
    for (int j = 1; j <= n; ++j) {
        std::array<float, 3> p{};
        const std::size_t l = at + static_cast<std::size_t>(j);
        // The tests run from left to right: the line must exist before its length is asked for,
        // and have at least five characters before the text from the fifth one on is read as
        // coordinates.
        if (l >= lines.size() || lines[l].size() < 5 ||
            rt::read_list_all(lines[l].substr(4), {rt::In(p)}) != 0 || !within_cells(p)) {
            put(Subl_Error);
            --num_sites;
            return;
        }
        given[static_cast<std::size_t>(j - 1)] = {p[0], p[1], p[2]};
    }
    // The site tables are written once the whole list has been read. The count and positions must
    // be there before the operators are assigned, since that search reads them from the tables.
    site_num_sublattices[ss] = n;
    for (int j = 1; j <= n; ++j) {
        sublattice_positions[ss][static_cast<std::size_t>(j - 1)] =
            given[static_cast<std::size_t>(j - 1)];
        sublattice_labels[ss][static_cast<std::size_t>(j - 1)] = sublattice_label(label, j);
    }
    Assign_Sublattice_Operators(s);
    atoms_given = true;
}

// Finds, for each listed position, an operator that carries the first one onto it modulo the
// lattice. On return the whole list has its operators; otherwise the run is stopped with the
// positions at fault.
void Assign_Sublattice_Operators(int s) {
    const auto ss = static_cast<std::size_t>(s - 1);
    const int n = site_num_sublattices[ss];
    const auto &pos = sublattice_positions[ss];
    // Two given positions a lattice translation apart are one atom of the primitive cell:
    // kept as two sublattices, the atom would count twice in the representation.
    std::vector<std::string> repeated;
    // Each position is compared with the earlier ones and reported once, at the first match.
    // Ruling out repeats also means that an image below can fit no more than one sublattice.
    for (int j = 1; j < n; ++j)
        for (int k = 0; k < j; ++k)
            if (cs::lattice_trans(pos[static_cast<std::size_t>(j)] -
                                      pos[static_cast<std::size_t>(k)],
                                  site_lattice)) {
                repeated.push_back(" => The atom at (" + coords(pos[static_cast<std::size_t>(j)]) +
                                   ") is the atom at (" + coords(pos[static_cast<std::size_t>(k)]) +
                                   ") moved by a lattice translation");
                break;
            }
    if (!repeated.empty())
        stop_on_site(s, repeated);
    std::array<bool, Max_Sublattices> found{};
    int count = 0;
    // Operators are tried in table order and the first to reach a sublattice is kept. The search
    // ends as soon as the list is complete.
    for (int w = 1; w <= num_gk_ops && count < n; ++w) {
        const auto ww = static_cast<std::size_t>(w - 1);
        const Vec3f img = image_of(w, pos[0]);
        for (int j = 0; j < n; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            if (found[jj] || !cs::lattice_trans(pos[jj] - img, site_lattice))
                continue;
            // d is what the operator still lacks to land on the listed position, so adding it to
            // the translation makes the symbol exact. If the inversion sends 0.25 to -0.25 and the
            // list has 0.75, d is 1.
            const Vec3f d = pos[jj] - img;
            sublattice_operators[ss][jj] =
                "(" + trim(gk_op_symbols[ww]) + ")" + " + " + trim(su::frac_trans_1dig(d));
            sublattice_symbols[ss][jj] =
                su::pack_string(cs::get_symsymbi(gk_rotations[ww], gk_translations[ww] + d));
            found[jj] = true;
            ++count;
            break;
        }
    }
    if (count == n)
        return;
    std::vector<std::string> strays;
    for (int j = 0; j < n; ++j)
        if (!found[static_cast<std::size_t>(j)])
            strays.push_back(" => The atom at (" + coords(pos[static_cast<std::size_t>(j)]) +
                             ") does not belong to the same sublattice as that of (" +
                             coords(pos[0]) + ")");
    stop_on_site(s, strays);
}

// Assigns operators by trying the centring translations explicitly and comparing coordinates
// directly, not modulo the lattice. A listed position outside the reduced cell therefore finds no
// match. Sublattices without a match keep their former texts, and the run is not stopped.
void Assign_Sublattice_Operators_Centred(int s) {
    const auto ss = static_cast<std::size_t>(s - 1);
    const int n = site_num_sublattices[ss];
    const auto &pos = sublattice_positions[ss];
    std::array<bool, Max_Sublattices> done{};
    int count = 0;
    // A copy is taken so that a zero vector can be added to an empty list; without it the inner
    // loop would have nothing to run over and no operator would be tried.
    std::vector<Vec3f> centring = space_group.Latt_trans;
    if (centring.empty())
        centring.push_back(Vec3f{});
    for (int w = 1; w <= num_gk_ops; ++w) {
        const auto ww = static_cast<std::size_t>(w - 1);
        for (const Vec3f &tau : centring) {
            Vec3f x = image_of(w, pos[0]) + tau, L{};
            for (int c = 0; c < 3; ++c)
                L[c] = reduce_to_cell(x[c]);
            for (int j = 0; j < n; ++j) {
                const auto jj = static_cast<std::size_t>(j);
                const Vec3f d = pos[jj] - x;
                // The absolute differences are summed, so the tolerance of 0.002 is shared by the
                // three coordinates.
                if (done[jj] || std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) >= 0.002f)
                    continue;
                // The operator needs both the centring vector and the shift that brought the image
                // into the cell. An image at 0.75 plus 1/2 is 1.25, reduced to 0.25 with L = -1;
                // the total shift is -0.5, and 0.75 - 0.5 = 0.25.
                const Vec3f shift = tau + L;
                sublattice_operators[ss][jj] =
                    "(" + trim(gk_op_symbols[ww]) + ")" + " + " + trim(su::frac_trans_1dig(shift));
                sublattice_symbols[ss][jj] = su::pack_string(
                    cs::get_symsymbi(gk_rotations[ww], gk_translations[ww] + shift));
                done[jj] = true;
                if (++count == n)
                    return;
                break;
            }
        }
    }
}

// Comes after the atom keywords have been read, because it reports their counts and split notes.
void Write_Atom_Summary() {
    put("");
    put("");
    put("      DATA ABOUT ATOMS ");
    put("      ================ ");
    put("");
    if (!site_split_messages.empty()) {
        for (const std::string &m : site_split_messages)
            put(m);
        put("   -> The total number of sites has been increased consequently");
    }
    put("");
    put(" => No. of sites:" + i(num_sites, 5));
    if (too_many_sites) {
        put(" ");
        put(" => Too many sites! Diminish the input number of atoms!");
        put(" => The number of sites is limited to: " + i(Max_Sites, 3));
        // Withdraws the flag that earlier atoms may have set, so an overfull input counts as
        // having no atoms. The return also keeps the list below from asking for sites beyond the
        // tables.
        atoms_given = false;
        return;
    }
    if (!basir_given) {
        put("");
        put(" => Warning no BASIR keyword given ... default calculation for polar vectors");
    }
    put("");
    put(polar_vectors != 0 ? " => Calculation for polar vectors"
                           : " => Calculation for axial vectors");
    put("");
    put(" => List of atoms within a primitive unit cell: ");
    for (int s = 1; s <= num_sites; ++s)
        Write_Site_Atoms(Unit_Listing, s);
}

} // namespace lkrn_orbisect
