// The set-up of a type-4 phase's groups, once per cycle: atom roles from the
// labels, option codes, rotations and their derivatives, TLS terms, satellite
// references, regenerated member positions, centres of mass and the Uij of
// free atoms turned into betas. The reduced twin serves the fast structure
// factor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/rigid_bodies/rigid_detail.h"
#include "library/foundation/math_3D.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_rigid_bodies {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace m3 = lkrn_math_3d;
using lkrn_model_slots::Atom_Slot;

namespace detail {

void message(const std::string &text) {
    lkrn_front_end::Write_Message(text);
}

// The callers go on as if control never comes back from here: add_mass, for one, reads through its
// row pointer right after the call that reports a missing row.
void stop(const std::string &text) {
    lkrn_front_end::Stop_Run(text);
}

void listing(const std::string &text) {
    rt::write_record(lkrn_run_globals::Listing_Unit, text);
}

} // namespace detail

namespace {

using detail::Degenerate_Length;
using detail::norm;

// Turns the 1-based numbers used for atoms, groups and phases into array indices. The number must
// be at least 1, since 0 would wrap to a huge unsigned index.
std::size_t ix(int a) {
    return static_cast<std::size_t>(a - 1);
}

Vec3 position(int a) {
    return Vec3{t::Atom_Param_Table.value(a, Atom_Slot::X),
                t::Atom_Param_Table.value(a, Atom_Slot::Y),
                t::Atom_Param_Table.value(a, Atom_Slot::Z)};
}

void set_position(int a, const Vec3 &x) {
    t::Atom_Param_Table.value(a, Atom_Slot::X) = x[0];
    t::Atom_Param_Table.value(a, Atom_Slot::Y) = x[1];
    t::Atom_Param_Table.value(a, Atom_Slot::Z) = x[2];
}

// The element masses, searched in this order.
struct Mass_Row {
    const char *symbol;
    float mass;
};
constexpr std::array<Mass_Row, 98> Masses{{
    {"H", 1.0f},     {"D", 2.0f},     {"LI", 6.94f},   {"BE", 9.01f},   {"B", 10.81f},
    {"C", 12.01f},   {"N", 14.01f},   {"O", 16.0f},    {"F", 19.0f},    {"NA", 22.99f},
    {"MG", 24.31f},  {"AL", 26.98f},  {"SI", 28.09f},  {"P", 30.97f},   {"S", 32.06f},
    {"CL", 35.45f},  {"K", 39.1f},    {"CA", 40.08f},  {"SC", 44.96f},  {"TI", 47.9f},
    {"V", 50.94f},   {"CR", 52.0f},   {"MN", 54.94f},  {"FE", 55.85f},  {"CO", 58.93f},
    {"NI", 58.71f},  {"CU", 63.55f},  {"ZN", 65.38f},  {"GA", 69.74f},  {"GE", 72.59f},
    {"AS", 74.92f},  {"SE", 78.96f},  {"BR", 79.9f},   {"RB", 85.47f},  {"SR", 87.62f},
    {"Y", 88.91f},   {"ZR", 91.22f},  {"NB", 92.91f},  {"MO", 95.94f},  {"TC", 98.91f},
    {"RU", 101.07f}, {"RH", 102.91f}, {"PD", 106.4f},  {"AG", 107.87f}, {"CD", 112.41f},
    {"IN", 114.82f}, {"SN", 118.69f}, {"SB", 121.75f}, {"TE", 127.6f},  {"I", 126.9f},
    {"CS", 132.91f}, {"BA", 137.33f}, {"LA", 138.91f}, {"HF", 178.49f}, {"TA", 180.95f},
    {"W", 183.85f},  {"RE", 186.21f}, {"OS", 190.2f},  {"IR", 192.22f}, {"PT", 195.09f},
    {"AU", 196.97f}, {"HG", 200.59f}, {"TL", 204.37f}, {"PB", 207.2f},  {"BI", 208.98f},
    {"PO", 209.0f},  {"AT", 210.0f},  {"FR", 223.0f},  {"RA", 226.03f}, {"AC", 227.0f},
    {"CE", 140.12f}, {"PR", 140.91f}, {"ND", 144.24f}, {"PM", 145.0f},  {"SM", 150.4f},
    {"EU", 151.96f}, {"GD", 157.25f}, {"TB", 158.93f}, {"DY", 162.5f},  {"HO", 164.93f},
    {"ER", 167.26f}, {"TM", 168.93f}, {"YB", 173.04f}, {"LU", 174.97f}, {"TH", 232.04f},
    {"PA", 231.04f}, {"U", 238.03f},  {"NP", 237.05f}, {"PU", 244.0f},  {"AM", 243.0f},
    {"CM", 247.0f},  {"BK", 247.0f},  {"CF", 251.0f},  {"ES", 254.0f},  {"FM", 257.0f},
    {"MD", 258.0f},  {"NO", 259.0f},  {"LR", 260.0f},
}};

// The argument must already be two characters wide, upper case and blank-padded, as upper2 and
// mass_symbol leave it: carbon is matched as "C" plus a blank. A null result means that no row
// fits.
const Mass_Row *find_mass(const std::string &symbol2) {
    for (const auto &r : Masses)
        if (lkrn_text::fit(r.symbol, 2) == symbol2)
            return &r;
    return nullptr;
}

std::string upper2(std::string_view s) {
    std::string u = lkrn_text::fit(s, 2);
    // Lower-case letters start at code 97, so 'a' becomes 97 - 32 = 65, which is 'A'. The unsigned
    // cast keeps the comparison independent of whether char is signed.
    for (char &c : u)
        if (static_cast<unsigned char>(c) > 96)
            c = static_cast<char>(c - 32);
    return u;
}

// The species symbol of an atom for the mass table: a charge or digit after
// the first letter ("O2-") leaves the first letter alone.
std::string mass_symbol(const std::string &typ) {
    std::string u = upper2(typ);
    // "O2-" arrives here as "O2", which matches no row; blanking the 2 gives the oxygen row.
    // "Fe3+" has become "FE" and keeps both letters.
    if (!(u[1] >= 'A' && u[1] <= 'Z'))
        u[1] = ' ';
    return u;
}

// The two codes packed into one real parameter. The option keeps its sign, while the decimals are
// held without one.
struct Decoded_P6 {
    int option;
    int decimals;
};

Decoded_P6 decode_p6(float p6) {
    const int option = static_cast<int>(std::lround(p6));
    const float frac = p6 - std::trunc(p6);
    // Rounding matters here: 1.01 minus 1 is slightly off 0.01 in single precision, and truncating
    // 100 times that could give 0. So -2.03 decodes to option -2 with decimals 3, and 1.01 to
    // option 1 with decimals 1.
    return {option, std::abs(static_cast<int>(std::lround(100.0f * frac)))};
}

// R = Rz(phi) Ry(theta), Q = R Rz(chi) and the derivatives of Q.
void build_rotations(Rigid_Body_Group &g, bool derivatives) {
    using namespace detail;
    // R leaves chi out. place_member makes up for that by adding chi to the azimuth of the
    // internal coordinates before it applies R, which gives the same vector as Q on the unshifted
    // coordinates.
    g.R = rz(g.phi) * ry(g.theta);
    g.Rz_chi = rz(g.chi);
    if (!derivatives)
        return;
    // The product rule is simple here because each angle sits in one factor: a derivative replaces
    // that factor and keeps the other two. Without derivatives, Q and its derivatives stay as
    // open_group reset them.
    g.Q = g.R * g.Rz_chi;
    g.dQ_dtheta = rz(g.phi) * dry(g.theta) * g.Rz_chi;
    g.dQ_dphi = drz(g.phi) * ry(g.theta) * g.Rz_chi;
    g.dQ_dchi = g.R * drz(g.chi);
}

// The internal spherical coordinates of a member by its coordinate kind.
Vec3 internal_spherical(int a) {
    const float p = t::Atom_Param_Table.value(a, Atom_Slot::Dm_In),
                q = t::Atom_Param_Table.value(a, Atom_Slot::TheIn),
                r = t::Atom_Param_Table.value(a, Atom_Slot::PhiIn);
    Vec3 s{p, q, r};
    const int kind = t::KIND(a);
    // Kind 1 holds Cartesian and kind 2 cylindrical coordinates; both go through Cartesian to
    // spherical. Any other kind is taken as spherical already and returned unchanged.
    if (kind == 1 || kind == 2) {
        const Vec3 x = kind == 1 ? Vec3{p, q, r} : m3::get_cart_from_cylin_sp(p, q, r);
        m3::get_spheric_coord_sp(x, s[0], s[1], s[2]);
    }
    return s;
}

// Adding chi to the azimuth is the same as turning the vector about the internal z axis by chi, so
// chi must be in the unit of s[2].
Vec3 shifted_cartesian(const Vec3 &s, float chi) {
    return m3::get_cart_from_spher_sp(s[0], s[1], s[2] + chi);
}

// The frame of three fractional points: first axis along A (p1 - p2), the
// third along its cross product with A (p3 - p2); the axes as columns.
bool frame_of_points(const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, const Mat3 &A, Mat3 &F) {
    using namespace detail;
    // The points are fractional, so the differences are made Cartesian first; lengths and right
    // angles have no direct meaning along oblique cell axes.
    const Vec3 a = A * (p1 - p2);
    const Vec3 b = A * (p3 - p2);
    const Vec3 n = cross(a, b);
    // The first test catches p1 equal to p2, the second p3 equal to p2 or three points on a line.
    // F is left untouched on failure, so the result must be checked before F is used.
    if (norm(a) < Degenerate_Length || norm(n) < Degenerate_Length)
        return false;
    const Vec3 e1 = a / norm(a);
    const Vec3 e3 = n / norm(n);
    // The order e3 x e1 makes the frame right-handed. With a = (2,0,0) and b = (1,3,0), n is
    // (0,0,6), e1 is x, e3 is z and the middle axis is y, so F is the identity.
    F = Mat3::from_cols(e1, cross(e3, e1), e3);
    return true;
}

std::string label_of(int a) {
    return std::string(lkrn_text::trim(t::Atom(a)));
}

std::string group_text(int g) {
    return rt::write_fmt("(i2)", {g});
}

// State of one set-up call for one phase. Both entry points fill it by position, so a field added
// or moved here must be matched in their initialiser lists.
struct Setup_Context {
    // The phase owns atoms iat0 + 1 to iat0 + nat; atom numbers stored in the groups are these
    // global ones, not positions within the phase.
    int ipat, iph, nat, iat0;
    bool full; // the full set-up (else the fast twin)
    // A takes fractional vectors to Cartesian and M takes them back.
    Mat3 A, M;
    int groups = 0; // group count, all phases
    // Unlike groups, this starts at zero for the phase being set up.
    int zgroups = 0;
    // Option-3 frames of the current group.
    Mat3 F{};
};

void stop_label(const std::string &label) {
    detail::stop(" => The label " + label +
                 " of a rigid-body phase has no integer after its letters");
}

void label_roles(Setup_Context &c) {
    for (int i = 1; i <= c.nat; ++i) {
        const int a = c.iat0 + i;
        bool ok = true;
        Split_Label(t::Atom(a), Atom_Prefix[ix(a)], Atom_Label_Number[ix(a)], &ok);
        // A free atom with a numbered label (O1 beside a group) takes no part in any group.
        const auto kind = lkrn_pcr_labels::Rigid_Kind_Of_Atom(a);
        if (kind == lkrn_pcr_labels::Rigid_Atom_Kind::Ordinary) {
            // Zero is the mark of a free atom that first_pass and convert_free_atoms test. It also
            // cancels any parse failure for such an atom, whose label need not end in a plain
            // integer.
            Atom_Label_Number[ix(a)] = 0;
            continue;
        }
        if (!ok)
            stop_label(label_of(a));
    }
}

// Opens group g at atom a (label number 1).
void open_group(Setup_Context &c, int a) {
    // Tested before the counter moves, so the group array is not indexed past its end.
    if (c.groups + 1 > Max_Groups)
        detail::stop(rt::write_fmt("(a,i3)", {"  Number of groups greater than maximum: ", 90}));
    const int gnum = ++c.groups;
    Rigid_Body_Group &g = Rigid_Body_Groups[ix(gnum)];
    // Groups are rebuilt in every set-up. Without this reset the centre of mass, which add_mass
    // accumulates, would carry on from the cycle before.
    g = Rigid_Body_Group{};
    g.prefix = Atom_Prefix[ix(a)];
    g.first_atom = a;
    g.phase = c.iph;
    // A reference into the parameter table, so the assignments to p6 below change the stored
    // parameter and are what the next cycle reads.
    float &p6 = t::Atom_Param_Table.value(a, Atom_Slot::RGB_Option);
    if (std::abs(t::Job[0]) >= 2)
        p6 = std::abs(p6);
    Decoded_P6 d = decode_p6(p6);
    // An option of 0 is treated as option 1, and that choice is written back to the table.
    if (d.option == 0) {
        d.option = 1;
        p6 = 1.0f;
    }
    g.option = d.option;
    // The decimals have two meanings. For option 2 they name the main group, so 2.03 is a
    // satellite of group 3; for the others a value of 1, as in 1.01, asks for the centre of mass.
    g.ipg = d.decimals;
    const int op = std::abs(g.option);
    g.theta = t::Atom_Param_Table.value(a, Atom_Slot::ThRGB);
    g.phi = t::Atom_Param_Table.value(a, Atom_Slot::PhRGB);
    g.chi = t::Atom_Param_Table.value(a, Atom_Slot::ChRGB);
    g.origin = Vec3{t::Atom_Param_Table.value(a, Atom_Slot::X_RGB),
                    t::Atom_Param_Table.value(a, Atom_Slot::Y_RGB),
                    t::Atom_Param_Table.value(a, Atom_Slot::Z_RGB)};
    switch (op) {
    case 1:
    case 5:
        // The fast twin skips the TLS terms, so there an option 5 group is handled just like
        // option 1.
        if (op == 5 && c.full) {
            g.tls = 1;
            // The counter is the last slot taken and a group needs the next 21, so this stops
            // exactly when counter + 21 would exceed Max_Tls_Slot.
            if (Tls_Slot_Counter >= Max_Tls_Slot - 20) {
                detail::message(rt::write_fmt(
                    "(a,i4,a,i4)", {"==> Dimension of MPAR = ", Max_Tls_Slot,
                                    " too low ! Dimension required : ", Tls_Slot_Counter + 21}));
                detail::stop("Dimension out of range with TLS option");
            }
            g.tls_slot = Tls_Slot_Counter;
            std::array<float, 21> v{};
            for (int m = 1; m <= 21; ++m)
                v[ix(m)] = t::Phase_Param_Table.value(c.iph, Tls_Slot_Counter + m, c.ipat);
            // The nine S terms start at v[12], and the second is not independent: the first three
            // must sum to zero. With 0.2 and 0.1 in v[12] and v[14], v[13] becomes -0.3. It is
            // stored back so that the table agrees with g.S.
            v[13] = -(v[12] + v[14]);
            t::Phase_Param_Table.value(c.iph, Tls_Slot_Counter + 14, c.ipat) = v[13];
            std::copy(v.begin(), v.begin() + 6, g.T.begin());
            std::copy(v.begin() + 6, v.begin() + 12, g.L.begin());
            std::copy(v.begin() + 12, v.end(), g.S.begin());
            // The next option 5 group of this phase takes the following 21 slots, so the order of
            // the groups decides which parameters belong to which.
            Tls_Slot_Counter += 21;
        }
        break;
    case 4: {
        ++c.zgroups;
        // This index runs on over the phases, whereas c.zgroups counts this phase alone.
        // place_member adds to the atom count of the group opened here.
        ++Zmatrix_Group_Index;
        const int m = Zmatrix_Group_Index;
        if (m <= Max_Groups) {
            Zmatrix_Group_First_Atom[ix(m)] = a;
            Zmatrix_Group_Atom_Count[ix(m)] = 0;
        }
        if (!c.full)
            g.chi = 0.0f;
        break;
    }
    case 3: {
        // The fast twin takes theta and phi from the table and does not build the frame;
        // place_member then leaves these atoms where they are.
        if (!c.full) {
            g.chi = 0.0f;
            break;
        }
        // The frame points are the first atom, the point held in its three internal-coordinate
        // columns, and the group origin. They must be read now, because place_member soon
        // overwrites those columns with spherical coordinates.
        const Vec3 p1 = position(a), p2{t::Atom_Param_Table.value(a, Atom_Slot::Dm_In),
                                        t::Atom_Param_Table.value(a, Atom_Slot::TheIn),
                                        t::Atom_Param_Table.value(a, Atom_Slot::PhiIn)};
        if (!frame_of_points(p1, p2, g.origin, c.A, c.F))
            detail::stop(" => The three frame points of rigid-body group No" + group_text(gnum) +
                         " (" + label_of(a) + ") are collinear or coincide");
        float phi = 0, theta = 0, chi = 0;
        lkrn_geometry::Get_PhiTheChi(c.F, phi, theta, chi);
        g.theta = theta;
        g.phi = phi;
        g.chi = chi;
        t::Atom_Param_Table.value(a, Atom_Slot::ThRGB) = theta;
        t::Atom_Param_Table.value(a, Atom_Slot::PhRGB) = phi;
        t::Atom_Param_Table.value(a, Atom_Slot::ChRGB) = chi;
        // Option 3 is a one-time conversion. With the angles and internal coordinates stored, the
        // parameter becomes 1 or -1 and the next cycle regenerates the group as option 1. g.option
        // keeps 3 for the rest of this pass, and place_member relies on that.
        p6 = g.option < 0 ? -1.0f : 1.0f;
        break;
    }
    case 2: {
        // Two atom positions within the phase are packed in one number: 4.12 gives r1 = 4 and r2 =
        // 12. A zero r2 means there is no second reference atom.
        const float ab = t::Atom_Param_Table.value(a, Atom_Slot::RGB_Reference);
        const int r1 = static_cast<int>(std::trunc(ab));
        const int r2 =
            std::abs(static_cast<int>(std::lround(100.0f * (ab - static_cast<float>(r1)))));
        const int ref_group = g.ipg;
        // Group numbers run over all phases, so the count starts from the groups of earlier
        // phases. Atom r1 is accepted when the count of opened groups equals ref_group on reaching
        // it; with two earlier groups, the first group here is number 3.
        int count = Groups_Before[ix(c.iph)];
        int found = 0;
        for (int i = 1; i <= c.nat; ++i) {
            const int b = c.iat0 + i;
            if (Atom_Label_Number[ix(b)] == 1)
                ++count;
            if (count == ref_group && i == r1) {
                found = b;
                break;
            }
        }
        if (found == 0) {
            detail::message(rt::write_fmt(
                "(a,i2,a)", {" => The satellite group No", gnum, " has not a reference group"}));
            detail::message("   or the reference group is not correct");
            detail::stop(" Satellite group without ref. group");
        }
        // Atoms are handled in order, so a main group with a lower number has already been opened
        // and its angles are set. A later one would supply values not yet rebuilt in this pass.
        if (gnum <= ref_group)
            detail::stop("Put Main Group before its satellites");
        g.ref_atom[0] = found;
        g.ref_atom[1] = r2 == 0 ? 0 : c.iat0 + r2;
        g.ref_pos[0] = position(found);
        // A satellite has no free origin: it sits on the reference atom, and the table is
        // overwritten to follow that atom each time.
        g.origin = g.ref_pos[0];
        t::Atom_Param_Table.value(a, Atom_Slot::X_RGB) = g.origin[0];
        t::Atom_Param_Table.value(a, Atom_Slot::Y_RGB) = g.origin[1];
        t::Atom_Param_Table.value(a, Atom_Slot::Z_RGB) = g.origin[2];
        // Without a second atom the satellite takes over the main group's theta and phi. With one,
        // its axis points from the second reference atom to the first; the length r is not needed.
        // Chi remains the satellite's own in both cases.
        if (r2 == 0) {
            const Rigid_Body_Group &main = Rigid_Body_Groups[ix(ref_group)];
            g.theta = main.theta;
            g.phi = main.phi;
        } else {
            g.ref_pos[1] = position(g.ref_atom[1]);
            float r = 0;
            m3::get_spheric_coord_sp(c.A * (g.ref_pos[0] - g.ref_pos[1]), r, g.theta, g.phi);
        }
        t::Atom_Param_Table.value(a, Atom_Slot::ThRGB) = g.theta;
        t::Atom_Param_Table.value(a, Atom_Slot::PhRGB) = g.phi;
        g.chi = t::Atom_Param_Table.value(a, Atom_Slot::ChRGB);
        break;
    }
    default:
        detail::message(rt::write_fmt("(a,i2,a)", {" => Group No", gnum, " unknown option"}));
        detail::stop(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
    }
    // Comes after the switch because options 2, 3 and 4 may have replaced the angles read from the
    // table.
    build_rotations(g, c.full);
}

// The group whose centre of mass an atom of group g adds to, or null.
Rigid_Body_Group *mass_group(Rigid_Body_Group &g) {
    if (std::abs(g.option) == 2) {
        if (g.ipg < 1 || g.ipg > Max_Groups)
            return nullptr;
        Rigid_Body_Group &main = Rigid_Body_Groups[ix(g.ipg)];
        // A main group that is itself a satellite is refused: its ipg is a group number, so a 1
        // there would mean group 1 and not a request for the centre of mass.
        return main.ipg == 1 && std::abs(main.option) != 2 ? &main : nullptr;
    }
    return g.ipg == 1 ? &g : nullptr;
}

void add_mass(Rigid_Body_Group &g, int a, const Vec3 &v) {
    const std::string sym = mass_symbol(t::Typ(a));
    const Mass_Row *row = find_mass(sym);
    if (!row) {
        detail::message(" => Undefined atom : " + lkrn_text::fit(t::Typ(a), 4) +
                        " in centre of mass calculations");
        detail::stop(" Problem with IPG=1 option");
    }
    const float m = row->mass;
    Group_Atom_Mass[ix(a)] = m;
    // A running weighted mean, so the old mass must be used before it is increased. With 12.01 at
    // x = 0, adding 16.0 at x = 1 gives 16 / 28.01 = 0.571. For the first atom the old mass is
    // zero and the result is v itself.
    g.com = (g.com * g.mass + v * m) / (g.mass + m);
    g.mass += m;
}

// A member (the first atom included) of the current group.
void place_member(Setup_Context &c, int a) {
    if (c.groups < 1) {
        detail::message(" => The rigid-body atom " + label_of(a) +
                        " comes before any group (label number 1)");
        detail::stop("  Atoms in a group must have the same label");
    }
    Rigid_Body_Group &g = Rigid_Body_Groups[ix(c.groups)];
    Atom_Group[ix(a)] = c.groups;
    Group_Atom_Mass[ix(a)] = 0.0f;
    if (Atom_Prefix[ix(a)] != g.prefix) {
        detail::message(" =>PB : Atoms in a group must have the same label i.e, \"" + g.prefix +
                        "\"");
        detail::stop("  Atoms in a group must have the same label");
    }
    const int op = std::abs(g.option);
    // Option 4 atoms are just counted and assigned to their group; their positions are not touched
    // here.
    if (op == 4) {
        if (Zmatrix_Group_Index >= 1 && Zmatrix_Group_Index <= Max_Groups)
            ++Zmatrix_Group_Atom_Count[ix(Zmatrix_Group_Index)];
        return;
    }
    // The fast twin regenerates options 1, 2, 5 as the full one (the
    // annealing cost must see the positions the refinement sees).
    if (op == 3 && !c.full)
        return;
    Vec3 v{};
    if (op == 3) {
        const Vec3 d = position(a) - Rigid_Body_Groups[ix(c.groups)].origin;
        // F has orthonormal columns, so its transpose is its inverse and takes the Cartesian
        // offset into the group's own frame.
        const Vec3 s = lkrn_vec3::transpose(c.F) * (c.A * d);
        Vec3 sph{};
        m3::get_spheric_coord_sp(s, sph[0], sph[1], sph[2]);
        Group_Atom_Spherical[ix(a)] = sph;
        t::Atom_Param_Table.value(a, Atom_Slot::Dm_In) = sph[0];
        t::Atom_Param_Table.value(a, Atom_Slot::TheIn) = sph[1];
        t::Atom_Param_Table.value(a, Atom_Slot::PhiIn) = sph[2];
        // What the columns hold now is spherical: read in the atom's own kind, the next
        // cycle and the control file written back would take them for other numbers.
        t::KIND(a) = 0;
        // Rebuilt from the spherical values, so that the stored position matches what those values
        // reproduce, apart from rounding.
        v = c.F * m3::get_cart_from_spher_sp(sph[0], sph[1], sph[2]);
    } else {
        const Vec3 sph = internal_spherical(a);
        Group_Atom_Spherical[ix(a)] = sph;
        v = g.R * shifted_cartesian(sph, g.chi);
    }
    Group_Atom_Cartesian[ix(a)] = v;
    // v is Cartesian and the origin fractional, so v must pass through M before the two are added.
    set_position(a, c.M * v + g.origin);
    if (!c.full)
        return;
    if (Rigid_Body_Group *mg = mass_group(g)) {
        // A satellite's atoms count from the main group's origin.
        const Vec3 off = op == 2 ? v + Group_Atom_Cartesian[ix(g.ref_atom[0])] : v;
        add_mass(*mg, a, off);
    }
}

// One pass in atom order both opens groups and places members. Satellites depend on this, since
// they read positions and angles that the main group must have received earlier in the same pass.
void first_pass(Setup_Context &c) {
    for (int i = 1; i <= c.nat; ++i) {
        const int a = c.iat0 + i;
        const int n = Atom_Label_Number[ix(a)];
        if (n == 0) {
            Atom_Group[ix(a)] = 0;
            // For a free atom the Cartesian vector runs from the cell origin; for a regenerated
            // member it runs from the group origin.
            Group_Atom_Cartesian[ix(a)] = c.A * position(a);
            continue;
        }
        // The atom that opens a group is also its first member, so it goes on to place_member as
        // well.
        if (n == 1)
            open_group(c, a);
        place_member(c, a);
    }
}

// Uij of free atoms into betas.
void convert_free_atoms(Setup_Context &c) {
    for (int i = 1; i <= c.nat; ++i) {
        const int a = c.iat0 + i;
        if (Atom_Label_Number[ix(a)] != 0)
            continue;
        // Absolute values are summed so that terms of opposite sign cannot cancel and make a real
        // tensor look empty. A tensor that is zero throughout is skipped with its flag unchanged.
        float sum = 0;
        for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
            sum += std::abs(t::Atom_Param_Table.value(a, s));
        bool converted = false;
        if (sum >= 1.0E-7f) {
            const int flag =
                static_cast<int>(std::lround(t::Atom_Param_Table.value(a, Atom_Slot::Free_Uij)));
            if (flag == 1) {
                std::array<float, 6> U{};
                for (int s = 0; s < 6; ++s)
                    U[ix(s + 1)] = t::Atom_Param_Table.value(a, Atom_Slot::Beta11 + s);
                const auto b = Cartesian_U_To_Betas(U, c.M);
                for (int s = 0; s < 6; ++s)
                    t::Atom_Param_Table.value(a, Atom_Slot::Beta11 + s) = b[ix(s + 1)];
                Uij_Converted = 1;
                converted = true;
            } else if (flag != 0) {
                detail::message("Error in converting atomic temperature factors");
                detail::stop("Parameter xl(iat,15) is 1 (Uij)");
            }
            // Clearing the flag marks the six slots as betas. Otherwise the next cycle would
            // convert them a second time.
            t::Atom_Param_Table.value(a, Atom_Slot::Free_Uij) = 0.0f;
        }
        detail::write_free_atom_lines(a, converted);
    }
}

void run_setup(Setup_Context &c) {
    const auto p = ix(c.iph);
    Setup_Flag[p] = 1;
    // TLS parameters are stored per phase, so every phase begins again at the same first slot.
    Tls_Slot_Counter = Tls_Slot_Start;
    if (c.nat > Max_Phase_Atoms)
        detail::stop(rt::write_fmt("(a,i3)", {" Number of atoms greater than the maximum:", 830}));
    // Numbering continues from the phase before, so that phase's Groups_After entry must be up to
    // date when this runs.
    Groups_Before[p] = c.iph == 1 ? 0 : Groups_After[p - 1];
    int zbefore = 0;
    // Sums the earlier phases alone. The present phase's count is being rebuilt, and leaving it
    // out lets a repeated set-up reuse the same indices.
    for (std::size_t k = 0; k < p; ++k)
        zbefore += Zmatrix_Groups_Per_Phase[k];
    Zmatrix_Group_Index = zbefore;
    c.groups = Groups_Before[p];
    const auto &cell = t::Phase_Cell_Type[p];
    c.A = cell.Cr_Orth_cel;
    c.M = cell.Orth_Cr_cel;
    // Must precede first_pass, which tells free atoms, group openers and members apart by the
    // numbers set here.
    label_roles(c);
    first_pass(c);
    Groups_After[p] = c.groups;
    Zmatrix_Groups_Per_Phase[p] = c.zgroups;
}

} // namespace

// "CB12" gives prefix "CB" and number 12; "C" gives number 0 and still counts as ok; "C1A" gives
// number 0 and a failure. Letters past the second are dropped, so "ABC1" and "ABD1" share a
// prefix. The ok pointer may be null.
void Split_Label(const std::string &label, std::string &prefix, int &number, bool *ok) {
    const std::string_view l = lkrn_text::trim(label);
    std::size_t p = 0;
    while (p < l.size() && !(l[p] >= '0' && l[p] <= '9'))
        ++p;
    number = 0;
    if (ok)
        *ok = true;
    if (p == l.size()) {
        prefix = lkrn_text::fit(l, 2);
        return;
    }
    prefix = lkrn_text::fit(l.substr(0, p), 2);
    const std::string rest(l.substr(p));
    // Only a plain integer: "1A" would read as 1 list-directed and hide a typo.
    bool digits = true;
    for (char ch : rest)
        digits = digits && ch >= '0' && ch <= '9';
    int n = 0;
    if (!digits || rt::read_list(rest, {n}) != 0) {
        if (ok)
            *ok = false;
        number = 0;
        return;
    }
    number = n;
}

// The symbol is rewritten in place to two upper-case characters, and mass is left untouched when
// nothing matches, so not_found has to be tested first. Digits are not stripped here as in
// mass_symbol: "O2" is not found.
void Element_Mass(std::string &symbol, float &mass, int &not_found) {
    symbol = upper2(symbol);
    not_found = 0;
    if (const Mass_Row *r = find_mass(symbol)) {
        mass = r->mass;
        return;
    }
    not_found = 1;
}

// Computes 2 pi^2 M U M^T, with the six terms ordered 11, 22, 33, 12, 13, 23 on both sides. For a
// cubic cell of edge 10, M is 0.1 times the identity, and U11 = 0.02 gives 19.739 * 0.01 * 0.02 =
// 0.00395.
std::array<float, 6> Cartesian_U_To_Betas(const std::array<float, 6> &U, const Mat3 &M) {
    const Mat3 u =
        Mat3::from_rows(Vec3{U[0], U[3], U[4]}, Vec3{U[3], U[1], U[5]}, Vec3{U[4], U[5], U[2]});
    const Mat3 b = M * u * lkrn_vec3::transpose(M);
    constexpr float Two_Pi2 = 19.7392088f;
    return {Two_Pi2 * b(0, 0), Two_Pi2 * b(1, 1), Two_Pi2 * b(2, 2),
            Two_Pi2 * b(0, 1), Two_Pi2 * b(0, 2), Two_Pi2 * b(1, 2)};
}

void rigid_body_tls(int ipat, int iph, int nat, int iat0) {
    if (!Banner_Written) {
        Banner_Written = true;
        detail::write_banner();
    }
    Setup_Context c{ipat, iph, nat, iat0, true, {}, {}, 0, 0, {}};
    const auto p = ix(iph);
    Setup_Flag[p] = 1;
    if (nat > Max_Phase_Atoms)
        detail::stop(rt::write_fmt("(a,i3)", {" Number of atoms greater than the maximum:", 830}));
    // Ort_Unit stays 0 when opening fails, so a later call tries again. Phase 2 would use unit 141
    // and a name ending in "2.ort".
    if (!Ort_Written && Ort_Unit == 0) {
        const int unit = 139 + iph;
        const std::string name = std::string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0])) +
                                 rt::int_text(iph) + ".ort";
        if (rt::open_unit(unit, name) == 0)
            Ort_Unit = unit;
    }
    // Groups_After is filled in here, so the reports must follow. Free atoms are converted between
    // the two reports.
    run_setup(c);
    detail::write_phase_reports(iph, iat0, nat, Groups_Before[p] + 1, Groups_After[p]);
    convert_free_atoms(c);
    detail::write_group_reports(iph, ipat, iat0, nat);
}

// Runs the same passes without reports, TLS terms, derivatives, centres of mass or conversion of
// free atoms, but it does write to the shared group and parameter tables. The pattern number 1 is
// a filler, as ipat is read just in the TLS branch.
void Rigid_Body_Setup_Fast(int iph, int nat, int iat0) {
    Setup_Context c{1, iph, nat, iat0, false, {}, {}, 0, 0, {}};
    run_setup(c);
}

// Returns the shared state to its starting values, so the next full set-up writes the banner again
// and numbers groups from the beginning.
void Reset_Rigid_Bodies() {
    for (auto &g : Rigid_Body_Groups)
        g = Rigid_Body_Group{};
    Group_Atom_Spherical.fill({});
    Group_Atom_Cartesian.fill({});
    Atom_Prefix.fill({});
    Atom_Label_Number.fill(0);
    Atom_Group.fill(0);
    Group_Atom_Mass.fill(0.0f);
    Setup_Flag.fill(0);
    Groups_Before.fill(0);
    Groups_After.fill(0);
    Zmatrix_Groups_Per_Phase.fill(0);
    Zmatrix_Group_First_Atom.fill(0);
    Zmatrix_Group_Atom_Count.fill(0);
    Zmatrix_Group_Index = 0;
    Rigid_Body_Refresh_Cycle = -1;
    Banner_Written = false;
    Tls_Slot_Counter = Tls_Slot_Start;
    // The unit has to be closed while its number is still known; the zero stored afterwards lets
    // rigid_body_tls open a new file.
    if (Ort_Unit != 0 && rt::unit_opened(Ort_Unit))
        rt::close_unit(Ort_Unit);
    Ort_Unit = 0;
    Ort_Written = false;
    Uij_Converted = 0;
    for (auto &m : Group_Molecules)
        m = lkrn_engine_molecules::Engine_Molecule_Type{};
}

} // namespace lkrn_rigid_bodies
