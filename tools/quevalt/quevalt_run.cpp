#include "tools/quevalt/quevalt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/bond_valence_tables/bond_valence_tables.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/messages.h"
#include "library/geometry/geometry.h"
#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_quevalt {

namespace rt = lkrn_runtime;
namespace bv = lkrn_bond_valence;
namespace sf = lkrn_structure_files;
namespace geo = lkrn_geometry;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view finished_in_error = " => PROGRAM QUEVALT finished in error!";

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}

void write_banner(int u) {
    for (std::string_view s :
         {"", "", "                      ==============================",
          "                      ====== PROGRAM QUEVALT ======",
          "                      ==============================",
          "    ***********************************************************************",
          "    * Distances, angles and Bond-Valence Sums from  *.lkf or *.cif files  *",
          "    *     Calculation of BVS and Bond-Valence Energy Landscape maps       *",
          "    ***********************************************************************",
          "      (Latkern diffraction suite developers, version December 2026)", ""})
        put(u, s);
}

// The structure file of the run, which the console line of a failure names.
std::string input_file;

// The console line that names the input, the line at fault when it is known, and why the
// run could not go on. The file is named once, also where the reason names it.
std::string located(std::string_view why, int line = 0) {
    const std::size_t from = why.find_first_not_of(" =>");
    std::string_view reason = from == std::string_view::npos ? why : why.substr(from);
    if (const std::string named = input_file + ": "; reason.starts_with(named))
        reason.remove_prefix(named.size());
    return " => " + lkrn_console_messages::file_failure_text(input_file, line, reason);
}

[[noreturn]] void end_run() {
    throw rt::Program_Stop("quevalt finished in error", 1);
}

// That line, and the run ends.
[[noreturn]] void stop(std::string_view why, int line = 0) {
    put(Console, located(why, line));
    end_run();
}

// A refused line of the input: one console line with the file, the line and why.
[[noreturn]] void refuse_line(const Keyword_Refusal &r) {
    lkrn_console_messages::write_file_failure(input_file, r.line, r.reason);
    throw rt::Program_Stop("quevalt finished in error", 1);
}

// A message and the closing line on the listing; the closing line on the console, where the
// message is told once, with the file, by the line that ends the run.
[[noreturn]] void fail_both(std::string_view head, std::string_view message) {
    const std::string text = std::string(head) + std::string(trim_right(message));
    const std::string lead(lkrn_text::trim(head));
    put(Unit_Listing, "");
    put(Unit_Listing, text);
    put(Unit_Listing, finished_in_error);
    put(Console, "");
    put(Console, finished_in_error);
    put(Console, "");
    stop(lead.empty() ? std::string(message) : lead + " " + std::string(lkrn_text::trim(message)));
}

// The console's own failures, before a listing exists: the closing line, then the message
// once, with the file and the line.
[[noreturn]] void fail_console(std::string_view message, int line = 0) {
    put(Console, "");
    put(Console, finished_in_error);
    stop(message, line);
}

// The code typed on the console; without one (end of input or a blank answer) there is
// nothing to do, which is no success.
std::string code_from_console() {
    rt::write_no_advance(Console, " => Code of the file xx.lkf(cif) (give xx): ");
    std::string answer;
    const bool ended = rt::read_record(5, answer) != 0;
    if (ended || lkrn_text::trim(answer).empty()) {
        put(Console, "");
        put(Console, ended ? " => No file code given: end of input" : " => No file code given");
        throw rt::Program_Stop("quevalt without input", 1);
    }
    return answer;
}

bool readable(const std::string &file) {
    const int u = rt::free_unit();
    if (u < 0 ||
        rt::open_unit(u, file, {.status = rt::Status::Old, .action = rt::Action::Read}) != 0)
        return false;
    rt::close_unit(u);
    return true;
}

struct Structure {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    File_List_Type list;
};

void read_structure(Quevalt_Settings &S, Structure &X) {
    const std::string lkf = S.code + ".lkf", cif = S.code + ".cif";
    std::string file;
    input_file = lkf;
    if (rt::file_exists(lkf)) {
        file = lkf;
        S.input_is_cif = false;
        S.write_gen_cif = true;
    } else if (rt::file_exists(cif)) {
        file = cif;
        S.input_is_cif = true;
        S.write_gen_cif = false;
    } else {
        put(Console, " File: " + S.code + ".lkf (or .cif) does'nt exist!");
        end_run();
    }
    input_file = file;
    if (!readable(file))
        fail_console(" => The file " + file + " cannot be opened");
    // A NaN, an infinity or a value past the range of a real would give NaN sums and
    // distances with a normal end: refused before anything is written.
    if (const auto bad = rt::first_non_finite_in_file(file))
        refuse_line({bad->line, rt::non_finite_reason(bad->item)});
    sf::init_err_form();
    sf::Read_Structure_File(file, X.cell, X.spg, X.atoms, S.input_is_cif ? "CIF" : "LKF",
                            std::nullopt, nullptr, &X.list);
    if (sf::ERR_Form) {
        // A number field that is not a number is named, rather than what the reader made of it.
        Keyword_Refusal refusal;
        if (!S.input_is_cif && !Check_Number_Fields(X.list, refusal))
            refuse_line(refusal);
        fail_console(trim_right(sf::ERR_Form_Mess), sf::ERR_Form_Place.line);
    }
    // No atom gives no distance: said as what the file lacks, before any file is written.
    if (X.atoms.Natoms <= 0)
        fail_console("the file holds no atoms");
    // The group of a file's operators taken over the one its symbol names, as Phasmoro says.
    if (!sf::Form_Remark.empty())
        put(Console, " => " + file + ":" + sf::Form_Remark.substr(3));
}

// Two atoms closer than this share one site (a mixed or a split site), or the structure is
// no structure: no interatomic distance comes near it, and a pile of atoms at one place would
// make every one the neighbour of every other.
constexpr float Closest_Distance = 0.5f;

// The first atom that sits, within Closest_Distance, on a place that other atoms or its own
// images fill more than once (chemical occupancies summing past one): the two atoms and
// their distance. The images are sought in bins of the cell, so that the test grows with the
// atoms.
struct Crowding {
    int first = -1, second = -1;
    float distance = 0.0f, filled = 0.0f;
    bool lattice = false; // a translation of the cell is itself shorter than the distance
};
Crowding crowded_site(const Structure &X) {
    using lkrn_vec3::Vec3;
    const Atom_List_Type &A = X.atoms;
    const int n = A.Natoms, ops = X.spg.Multiplicity;
    Crowding found;
    if (n < 1 || ops < 1)
        return found;
    const Cell_Type &cell = X.cell;
    std::array<int, 3> bins{};
    for (int m = 0; m < 3; ++m) {
        // A cell thinner than twice the distance has no test of nearest images, but its
        // shortest translation (the reduced cell's first edge) may itself be shorter than the
        // distance: then every atom sits on its own images (and the search for neighbours
        // would meet thousands of them).
        if (!(Closest_Distance * cell.rcell[m] < 0.5f)) {
            Cell_Type copy = cell, reduced;
            lkrn_crystal_metrics::niggli_cell_type(copy, nullptr, &reduced);
            if (!lkrn_crystal_metrics::ERR_Crys && reduced.cell[0] < Closest_Distance)
                found.lattice = true;
            lkrn_crystal_metrics::init_err_crys();
            return found;
        }
        // Never more bins along an axis than the whole table keeps (an edge of 10^11 A).
        const double along = 1.0 / (static_cast<double>(Closest_Distance) * cell.rcell[m]);
        bins[m] = std::max(1, static_cast<int>(std::min(along, 4.0 * n + 64.0)));
    }
    while (static_cast<std::size_t>(bins[0]) * bins[1] * bins[2] >
           4 * static_cast<std::size_t>(n) + 64) {
        const auto m =
            static_cast<std::size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
        bins[m] = (bins[m] + 1) / 2;
    }
    auto reduced = [](Vec3 x) {
        for (int m = 0; m < 3; ++m)
            x[m] -= std::floor(x[m]);
        return x;
    };
    auto bin_of = [&](const Vec3 &x, int m) {
        return std::clamp(static_cast<int>(x[m] * static_cast<float>(bins[m])), 0, bins[m] - 1);
    };
    auto index = [&](int b0, int b1, int b2) {
        return (static_cast<std::size_t>(b0) * bins[1] + b1) * bins[2] + b2;
    };
    auto apart = [&](const Vec3 &x, const Vec3 &y) {
        Vec3 dx = y - x;
        for (int m = 0; m < 3; ++m)
            dx[m] -= std::round(dx[m]);
        const Vec3 v = cell.Cr_Orth_cel * dx;
        return std::sqrt(lkrn_vec3::dot(v, v));
    };
    // The atoms binned by their place in the cell; the images of each atom are sought
    // among them (the distance from an image of one atom to another is that of an image of
    // the other to the first).
    std::vector<Vec3> at(static_cast<std::size_t>(n));
    const std::size_t nbins = static_cast<std::size_t>(bins[0]) * bins[1] * bins[2];
    std::vector<std::size_t> start(nbins + 1, 0), member(static_cast<std::size_t>(n)),
        bin(static_cast<std::size_t>(n));
    for (std::size_t j = 0; j < at.size(); ++j) {
        at[j] = reduced(A.Atom[j].X);
        bin[j] = index(bin_of(at[j], 0), bin_of(at[j], 1), bin_of(at[j], 2));
        ++start[bin[j] + 1];
    }
    for (std::size_t b = 0; b < nbins; ++b)
        start[b + 1] += start[b];
    {
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (std::size_t j = 0; j < at.size(); ++j)
            member[fill[bin[j]]++] = j;
    }
    auto chemical = [&](std::size_t j) {
        const auto &a = A.Atom[j];
        return a.Mult > 0 ? a.Occ * static_cast<float>(ops) / static_cast<float>(a.Mult) : a.Occ;
    };
    // The distinct images of an atom: its place to a ten-thousandth, and where it is.
    std::vector<std::pair<std::array<long, 3>, Vec3>> images;
    std::vector<long> seen(at.size(), -1);
    std::vector<std::size_t> visited;
    for (std::size_t i = 0; i < at.size(); ++i) {
        images.clear();
        for (int k = 0; k < ops; ++k) {
            const Vec3 p = reduced(lkrn_crystallographic_symmetry::applyso(
                X.spg.SymOp[static_cast<std::size_t>(k)], A.Atom[i].X));
            images.push_back(
                {{std::lround(p[0] * 1.0e4f) % 10000, std::lround(p[1] * 1.0e4f) % 10000,
                  std::lround(p[2] * 1.0e4f) % 10000},
                 p});
        }
        std::sort(images.begin(), images.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        images.erase(std::unique(images.begin(), images.end(),
                                 [](const auto &a, const auto &b) { return a.first == b.first; }),
                     images.end());
        float filled = chemical(i), nearest = Closest_Distance;
        long other = -1;
        auto take = [&](std::size_t j, float d) {
            filled += chemical(j);
            if (other < 0 || d < nearest) {
                nearest = d;
                other = static_cast<long>(j);
            }
        };
        for (const auto &[key, y] : images) {
            // An image of the atom itself near it, each distinct one.
            if (const float d = apart(at[i], y); d >= 0.001f && d < Closest_Distance)
                take(i, d);
            visited.clear();
            const int c0 = bin_of(y, 0), c1 = bin_of(y, 1), c2 = bin_of(y, 2);
            for (int d0 = -1; d0 <= 1; ++d0)
                for (int d1 = -1; d1 <= 1; ++d1)
                    for (int d2 = -1; d2 <= 1; ++d2) {
                        const std::size_t b =
                            index((c0 + d0 + bins[0]) % bins[0], (c1 + d1 + bins[1]) % bins[1],
                                  (c2 + d2 + bins[2]) % bins[2]);
                        if (std::find(visited.begin(), visited.end(), b) != visited.end())
                            continue;
                        visited.push_back(b);
                        for (std::size_t q = start[b]; q < start[b + 1]; ++q) {
                            const std::size_t j = member[q];
                            if (j == i || seen[j] == static_cast<long>(i))
                                continue;
                            if (const float d = apart(y, at[j]); d < Closest_Distance) {
                                seen[j] = static_cast<long>(i);
                                take(j, d);
                            }
                        }
                    }
        }
        if (other >= 0 && filled > 1.02f) {
            found = {static_cast<int>(i), static_cast<int>(other), nearest, filled};
            return found;
        }
    }
    return found;
}

void open_listing(const Quevalt_Settings &S) {
    const std::string file = S.code + ".bvs";
    if (rt::open_unit(Unit_Listing, file,
                      {.status = rt::Status::Replace, .action = rt::Action::Write}) != 0)
        fail_console(" => The listing file " + file + " cannot be opened");
    write_banner(Unit_Listing);
    put(Unit_Listing, " ");
    put(Unit_Listing, "");
}

void echo_input(const Quevalt_Settings &S, const Structure &X) {
    const int L = Unit_Listing;
    if (S.input_is_cif) {
        put(L, " => Data obtained from CIF file: " + S.code + ".cif");
        put(L, "");
        const std::string lkf = "LKF_file.lkf";
        if (rt::open_unit(Unit_Lkf, lkf,
                          {.status = rt::Status::Replace, .action = rt::Action::Write}) != 0)
            fail_both("", " => The file " + lkf + " cannot be opened");
        put(Unit_Lkf, "Title  LKF-file generated from CIF file: " + S.code + ".cif");
        sf::Write_LKF(Unit_Lkf, X.cell, X.spg, X.atoms);
        if (rt::close_unit(Unit_Lkf) != 0) {
            // The console line names the file that could not be written, not the one read.
            input_file = lkf;
            fail_both("", " => Error writing the file " + lkf);
        }
        put(Console, " => A LKF-file has been generated from CIF -> LKF_file.lkf");
        put(Console, "    This file may be used to add instructions for QUEVALT");
    } else {
        put(L, " => Content of the input file: ");
        put(L, "");
        const std::size_t n = std::min<std::size_t>(X.list.nlines, X.list.line.size());
        for (std::size_t i = 0; i < n; ++i)
            put(L,
                std::string(10, ' ') + lkrn_text::fit(X.list.line[i], sf::File_List_Line_Length));
    }
    put(L, " ");
    put(L, "");
    lkrn_crystal_metrics::write_crystal_cell(X.cell, L);
    lkrn_crystallographic_symmetry::write_spacegroup(X.spg, L, true);
    lkrn_atoms::Write_Atom_List(X.atoms, std::nullopt, L);
}

void check_charges(Quevalt_Settings &S, const Atom_List_Type &atoms) {
    S.charges_given = true;
    for (int i = 0; i < atoms.Natoms; ++i)
        if (std::fabs(atoms.Atom[static_cast<std::size_t>(i)].Charge) <= 0.001f)
            S.charges_given = false;
    if (!S.charges_given)
        return;
    float plus = 0.0f, minus = 0.0f;
    for (int i = 0; i < atoms.Natoms; ++i) {
        const auto &a = atoms.Atom[static_cast<std::size_t>(i)];
        (a.Charge > 0.0f ? plus : minus) += a.Charge * a.Occ;
    }
    const float q = plus + minus;
    const int L = Unit_Listing;
    put(L, "");
    put(L, rt::write_fmt("(a,f10.4)",
                         {" => Weighted positive charge of the asymmetric unit: ", plus}));
    put(L, rt::write_fmt("(a,f10.4)",
                         {" => Weighted negative charge of the asymmetric unit: ", minus}));
    if (std::fabs(q) > 0.1f)
        put(L, rt::write_fmt("(a,f10.4)",
                             {" => WARNING!! Electro-neutrality is not satisfied (q > 0.1), total "
                              "charge: ",
                              q}));
    else
        put(L, rt::write_fmt("(a,f10.4)",
                             {" => Electro-neutrality satisfied (q <= 0.1), total charge: ", q}));
}

void distances(const Quevalt_Settings &S, const Structure &X) {
    geo::init_err_geom();
    const int L = Unit_Listing;
    if (S.restraints && S.restraints_file_given) {
        put(Console, " " + std::string(trim_right(S.restraints_file)) + "   => rdmax,ramin: " +
                         rt::list_directed(S.rdmax) + rt::list_directed(S.ramin));
        geo::Write_Dist_Angle_Restraints(S.dmax, S.dangl, X.cell, X.spg, X.atoms, L,
                                         Unit_Restraints, std::nullopt, S.restraints_file, S.rdmax,
                                         S.ramin);
    } else if (S.restraints) {
        geo::Write_Dist_Angle_Restraints(S.dmax, S.dangl, X.cell, X.spg, X.atoms, L,
                                         Unit_Restraints, std::nullopt, std::nullopt, S.rdmax,
                                         S.ramin);
    } else if (S.list_distances) {
        geo::Write_Dist_Angle_Restraints(S.dmax, S.dangl, X.cell, X.spg, X.atoms, L);
    } else {
        geo::Write_Dist_Angle_Restraints(S.dmax, S.dangl, X.cell, X.spg, X.atoms);
    }
    if (geo::ERR_Geom) {
        const std::string m = lkrn_text::fit(geo::ERR_Geom_Mess, 150);
        put(L, "");
        put(L, m);
        put(Console, "");
        stop(m);
    }
    // Sums, angles and polyhedra all stand on the bonds: a run without any is no result
    // (a map needs none: it has a distance limit of its own).
    if (S.bvs_map || S.bvel_map)
        return;
    const auto &C = geo::Coordination_Info;
    int bonds = 0;
    for (int i = 0; i < C.Atom_Count && i < static_cast<int>(C.Neighbour_Count.size()); ++i)
        bonds += C.Neighbour_Count[static_cast<std::size_t>(i)];
    if (bonds == 0)
        fail_both("", " => No bond found: no two atoms closer than DMAX = " +
                          std::string(lkrn_text::trim(rt::write_fmt("(f8.4)", {S.dmax}))) +
                          " angstroms");
}

// With both a "MAP " and a "BVEL" line the sum map is computed, so its tables are set.
// The title names the data block, and a block code is one word: CIF readers refuse
// "data_ PbSO4 neutron". A blank title stays blank (the writer's "data_?").
std::string block_code(std::string_view title) {
    std::string code(lkrn_text::trim(title));
    std::replace_if(
        code.begin(), code.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
    return code;
}

bool energy_map(const Quevalt_Settings &S) {
    return S.bvel_map && !S.bvs_map;
}

void build_bv_list(const Quevalt_Settings &S, const Atom_List_Type &atoms, int multip,
                   BV_Atom_List_Type &B) {
    const bool map = S.bvs_map || S.bvel_map;
    const int n = atoms.Natoms;
    bv::Init_BV_Atom_List(map ? n + 1 : n, B);
    for (int i = 0; i < n; ++i)
        B.Atom[static_cast<std::size_t>(i)] = atoms.Atom[static_cast<std::size_t>(i)];
    if (map) {
        auto &ion = B.Atom[static_cast<std::size_t>(n)];
        ion.Label = std::string(trim_right(S.test_ion));
        ion.Chem_Symbol = S.test_ion_element;
        ion.Scatt_Symbol = std::string(trim_right(S.test_ion));
        ion.Charge = S.test_ion_charge;
    }
    bv::init_err_bvs();
    if (energy_map(S))
        bv::Set_Species_From_Atoms(B, multip, S.tol, true, S.soft_bvs);
    else
        bv::Set_Species_From_Atoms(B, multip, S.tol);
    if (bv::ERR_BVS)
        fail_both("    Species on list: ", bv::ERR_BVS_Mess);
}

std::string reference_text(int ref) {
    namespace tb = lkrn_bond_valence_tables;
    if (ref < 0 || ref >= static_cast<int>(tb::BV_Reference_List.size()))
        ref = 0;
    const auto &r = tb::BV_Reference_List[static_cast<std::size_t>(ref)];
    return std::string(trim_right(std::string_view(r.data(), r.size())));
}

void write_bvel_table(const Quevalt_Settings &S, const BV_Atom_List_Type &B) {
    const int L = Unit_Listing;
    const auto &T = bv::BV_Species_Tables;
    put(L, "");
    put(L, " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  "
           "D0*[{exp(alpha(dmin-d))-1}^2-1]");
    put(L, "   (data read from internal table, provided by the user or calculated from softBVS "
           "parameters)");
    put(L, "");
    if (S.soft_bvs) {
        put(L, " Morse parameters D0 and Rmin calculated from softBVS parameters");
        put(L, "");
    }
    for (int i = 1; i <= B.N_Cations; ++i)
        for (int j = 1; j <= B.N_Anions; ++j) {
            const int k = B.N_Cations + j;
            const std::string &si = B.Species[static_cast<std::size_t>(i - 1)];
            const std::string &sk = B.Species[static_cast<std::size_t>(k - 1)];
            put(L, rt::write_fmt("(a,i3,a,a4,a,i3,a,a4)",
                                 {"   Type", i, ": ", si, " with type", k, ": ", sk}));
            put(L, rt::write_fmt("(a,f9.5,a,f9.5,a,f9.5)",
                                 {"    D0  =", T.Pair_D0(i, k), "       Rmin =", T.Pair_Rmin(i, k),
                                  "  Alpha =", T.Pair_Alpha(i, k)}));
            put(L, rt::write_fmt("(a,f9.5,a,f9.5,a,f9.5,a,a)",
                                 {"  Av. Coord.=", T.Pair_Av_Coord(i, k), "    R0  =",
                                  T.Pair_R0(i, k), "   R-cutoff =", T.Pair_Rcutoff(i, k),
                                  "   => Reference: ", reference_text(T.Pair_Ref(i, k))}));
            put(L, rt::write_fmt("(a,a4,a,f6.3,a,a,a4,a,f6.3,a)",
                                 {"   Cation (Eff. radius): ", si, "(",
                                  B.Radius[static_cast<std::size_t>(i - 1)], ")   ",
                                  "   Anion  (Eff. radius): ", sk, "(",
                                  B.Radius[static_cast<std::size_t>(k - 1)], ")"}));
            put(L, "");
        }
}

std::optional<int> count_if(bool given, int n) {
    return given ? std::optional<int>(n) : std::nullopt;
}

void set_tables(const Quevalt_Settings &S, const BV_Atom_List_Type &B) {
    const int L = Unit_Listing;
    bv::init_err_bvs();
    if (energy_map(S)) {
        put(L, "");
        put(L, "    ---------------------------------------------------");
        put(L, "       Calculation of Bond-Valence Energy Landscape Map");
        put(L, "    ---------------------------------------------------");
        put(L, "");
        bv::Set_Species_Tables_BVEL(B, count_if(S.bvelpar_given, S.n_bvelpar), S.bvelpar_lines,
                                    S.soft_bvs);
        if (!bv::ERR_BVS)
            write_bvel_table(S, B);
    } else {
        if (S.bvs_map && S.bvel_map) {
            put(L, "");
            put(L, " => Both a MAP and a BVEL line are given: the Bond-Valence Map is calculated,");
            put(L, "    with bond-valence parameters; the BVEL line is not used");
        }
        bv::Set_Species_Tables_BVS(B, count_if(S.bvpar_given, S.n_bvpar), S.bvpar_lines,
                                   S.soft_bvs);
    }
    if (bv::ERR_BVS)
        fail_both("    Setting Table: ", bv::ERR_BVS_Mess);
}

// The volume in its ten columns with a blank before it: a cell past 1e5 A3 (a large or scaled
// cell, a wide delta) gives up decimals, never the number.
std::string available_volume(float V) {
    return " => Available volume for ion mobility in the unit cell:" + rt::kept_f(V, 10, 4, true) +
           " angstroms^3";
}

// Map or sums; false when the map routine failed, so that no file is announced.
bool map_or_sums(const Quevalt_Settings &S, const Structure &X, const BV_Atom_List_Type &B) {
    const int L = Unit_Listing;
    const auto &d = S.map_div;
    bv::init_err_bvs();
    if (S.bvs_map) {
        put(L, "");
        put(L, "    ----------------------------------------------------------");
        put(L, "       Calculation of Bond-Valence Map with softBVS parameters");
        put(L, "    ----------------------------------------------------------");
        put(L, "");
        put(L, "");
        put(L,
            rt::write_fmt("(a,f10.4,a)", {" => Global distance cutoff:", S.drmax, " angstroms"}));
        if (S.delta > 0.001f) {
            float V = 0.0f;
            bv::Calc_BVS_Map(B, X.spg, X.cell, S.code, d[0], d[1], d[2], S.test_ion, S.drmax,
                             S.delta, &V);
            put(L, rt::write_fmt("(a,f10.4,a)", {" => Delta (Output for valence +/- delta):",
                                                 S.delta, " valence units"}));
            put(L, available_volume(V));
            put(L, rt::write_fmt("(a,f10.2,a)",
                                 {" => Volume  fraction for ion mobility in the unit cell:",
                                  100.0f * V / X.cell.CellVol, " %"}));
        } else {
            bv::Calc_BVS_Map(B, X.spg, X.cell, S.code, d[0], d[1], d[2], S.test_ion, S.drmax);
        }
    } else if (S.bvel_map) {
        put(L, "");
        put(L,
            rt::write_fmt("(a,f10.4,a)", {" => Global distance cutoff:", S.drmax, " angstroms"}));
        const std::optional<bool> format =
            S.out_map ? std::optional<bool>(S.denscope_format) : std::nullopt;
        if (S.delta > 0.01f) {
            float V = 0.0f, Emin = 0.0f;
            int N = 0;
            bv::Calc_BVEL_Map(B, X.spg, X.cell, S.code, d[0], d[1], d[2], S.test_ion, S.drmax,
                              S.delta, &V, &Emin, &N, format);
            put(L, "");
            put(L,
                rt::write_fmt("(a,f10.4,a)",
                              {" => Value of Delta (for volume calculation) :", S.delta, " eV"}));
            put(L, available_volume(V));
            put(L, rt::write_fmt("(a,f10.2,a)",
                                 {" => Volume  fraction for ion mobility in the unit cell:",
                                  100.0f * V / X.cell.CellVol, " %"}));
            put(L, rt::write_fmt("(a,f10.4)", {" => Minum Energy (in eV):", Emin}));
            put(L, rt::write_fmt("(a,i8)",
                                 {" => Number of pixels with Emin < Energy < Emin+Delta: ", N}));
        } else {
            bv::Calc_BVEL_Map(B, X.spg, X.cell, S.code, d[0], d[1], d[2], S.test_ion, S.drmax,
                              std::nullopt, nullptr, nullptr, nullptr, format);
        }
    } else {
        bv::Calc_BVS(B, L, std::nullopt, std::nullopt, S.code);
    }
    if (!bv::ERR_BVS)
        return true;
    const std::string m = lkrn_text::fit(bv::ERR_BVS_Mess, 150);
    for (int u : {L, Console}) {
        put(u, "");
        put(u, m);
    }
    // A summary that could not be written is not announced; the old one stays as it was, and
    // the run ends as failed.
    const bool summary_lost = bv::ERR_BVS_Mess.find(" summary file ") != std::string::npos;
    if (summary_lost)
        rt::note_write_failure(S.code + "_sum.bvs", rt::IOSTAT_OPEN);
    return !(S.bvs_map || S.bvel_map || summary_lost);
}

// The summary on the console, line by line: no command processor is involved.
void show_summary(const std::string &file) {
    const int u = rt::free_unit();
    if (u < 0 ||
        rt::open_unit(u, file, {.status = rt::Status::Old, .action = rt::Action::Read}) != 0) {
        put(Console, " => The summary file " + file + " cannot be opened");
        return;
    }
    std::string line;
    while (rt::read_record(u, line) == 0)
        put(Console, line);
    rt::close_unit(u);
}

void both(std::string_view s) {
    put(Console, s);
    put(Unit_Listing, s);
}

} // namespace

namespace {

void run(const std::vector<std::string> &args) {
    write_banner(Console);
    put(Console, " ");
    lkrn_math_general::set_epsg(0.001f);
    Quevalt_Settings S;
    S.code = Quevalt_Code(args.empty() ? code_from_console() : args[0]);
    if (S.code.empty())
        return;
    // What a killed run left beside its outputs; a run still writing keeps its own.
    rt::remove_stale_replacements_beside(S.code);
    rt::remove_stale_replacements("LKF_file.lkf");
    Structure X;
    read_structure(S, X);
    // A keyword line that cannot be taken is refused before any file is written.
    if (!S.input_is_cif) {
        Quevalt_Settings probe = S;
        Keyword_Refusal refusal;
        if (!Scan_Quevalt_Keywords(X.list, probe, &refusal))
            refuse_line(refusal);
        if (!Check_Number_Fields(X.list, refusal))
            refuse_line(refusal);
    }
    // A coordinate that keeps no place in the cell has no images to seek.
    if (const std::string why = lkrn_atoms::Unplaced_Atom_Reason(X.atoms); !why.empty())
        refuse_line({0, why});
    // So is a place filled more than once.
    if (const Crowding c = crowded_site(X); c.lattice) {
        refuse_line({0, "the cell has a translation shorter than 0.5 angstroms: every atom lies "
                        "that close to its own images"});
    } else if (c.first >= 0) {
        const auto label = [&](int k) {
            return std::string(lkrn_text::trim(X.atoms.Atom[static_cast<std::size_t>(k)].Label));
        };
        const std::string apart =
            std::string(lkrn_text::trim(rt::write_fmt("(f8.4)", {c.distance})));
        const std::string filled =
            std::string(lkrn_text::trim(rt::write_fmt("(f10.3)", {c.filled})));
        const std::string pair = c.first == c.second
                                     ? "atom " + label(c.first) + " and its own image"
                                     : "atoms " + label(c.first) + " and " + label(c.second);
        refuse_line({0, pair + " are " + apart +
                            " angstroms apart: atoms closer than 0.5 angstroms must share one "
                            "site, their occupancies summing to one at most (here " +
                            filled + ")"});
    }
    const double start = rt::cpu_time();
    open_listing(S);
    echo_input(S, X);
    check_charges(S, X.atoms);
    S.tol = 30.0f;
    if (S.input_is_cif)
        S.list_distances = true;
    else
        Scan_Quevalt_Keywords(X.list, S);
    if (S.write_gen_cif) {
        sf::Write_Cif_Template(S.code + "_gen.cif", 2, block_code(S.title), X.cell, X.spg, X.atoms);
        // The other results are still written; the run ends as failed, naming the file.
        if (sf::ERR_Form) {
            both(trim_right(sf::ERR_Form_Mess));
            rt::note_write_failure(S.code + "_gen.cif", rt::IOSTAT_OPEN);
        }
    }
    distances(S, X);
    if (S.vdist)
        Bond_Distributions(X.atoms, S.dmax, Unit_Listing);

    BV_Atom_List_Type B;
    const bool map = S.bvs_map || S.bvel_map;
    if (S.charges_given || S.vdist || map)
        build_bv_list(S, X.atoms, X.spg.Multiplicity, B);
    if (S.vdist)
        Polyhedra_Distortion(B, X.spg, X.cell, Unit_Listing);
    bool written = false;
    if (!S.charges_given) {
        put(Unit_Listing, "");
        put(Unit_Listing,
            " => Bond-Valence calculations imposible: ionic charges must be provided!");
    } else {
        set_tables(S, B);
        written = map_or_sums(S, X, B);
    }
    if (!S.input_is_cif && S.charges_given && !map && written)
        show_summary(S.code + "_sum.bvs");

    put(Console, "");
    put(Console, " => Normal End of: PROGRAM QUEVALT ");
    put(Console, " => Global results in File: " + S.code + ".bvs");
    if (S.charges_given && written) {
        if (S.bvs_map) {
            both(" => Bond Valence Map in File: " + S.code + ".map");
        } else if (S.bvel_map) {
            both(" => Bond Valence Energy Landscape in File: " + S.code + "_bvel.pgrid");
            if (S.out_map)
                both(" => Bond Valence Energy Landscape map in File: " + S.code + ".map");
        } else {
            both(" => Summary of BVS in File: " + S.code + "_sum.bvs");
        }
    }
    if (map && written) {
        Write_Quevalt_Vesta(S, X.atoms.Natoms);
        both(" => VESTA File: " + S.code + "_str.vesta");
    }
    const double elapsed = rt::cpu_time() - start;
    put(Unit_Listing, "");
    put(Unit_Listing, " => Normal End of: PROGRAM QUEVALT ");
    both(rt::write_fmt("(a,f8.4,a)", {" => CPU-time: ", static_cast<float>(elapsed), " seconds"}));
    rt::close_unit(Unit_Listing);
    bv::Free_BV_Atom_List(B);
}

} // namespace

void quevalt_main(const std::vector<std::string> &args) {
    try {
        run(args);
    } catch (const rt::Program_Stop &) {
        // What was written stays; the files are closed so that it reaches them.
        for (int u : {Unit_Listing, Unit_Lkf})
            if (rt::unit_opened(u))
                rt::close_unit(u);
        throw;
    }
}

} // namespace lkrn_quevalt
