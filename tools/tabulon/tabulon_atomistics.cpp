// The atomistics menu: multiplicities of positions, the current structure read from an LKF
// or CIF file and shown, and the ionic dipole moment and polarisation of its cell.
#include "tools/tabulon/tabulon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/foundation/messages.h"
#include "library/foundation/string_util.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files.h"
#include "tools/tabulon/tabulon_console.h"
#include "tools/tabulon/tabulon_detail.h"

namespace lkrn_tabulon {

namespace {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace cm = lkrn_crystal_metrics;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;
using lkrn_vec3::Vec3;

constexpr std::string_view No_Structure =
    " => A CIF or LKF file must read before using this option! ";

void atomistics_heading(std::string_view subtitle) {
    clear_screen();
    put_lines({" ", "     TABULON ", " ", "     Atomistic Calculations ",
               " ================================", subtitle, " "});
}

void refuse_without_structure() {
    put("");
    put(No_Structure);
    put("");
    wait_continue();
}

float euclidean(const Vec3 &v) {
    return std::sqrt(lkrn_vec3::dot(v, v));
}

std::string reals(std::string_view fmt, const Vec3 &v) {
    return rt::write_fmt(fmt, {v[0], v[1], v[2]});
}

// The points of one atom filling the closed cell: the orbit, then the copies of the points
// on faces, edges and corners, each with its share of the charge.
struct Charge_Point {
    Vec3 x;
    float q;
};

void cell_points(const Vec3 &x, float q, const cs::Space_Group_Type &group,
                 std::vector<Charge_Point> &points) {
    // Into [0, 1) first: the orbit keeps its first point as given, and an atom written at
    // z = -0.038 would stand outside the cell that the copies complete.
    Vec3 inside = x;
    for (float &c : inside) {
        c -= std::floor(c);
        if (c >= 1.0f)
            c = 0.0f;
    }
    int n = 0;
    std::vector<Vec3> orbit;
    cs::get_orbit(inside, group, n, orbit);
    points.clear();
    for (int j = 0; j < n; ++j)
        points.push_back({orbit[static_cast<std::size_t>(j)], 0.0f});
    for (int j = 0; j < n; ++j) {
        const Vec3 p = orbit[static_cast<std::size_t>(j)];
        std::array<std::size_t, 3> zero{};
        std::size_t nz = 0;
        for (std::size_t k = 0; k < 3; ++k)
            if (std::abs(p[k]) < 1.0e-5f)
                zero[nz++] = k;
        auto shifted = [&p](std::initializer_list<std::size_t> axes) {
            Vec3 s = p;
            for (std::size_t k : axes)
                s[k] += 1.0f;
            return s;
        };
        Charge_Point &own = points[static_cast<std::size_t>(j)];
        if (nz == 0) {
            own.q = q;
        } else if (nz == 1) {
            own.q = q / 2.0f;
            points.push_back({shifted({zero[0]}), q / 2.0f});
        } else if (nz == 2) {
            own.q = q / 4.0f;
            points.push_back({shifted({zero[0]}), q / 4.0f});
            points.push_back({shifted({zero[1]}), q / 4.0f});
            points.push_back({shifted({zero[0], zero[1]}), q / 4.0f});
        } else {
            own.q = q / 8.0f;
            for (const Vec3 &c : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 1, 0},
                                  Vec3{1, 0, 1}, Vec3{0, 1, 1}, Vec3{1, 1, 1}})
                points.push_back({p + c, q / 8.0f});
        }
    }
}

// A whole ion of the cell: its position in [0, 1), its charge and its kind (element and
// charge), so that an ion can stand only for another of its kind.
struct Ion {
    Vec3 x;
    float q;
    int kind;
};

float cart_length(const Vec3 &v, const cm::Cell_Type &cell) {
    return euclidean(cm::cart_vector("D", v, cell));
}

// The difference a - b taken to its nearest lattice image.
Vec3 nearest_difference(const Vec3 &a, const Vec3 &b) {
    Vec3 d = a - b;
    for (float &c : d)
        c -= std::round(c);
    return d;
}

// The dipole of the cell, Σ q u, and the mean of the centres of the charges, both fractional.
struct Dipole {
    Vec3 sum_pos{}; // Σ q u over the positive ions
    Vec3 sum_neg{}; // Σ |q| u over the negative ions
    Vec3 middle{};  // the inversion centre the displacements u are measured from
};

// Each ion's displacement from its place in the nearest centrosymmetric parent: an inversion
// through t that takes every ion to one of its kind, each taken once, and no ion nearer to
// another ion of its kind than to its partner (so that the pairing is unambiguous). The
// displacement of ion i is half its distance from the image of its partner, and the sum of
// q u over a neutral cell does not depend on t, the origin or the images the file gives.
std::optional<Dipole> parent_dipole(const std::vector<Ion> &ions, const cm::Cell_Type &cell) {
    const std::size_t n = ions.size();
    int kinds = 0;
    for (const Ion &i : ions)
        kinds = std::max(kinds, i.kind + 1);
    // The closest approach of two ions of one kind (or of an ion and its own image).
    std::vector<float> closest(static_cast<std::size_t>(kinds),
                               std::min({cell.cell[0], cell.cell[1], cell.cell[2]}));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (ions[i].kind == ions[j].kind) {
                float &c = closest[static_cast<std::size_t>(ions[i].kind)];
                c = std::min(c, cart_length(nearest_difference(ions[i].x, ions[j].x), cell));
            }
    // The inversion centre lies half-way between an ion of the rarest kind and another of its
    // kind (itself included), to within its displacement, or half a lattice vector further.
    std::vector<int> count(static_cast<std::size_t>(kinds), 0);
    for (const Ion &i : ions)
        ++count[static_cast<std::size_t>(i.kind)];
    const int rare = static_cast<int>(std::min_element(count.begin(), count.end()) - count.begin());
    const std::size_t first = static_cast<std::size_t>(
        std::find_if(ions.begin(), ions.end(), [&](const Ion &i) { return i.kind == rare; }) -
        ions.begin());
    std::optional<Dipole> best;
    float best_worst = 0.0f;
    std::vector<int> used(n);
    for (std::size_t j = 0; j < n; ++j) {
        if (ions[j].kind != rare)
            continue;
        for (int r = 0; r < 8; ++r) {
            const Vec3 t = (ions[first].x + ions[j].x +
                            Vec3{static_cast<float>(r & 1), static_cast<float>((r >> 1) & 1),
                                 static_cast<float>((r >> 2) & 1)}) *
                           0.5f;
            std::fill(used.begin(), used.end(), 0);
            Dipole d;
            // Of the centres t + R/2 that the same inversion has, the one in the middle of
            // the cell.
            for (std::size_t k = 0; k < 3; ++k) {
                const float w = 2.0f * t[k] - 0.5f;
                d.middle[k] = 0.5f * (w - std::floor(w)) + 0.25f;
            }
            float worst = 0.0f;
            bool paired = true;
            // A centre no better than the best so far is left as soon as it is seen to be.
            for (std::size_t i = 0; i < n && paired && !(best && worst >= best_worst); ++i) {
                const Vec3 image = t * 2.0f - ions[i].x;
                float nearest = 0.0f;
                std::size_t partner = n;
                Vec3 gap{};
                for (std::size_t k = 0; k < n; ++k) {
                    if (ions[k].kind != ions[i].kind)
                        continue;
                    const Vec3 g = nearest_difference(image, ions[k].x);
                    const float l = cart_length(g, cell);
                    if (partner == n || l < nearest) {
                        nearest = l;
                        partner = k;
                        gap = g;
                    }
                }
                paired = partner < n && used[partner]++ == 0 &&
                         nearest < 0.5f * closest[static_cast<std::size_t>(ions[i].kind)];
                worst = std::max(worst, nearest);
                const Vec3 u = gap * -0.5f;
                if (ions[i].q > 0.0f)
                    d.sum_pos += u * ions[i].q;
                else
                    d.sum_neg += u * -ions[i].q;
            }
            if (paired && (!best || worst < best_worst) && used.size() == n &&
                std::all_of(used.begin(), used.end(), [](int u) { return u == 1; })) {
                best = d;
                best_worst = worst;
            }
        }
    }
    return best;
}

// Without a parent: the positions as they stand, the branch chosen afterwards.
Dipole plain_dipole(const std::vector<Ion> &ions) {
    Dipole d;
    for (const Ion &i : ions) {
        if (i.q > 0.0f)
            d.sum_pos += i.x * i.q;
        else
            d.sum_neg += i.x * -i.q;
    }
    return d;
}

// The part of a vector that the point group allows: its mean over the rotations.
Vec3 polar_part(const Vec3 &v, const cs::Space_Group_Type &group) {
    const int m = std::max(group.Multiplicity, 1);
    Vec3 sum{};
    for (int k = 0; k < group.Multiplicity; ++k)
        sum += group.SymOp[static_cast<std::size_t>(k)].Rot * v;
    return group.Multiplicity > 0 ? sum / static_cast<float>(m) : v;
}

// The charge by which a whole ion moved by a lattice vector changes the dipole: the greatest
// common divisor of integral charges, else the least charge.
float charge_step(const std::vector<Ion> &ions) {
    int g = 0;
    float least = 0.0f;
    bool integral = true;
    for (const Ion &i : ions) {
        const float a = std::abs(i.q);
        least = least == 0.0f ? a : std::min(least, a);
        integral = integral && std::abs(a - std::round(a)) < 1.0e-3f;
        if (integral)
            g = std::gcd(g, static_cast<int>(std::lround(a)));
    }
    return integral && g > 0 ? static_cast<float>(g) : least;
}

// The smallest polarisation the point group allows among the branches D - g R, R any lattice
// vector of the group's lattice (its centring included).
Vec3 smallest_branch(const Vec3 &d, float step, const cs::Space_Group_Type &group,
                     const cm::Cell_Type &cell) {
    // Whole quanta first (a dipole of many ions spans many cells), then the neighbours.
    Vec3 near = d;
    for (float &c : near)
        c -= step * std::round(c / step);
    Vec3 best = polar_part(near, group);
    float best_length = cart_length(best, cell);
    std::vector<Vec3> centring = group.Latt_trans;
    if (centring.empty())
        centring.push_back(Vec3{});
    constexpr int reach = 2;
    for (const Vec3 &c : centring)
        for (int i = -reach; i <= reach; ++i)
            for (int j = -reach; j <= reach; ++j)
                for (int k = -reach; k <= reach; ++k) {
                    const Vec3 r =
                        Vec3{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)} +
                        c;
                    const Vec3 p = polar_part(near - r * step, group);
                    const float l = cart_length(p, cell);
                    if (l < best_length - 1.0e-6f) {
                        best = p;
                        best_length = l;
                    }
                }
    return best;
}

} // namespace

void Position_Multiplicity() {
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "     Space Groups Information ",
                   " ================================", " ", " "});
        prompt(" Space Group (HM/Hall/Num): ");
        const std::string answer = read_answer(30);
        if (trim(answer).empty())
            return;
        cs::Space_Group_Type group;
        cs::Set_SpaceGroup(trim_left(answer), group);
        if (cs::ERR_Symm) {
            put_message(cs::ERR_Symm_Mess);
            wait_continue();
            continue;
        }
        for (;;) {
            clear_screen();
            put_lines({" ", "       TABULON ", " ", "     Multiplicity and Occupancy of Position ",
                       "   ===========================================", " ", " "});
            prompt(" Position: ");
            const std::string text = read_answer(30);
            if (trim(text).empty())
                break;
            // Room for a fourth number, so that four are told from three (getnum stops at
            // its arrays' end).
            std::array<float, 4> x{};
            std::array<int, 4> ix{};
            int count = 0;
            lkrn_string_utilities::getnum(trim_left(text), x, ix, count);
            if (count != 3)
                continue;
            const int m = cs::get_multip_pos(Vec3{x[0], x[1], x[2]}, group);
            const float occ = static_cast<float>(m) / static_cast<float>(group.Multiplicity);
            put(" ");
            put(" Multiplicity: " + int_field(m, 4) +
                "     Occupancy(SHELX/Kestrand) proportional to: " +
                rt::write_fmt("(f7.4)", {occ}));
            wait_continue();
        }
    }
}

void Read_Current_Structure() {
    namespace sf = lkrn_structure_files;
    for (;;) {
        atomistics_heading(" Reading a LKF or CIF file ...");
        prompt(" => Enter the full name of the file: ");
        // Taken whole: a cut name is another file.
        const std::string answer = read_answer(std::string::npos);
        if (trim(answer).empty())
            return;
        const std::string name(trim(answer));
        std::string mode;
        // The kind is the file's own: a folder's name (my.cifs/, run.lkf/) chooses no reader.
        const std::size_t slash = name.find_last_of("/\\");
        const std::size_t own = slash == std::string::npos ? 0 : slash + 1;
        if (name.find(".cif", own) != std::string::npos)
            mode = "CIF";
        else if (name.find(".lkf", own) != std::string::npos)
            mode = "LKF";
        if (mode.empty()) {
            put(" => Illegal File name: " + name);
            wait_continue();
            continue;
        }
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) {
            put(" => File: " + name + "  does not exist!");
            wait_continue();
            continue;
        }
        // A NaN, an infinity or a number past the range of a real would reach every charge,
        // dipole and polarisation: the file is refused naming the line.
        if (const auto bad = rt::first_non_finite_in_file(name)) {
            lkrn_console_messages::write_file_failure(name, bad->line,
                                                      rt::non_finite_reason(bad->item));
            wait_continue();
            continue;
        }
        // Read into fresh records: a failed read leaves the current structure whole.
        Current_Structure_Type read;
        sf::init_err_form();
        sf::Read_Structure_File(name, read.cell, read.group, read.atoms, mode);
        if (sf::ERR_Form) {
            // The reader's message, with the file and the line where it does not name them.
            const std::string why(trim(sf::ERR_Form_Mess));
            if (why.find(name) != std::string::npos)
                put_message(sf::ERR_Form_Mess);
            else
                lkrn_console_messages::write_file_failure(
                    name, sf::ERR_Form_Place.line,
                    why.substr(std::min(why.size(), why.find_first_not_of(" =>"))));
            wait_continue();
            continue;
        }
        if (!detail::finite_cell(read.cell)) {
            lkrn_console_messages::write_file_failure(name, 0, "the cell has no finite volume");
            wait_continue();
            continue;
        }
        put(" => File: " + name + " successfully read!");
        read.Structure_Read = true;
        for (int i = 0; i < read.atoms.Natoms; ++i) {
            const lkrn_atoms::Atom_Type &a = read.atoms.Atom[static_cast<std::size_t>(i)];
            const float q = static_cast<float>(a.Mult) * a.Charge;
            if (a.Charge > 0.01f)
                read.Total_Positive_Charge += q;
            else
                read.Total_Negative_Charge += std::abs(q);
        }
        Current_Structure = std::move(read);
        wait_continue();
        return;
    }
}

void Show_Current_Structure() {
    const Current_Structure_Type &s = Current_Structure;
    atomistics_heading(" Showing Cell, Space Group and Atom positions ...");
    if (!s.Structure_Read) {
        refuse_without_structure();
        return;
    }
    put_lines({"", " => UNIT CELL information: ", ""});
    cm::write_crystal_cell(s.cell);
    wait_continue();
    clear_screen();
    put_lines({"", " => SPACE GROUP information: ", ""});
    cs::write_spacegroup(s.group, 6, true);
    wait_continue();
    clear_screen();
    put_lines({"", " => ATOMS information: ", ""});
    lkrn_atoms::Write_Atom_List(s.atoms, 1);
    put("");
    put(" => Total positive charge per unit cell: " +
        rt::write_fmt("(f8.4)", {s.Total_Positive_Charge}));
    put(" => Total negative charge per unit cell: " +
        rt::write_fmt("(f8.4)", {-s.Total_Negative_Charge}));
    put("");
    wait_continue();
}

float Angle_Between_Vectors(const Vec3 &u, const Vec3 &v) {
    const float lu = euclidean(u);
    const float lv = euclidean(v);
    if (lu < 1.0e-5f || lv < 1.0e-5f) {
        put(" -> One of the directions is [0 0 0] ... retry!");
        wait_continue();
        return 0.0f;
    }
    return detail::vector_angle(u, v);
}

void Ionic_Polarisation() {
    const Current_Structure_Type &s = Current_Structure;
    clear_screen();
    put_lines({" ", "               TABULON ", " ", "                     Atomistic Calculations ",
               " =======================================================================",
               " Calculating the ionic polarisation of a single symmetrized unit cell...", " "});
    // Without a structure there is nothing to average over.
    if (!s.Structure_Read) {
        refuse_without_structure();
        return;
    }
    for (int i = 0; i < s.atoms.Natoms; ++i)
        if (std::abs(s.atoms.Atom[static_cast<std::size_t>(i)].Charge) <= 0.001f) {
            put(" => Calculation of P impossible. No charges have been provided! ");
            wait_continue();
            return;
        }
    // The listing shows the points that fill the closed cell; the dipole is taken over whole
    // ions, each once: shares of a charge split over the corners are no branch of it.
    std::vector<Charge_Point> points;
    std::vector<Ion> ions;
    std::vector<std::pair<std::string, float>> kinds;
    for (int i = 0; i < s.atoms.Natoms; ++i) {
        const lkrn_atoms::Atom_Type &a = s.atoms.Atom[static_cast<std::size_t>(i)];
        cell_points(a.X, a.Charge, s.group, points);
        const std::string label = std::string(trim_right(a.Label)) + ",  Charge: ";
        put(" => Atom: " + rt::write_fmt("(a15)", {label}) + rt::write_fmt("(f8.2)", {a.Charge}) +
            "     Modified Multiplicity:" + int_field(static_cast<int>(points.size()), 3));
        Vec3 average{};
        for (const Charge_Point &p : points) {
            put(" => (x,y,z): " + reals("(3f9.5)", p.x) +
                "  Qeff=" + rt::write_fmt("(f9.5)", {p.q}));
            average += p.x - Vec3{0.5f, 0.5f, 0.5f};
        }
        put("    Average of vector positions w.r.to (1/2,1/2,1/2): (" +
            reals("(3f10.5)", average / static_cast<float>(points.size())) + " )");
        const std::pair<std::string, float> kind{lkrn_string_utilities::u_case(trim(a.Chem_Symbol)),
                                                 a.Charge};
        auto found = std::find(kinds.begin(), kinds.end(), kind);
        if (found == kinds.end())
            found = kinds.insert(kinds.end(), kind);
        // The orbit alone: the points before the copies on the faces, edges and corners.
        int n = 0;
        std::vector<Vec3> orbit;
        cs::get_orbit(points.front().x, s.group, n, orbit);
        for (int j = 0; j < n; ++j)
            ions.push_back({orbit[static_cast<std::size_t>(j)], a.Charge,
                            static_cast<int>(found - kinds.begin())});
    }
    put("");
    double total = 0.0, q_pos = 0.0;
    for (const Ion &i : ions) {
        total += i.q;
        if (i.q > 0.0f)
            q_pos += i.q;
    }
    // A charged cell has no polarisation: its dipole moves with the origin.
    if (std::abs(total) > 1.0e-3 * std::max(1.0, q_pos)) {
        put(" => Calculation of P impossible. The charges of the cell sum to " +
            rt::write_fmt("(f10.3)", {static_cast<float>(total)}) + " and not to zero! ");
        wait_continue();
        return;
    }
    const std::optional<Dipole> parent = parent_dipole(ions, s.cell);
    const float q = static_cast<float>(q_pos);
    // Only the part the point group allows, on the branch the rule gives: measured from the
    // parent, or else the smallest one.
    Vec3 centre_pos{}, centre_neg{};
    if (parent) {
        centre_pos = parent->middle + polar_part(parent->sum_pos / q, s.group);
        centre_neg = parent->middle + polar_part(parent->sum_neg / q, s.group);
    } else {
        const Dipole d = plain_dipole(ions);
        centre_neg = d.sum_neg / q;
        centre_pos = centre_neg +
                     smallest_branch(d.sum_pos - d.sum_neg, charge_step(ions), s.group, s.cell) / q;
    }
    const Vec3 diff = centre_pos - centre_neg;
    put(" => Geometric centre of Q+ (fract. coordinates): (" + reals("(3f12.4)", centre_pos) +
        " )");
    put(" => Geometric centre of Q- (fract. coordinates): (" + reals("(3f12.4)", centre_neg) +
        " )");
    const Vec3 dc = cm::cart_vector("D", diff * q, s.cell);
    const float p = euclidean(dc);
    put(" => Distance between  Q+  and  Q- (Angstrom): " +
        rt::write_fmt("(f12.4)", {cart_length(diff, s.cell)}));
    const float volume = s.cell.CellVol;
    put(" => Ionic Dipolar Moment (electron.Angstrom): " + rt::write_fmt("(f12.4)", {p}));
    put(" => Ionic Dipolar Moment (Coulomb.Metre): " +
        rt::write_fmt("(g12.4)", {p * 1.6021766E-29f}));
    put(" => Cartesian Dipolar Moment vector   :(" + reals("(3f12.4)", dc) + " )");
    put(" => Ionic Polarisation (Coulomb/m^2)  : " +
        rt::write_fmt("(f12.4)", {p * 16.021765f / volume}));
    put(" => Ionic Polarisation (uCoulomb/cm^2): " +
        rt::write_fmt("(f12.4)", {p * 1602.1765f / volume}));
    // Point charges give the polarisation up to a lattice translation of a charge: e moved by
    // an edge R changes it by e.R/V.
    put(" => Polarisation quantum e.R/V along a, b, c (uCoulomb/cm^2):(" +
        reals("(3f12.4)",
              Vec3{s.cell.cell[0], s.cell.cell[1], s.cell.cell[2]} * (1602.1765f / volume)) +
        " )");
    if (p > 1.0e-5f) {
        const char *axes[] = {"a", "b", "c"};
        for (std::size_t k = 0; k < 3; ++k) {
            Vec3 e{};
            e[k] = 1.0f;
            const float angle = Angle_Between_Vectors(cm::cart_vector("D", e, s.cell), dc);
            put(std::string(" => Angle of Polarisation vector with ") + axes[k] +
                "-axis: " + rt::write_fmt("(f10.3)", {angle}) + " degrees");
        }
    }
    wait_continue();
}

void Atomistics_Menu() {
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "     Atomistic Calculations ",
                   " ==============================", " ", " ", " [0] Back...", " ",
                   " [1] Multiplicity of an atom position",
                   " [2] Read a LKF or CIF file to load a crystal structure",
                   " [3] Show current structure information",
                   " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single "
                   "unit cell",
                   " "});
        const std::optional<int> choice = read_menu_choice(4);
        if (!choice)
            continue;
        switch (*choice) {
        case 0:
            return;
        case 1:
            Position_Multiplicity();
            break;
        case 2:
            Read_Current_Structure();
            break;
        case 3:
            Show_Current_Structure();
            break;
        default:
            Ionic_Polarisation();
            break;
        }
    }
}

} // namespace lkrn_tabulon
