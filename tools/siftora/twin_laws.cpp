/*
 * Turns twin-law items read from text into one matrix P per domain, then uses these matrices to
 * find which domains add to a reflection. Both readers share one parsing loop and fill a
 * Twin_Law_Type with the input as given. Write_Twin_Law_Info prints that input, then overwrites
 * Twin_Mat with P and Twin_Mati with its inverse, so for types 2 to 4 it has to run between
 * reading and Twin_Domain_Indices. The last step multiplies (hkl) by P and tests for integer
 * indices; with a UB matrix and measured angles it can also accept a domain whose computed setting
 * angles lie close enough.
 */
#include "tools/siftora/twin_laws.h"

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/messages.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_twin_laws {

namespace rt = lkrn_runtime;
using lkrn_console_messages::Error_Message;

namespace {

constexpr std::size_t Line_Length = 132;

// Row i as three fields of ten characters behind the lead, without a line end, so that two rows
// can be joined into one record.
std::string row_text(std::string_view lead, const Mat3 &m, int i) {
    return std::string(lead) + rt::write_fmt("(3f10.5)", {m(i, 0), m(i, 1), m(i, 2)});
}

void write_rows(int lun, const Mat3 &m) {
    for (int i = 0; i < 3; ++i)
        rt::write_record(lun, row_text(std::string(19, ' '), m, i));
}

// Nine numbers by rows, all on the item's line.
bool read_matrix(std::string_view text, Mat3 &m) {
    std::array<float, 9> v{};
    if (rt::read_list_all(text, {std::span<float>(v)}) != 0)
        return false;
    // Row-major order: v[5] goes to m(1, 2). The copy comes after the status check, so a failed
    // read leaves m as it was.
    for (int i = 0; i < 9; ++i)
        m(i / 3, i % 3) = v[i];
    return true;
}

Mat3 identity() {
    Mat3 m{};
    for (int i = 0; i < 3; ++i)
        m(i, i) = 1.0f;
    return m;
}

// Only reports; the caller has to return by itself to stop the reading.
void read_error(std::string_view item) {
    Error_Message(" => Error reading the TWIN law file, item: " + std::string(item));
}

// One line after the other; false at the end of the input.
void read_items(Twin_Law_Type &Twin, const std::function<bool(std::string &)> &next) {
    // The count restarts here, but the other fields keep what they held. Twin_Read is set only at
    // the end of the input or at TWIN_end, so each error return leaves it unchanged, and with a
    // fresh record the listing then prints nothing.
    Twin.N_Twins = 0;
    std::string raw;
    while (true) {
        if (!next(raw)) {
            Twin.Twin_Read = true;
            return;
        }
        // The cut to 132 characters comes before the trim, so leading blanks use up part of that
        // length.
        const std::string line = std::string(lkrn_text::trim_left(
            std::string_view(raw).substr(0, std::min(raw.size(), Line_Length))));
        if (line.empty() || line[0] == '!' || line[0] == '#')
            continue;
        // The first eight characters are the item and must match exactly, case included; the rest
        // is the value. "TWIN_rot 0 0 1 180" splits into "TWIN_rot" and " 0 0 1 180". Unknown
        // items are skipped without a message.
        const std::string_view item =
            std::string_view(line).substr(0, std::min<std::size_t>(8, line.size()));
        const std::string_view value =
            line.size() > 8 ? std::string_view(line).substr(8) : std::string_view();
        if (item == "TWIN_nam") {
            Twin.Twin_Name = std::string(value.substr(0, std::min<std::size_t>(80, value.size())));
        } else if (item == "TWIN_typ") {
            int kind = 0;
            if (rt::read_list(value, {kind}) != 0) {
                read_error(item);
                return;
            }
            Twin.Twin_Type = kind;
            if (kind < 1 || kind > 4) {
                Error_Message(" => Illegal TWIN_typ: It should be 1,2 or 3!");
                return;
            }
            // Domain 1 is the reference of a rotation law and has no input line of its own, so it
            // is entered here as the identity. This resets the count, so TWIN_typ has to precede
            // the TWIN_rot lines; the first of those then fills index 1, domain 2.
            if (kind == 4) {
                Twin.N_Twins = 1;
                Twin.Twin_Rot[0] = identity();
            }
        } else if (item == "TWIN_trf") {
            Twin.Tr_Given = true;
            if (!read_matrix(value, Twin.Tr)) {
                read_error(item);
                return;
            }
        } else if (item == "TWIN_rot" || item == "TWIN_mat") {
            // The record has room for 24 domains: a further line would write past it.
            if (Twin.N_Twins >= Max_Twin_Domains) {
                Error_Message(" => Too many twin domains (at most 24)");
                return;
            }
            // n is the zero-based slot of the new domain. TWIN_mat and TWIN_rot share this one
            // counter.
            const int n = ++Twin.N_Twins - 1;
            if (item == "TWIN_mat") {
                if (!read_matrix(value, Twin.Twin_Mat[n])) {
                    read_error(item);
                    return;
                }
            } else {
                // Three axis components followed by the angle. Axis and angle are kept for the
                // listing, while the rotation matrix built from them is what later yields P.
                std::array<float, 4> v{};
                if (rt::read_list_all(value, {std::span<float>(v)}) != 0) {
                    read_error(item);
                    return;
                }
                Twin.Twin_Axis[n] = {v[0], v[1], v[2]};
                Twin.Twin_Ang[n] = v[3];
                Twin.Twin_Rot[n] = lkrn_crystal_metrics::rot_matrix(Twin.Twin_Axis[n], v[3]);
            }
        } else if (item == "TWIN_ubm") {
            Twin.UB_Given = true;
            if (!read_matrix(value, Twin.UB)) {
                read_error(item);
                return;
            }
        } else if (item == "TWIN_mac") {
            Twin.Twin_Mac = std::string(value.substr(0, std::min<std::size_t>(6, value.size())));
        } else if (item == "TWIN_spg") {
            // Trimmed before the cut, so that blanks around the symbol do not count towards the 20
            // characters.
            const std::string_view s = lkrn_text::trim(value);
            Twin.Twin_Spg = std::string(s.substr(0, std::min<std::size_t>(20, s.size())));
            Twin.Spg_Given = true;
        } else if (item == "TWIN_end") {
            Twin.Twin_Read = true;
            return;
        }
    }
}

// Kinds outside 1 to 4, such as the default 0 when no TWIN_typ was read, give an empty list. The
// loop printing these lines then does not run and Kind_Line_Width is not indexed out of range.
const std::vector<std::string_view> &kind_text(int kind) {
    static const std::vector<std::string_view> k1 = {
        "The domains contributing to an observation have indices",
        "obtained from the input (h,k,l) by multiplying the vector",
        "(hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}",
        "The domains contributing to each observation are those that",
        "give integer indices (hkl)n after applying the matrix P.",
        "The new indices are (hkl)n."};
    static const std::vector<std::string_view> k2 = {
        "The input indices are given w.r.t. the super-lattice. It is",
        "supposed that a sub-lattice exist and the orientation of the",
        "superlattice could have different orientational domains.",
        "Each domain is entered as a matrix relating the superlattice",
        "direct cell to the parent sub-lattice."};
    static const std::vector<std::string_view> k3 = {
        "The input indices correspond to the first domain. The orientation",
        "of the first domain with respect to a cartesian frame is given",
        "by the user as well as for the other domains.",
        "Each domain is given by the orientation in the Cartesian frame",
        "of each cell parameter a, b, c. Only the direction is needed."};
    static const std::vector<std::string_view> k4 = {
        "The input indices correspond to the first domain. The orientation",
        "of the n-domain (n/=1) is obtained by a rotation matrix for which",
        "only the direction in the Busing-Levy cartesian frame attached to the",
        "crystal and the value of the angle are given. The program calculates",
        "the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to",
        "all equivalent reflections plus those that have a close value of",
        "d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may",
        "contribute to the total intensity."};
    static const std::vector<std::string_view> none;
    switch (kind) {
    case 1:
        return k1;
    case 2:
        return k2;
    case 3:
        return k3;
    case 4:
        return k4;
    default:
        return none;
    }
}

// Indexed directly by the kind, hence the unused entry 0. The widths include the nine blanks put
// before the text.
constexpr std::array<std::size_t, 5> Kind_Line_Width = {0, 70, 71, 75, 81};

} // namespace

void Read_Twin_Laws(Twin_Law_Type &Twin, int Lun) {
    // A nonzero status from the record read counts as the end of the input.
    read_items(Twin, [Lun](std::string &line) { return rt::read_record(Lun, line) == 0; });
}

void Read_Twin_Laws(Twin_Law_Type &Twin, const lkrn_structure_files::File_List_Type &Lines) {
    // Captured by reference, so the position carries over from one call of the lambda to the next.
    // Both nlines and the real size of the list bound it.
    int i = 0;
    read_items(Twin, [&](std::string &line) {
        if (i >= Lines.nlines || i >= static_cast<int>(Lines.line.size()))
            return false;
        line = Lines.line[i++];
        return true;
    });
}

void Write_Twin_Law_Info(Twin_Law_Type &Twin, int Lun, const std::optional<Cell_Type> &Cell) {
    if (!Twin.Twin_Read)
        return;
    const int kind = Twin.Twin_Type;
    rt::write_record(Lun, " ");
    rt::write_record(Lun, "    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS");
    rt::write_record(Lun, "    ------------------------------------------");
    rt::write_record(Lun, " ");
    rt::write_record(Lun, " => Name of the twin-law: " +
                              std::string(lkrn_text::trim_right(Twin.Twin_Name)));
    rt::write_record(Lun, " => Type of the twin-law:  TWIN_typ=" + rt::int_text(kind) + " ");
    for (std::string_view t : kind_text(kind))
        rt::write_record(Lun, lkrn_text::fit("         " + std::string(t), Kind_Line_Width[kind]));
    if (kind == 4)
        rt::write_record(Lun, std::string(10, ' '));

    // The same value is written as a literal in the next statement; change both together.
    lkrn_math_3d::set_eps(0.001f);
    rt::write_unit(Lun, "(a,f6.3)", {" => Epsilon for real/integer comparisons set to: ", 0.001f});
    rt::write_unit(Lun, "(a,i3)",
                   {" => Number of matrices describing the twin-law: ", Twin.N_Twins});

    if (kind == 4) {
        // Starts at 1 because domain 1 is the identity set by the reader, not user input.
        for (int n = 1; n < Twin.N_Twins; ++n) {
            rt::write_record(Lun, " ");
            rt::write_unit(Lun, "(a,i3)", {" => Input axis and angle for domain Number: ", n + 1});
            const Vec3 &u = Twin.Twin_Axis[n];
            rt::write_unit(Lun, "(a,3f10.5,a,f10.5)",
                           {"            [uvw]=[", u[0], u[1], u[2], "]   ang=", Twin.Twin_Ang[n]});
            rt::write_record(Lun, "    Rotation matrix: ");
            write_rows(Lun, Twin.Twin_Rot[n]);
        }
    } else {
        for (int n = 0; n < Twin.N_Twins; ++n) {
            rt::write_unit(Lun, "(a,i3)", {" => Input matrix for domain Number: ", n + 1});
            write_rows(Lun, Twin.Twin_Mat[n]);
        }
    }

    if (Twin.UB_Given) {
        rt::write_record(Lun, " ");
        rt::write_record(Lun, " ");
        rt::write_record(Lun, " => Input UB-Matrix:   ");
        write_rows(Lun, Twin.UB);
        if (Twin.Tr_Given) {
            rt::write_record(Lun, " => Transformation Matrix:   ");
            write_rows(Lun, Twin.Tr);
            // The product replaces UB in the record, so the inverse below and the later angle
            // calculation use the transformed matrix. A second call would apply Tr again.
            Twin.UB = Twin.UB * Twin.Tr;
            rt::write_record(Lun, " => Transformed UB-Matrix:   ");
            write_rows(Lun, Twin.UB);
        }
        Twin.UB_Inv = lkrn_math_3d::invert_sp(Twin.UB);
        rt::write_record(Lun, " => Inverse of UB-Matrix:   ");
        write_rows(Lun, Twin.UB_Inv);
    }

    // Without a known kind there is no rule for P. The UB part above has been handled by then, as
    // it does not depend on the kind.
    if (kind < 1 || kind > 4)
        return;
    // Rotation domains get their index matrices too: without them every domain would
    // "contribute" with indices 0 0 0.
    if ((kind == 3 || kind == 4) && !Cell) {
        Error_Message(" => Error: fow TWIN_typ=3, cell must be given!");
        return;
    }
    rt::write_record(Lun, " => Final direct and inverse matrices acting on (hkl): ");
    // Both are taken from domain 1 and used for all domains. M1inv is computed ahead of the loop
    // because the first pass overwrites Twin_Mat[0].
    Mat3 M1inv{}, Q{};
    if (kind == 2 && Twin.N_Twins > 0)
        M1inv = lkrn_math_3d::invert_sp(Twin.Twin_Mat[0]);
    for (int n = 0; n < Twin.N_Twins; ++n) {
        // Type 1 keeps this input matrix as P; the other types replace it below.
        Mat3 P = Twin.Twin_Mat[n];
        if (kind == 2) {
            // Goes from the indices of domain 1 to the common sub-lattice and on to domain n. With
            // diag(2,1,1) for domain 1 and diag(1,2,1) for domain 2, P is diag(0.5,2,1), so
            // (2,1,0) becomes (1,2,0). Domain 1 itself gets the identity, within rounding.
            P = Twin.Twin_Mat[n] * M1inv;
        } else if (kind == 3) {
            Mat3 R{};
            for (int i = 0; i < 3; ++i) {
                // Each row gives only the direction of a cell axis, so it is scaled to the axis
                // length. With an axis of 10, the row (3,4,0) has length 5 and becomes (6,8,0). A
                // zero row has no direction and would divide by zero.
                const Vec3 r = Twin.Twin_Mat[n].row(i);
                const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
                if (len <= 0.0f) {
                    Error_Message(" => Error: zero direction in TWIN_mat for domain " +
                                  rt::int_text(n + 1));
                    return;
                }
                R.set_row(i, r * (Cell->cell[i] / len));
            }
            // Q takes (hkl) of domain 1 to the Cartesian frame. It is set in the first pass and
            // reused, so domain 1 has to be handled first.
            if (n == 0)
                Q = lkrn_vec3::transpose(R) * Cell->GR;
            // Read from right to left: Cartesian vector from Q, components along the cell axes of
            // domain n, then indices through GD. For domain 1 the R factors cancel and GD * GR
            // remains.
            P = Cell->GD * lkrn_math_3d::invert_sp(lkrn_vec3::transpose(R)) * Q;
        } else if (kind == 4) {
            // The transpose of a rotation is its inverse. BL_M takes (hkl) to the Cartesian frame,
            // the inverse rotation brings the vector into the frame of domain n, and BL_Minv turns
            // it back into indices.
            P = Cell->BL_Minv * lkrn_vec3::transpose(Twin.Twin_Rot[n]) * Cell->BL_M;
        }
        // From here on the slot holds P and the matrix read from the input is gone, which is why
        // the input was listed first.
        Twin.Twin_Mat[n] = P;
        Twin.Twin_Mati[n] = lkrn_math_3d::invert_sp(P);
        rt::write_unit(Lun, "(a,i3)", {" => Matrices for domain Number: ", n + 1});
        // One record per row, P on the left and its inverse on the right.
        for (int i = 0; i < 3; ++i)
            rt::write_record(Lun, row_text(std::string(9, ' '), P, i) +
                                      row_text(std::string(5, ' '), Twin.Twin_Mati[n], i));
    }
}

void Twin_Domain_Indices(const Twin_Law_Type &Twin, const Vec3 &h,
                         std::array<Vec3, Max_Twin_Domains> &hn,
                         std::array<int, Max_Twin_Domains> &flag,
                         const std::optional<std::array<float, 4>> &angles,
                         const Space_Group_Type *group) {
    using lkrn_math_general::zbelongv;
    // Clears all 24 flags, but hn is written only for the domains handled below; later entries
    // keep the caller's values.
    flag.fill(0);
    const int N = std::min(Twin.N_Twins, Max_Twin_Domains);
    if (Twin.Twin_Type == 1) {
        // Here (hkl) need not belong to domain 1, so that domain is tested like the others.
        for (int n = 0; n < N; ++n) {
            hn[n] = Twin.Twin_Mat[n] * h;
            flag[n] = zbelongv(std::span<const float>(hn[n].data(), 3)) ? 1 : 0;
        }
    } else if (Twin.Twin_Type >= 2 && Twin.Twin_Type <= 4) {
        // For these types the input indices are those of domain 1, which therefore contributes
        // without a test.
        hn[0] = h;
        flag[0] = 1;
        for (int n = N - 1; n >= 1; --n) {
            hn[n] = Twin.Twin_Mat[n] * h;
            if (zbelongv(std::span<const float>(hn[n].data(), 3))) {
                flag[n] = 1;
                continue;
            }
            // The fallback for non-integer indices needs both the UB matrix and the measured
            // angles; otherwise the flag stays 0.
            if (!Twin.UB_Given || !angles)
                continue;
            // Takes the nearest lattice point of domain n, for instance (1,2,0) for (1.1,2,0), and
            // carries it back to domain 1 indices with the inverse matrix, since UB belongs to
            // that domain. hn[n] keeps its unrounded values.
            Vec3 hr{};
            for (int i = 0; i < 3; ++i)
                hr[i] = static_cast<float>(lkrn_math_general::nint(hn[n][i]));
            const Vec3 hb = Twin.Twin_Mati[n] * hr;
            float tth = 0, om = 0, ch = 0, ph = 0;
            // The readers do not fill Lambda, so the caller has to set it before using this
            // branch.
            Bisecting_Angles_From_UB(Twin.UB, hb, Twin.Lambda, tth, om, ch, ph);
            const auto &a = *angles;
            // The measured angles come in the order tth, om, ch, ph, and all four must agree to
            // less than 0.5 degrees: 20.0 against 20.4 passes, 20.0 against 20.5 does not.
            if (std::abs(a[0] - tth) < 0.5f && std::abs(a[1] - om) < 0.5f &&
                std::abs(a[2] - ch) < 0.5f && std::abs(a[3] - ph) < 0.5f)
                flag[n] = 1;
        }
    }
    // Runs last and replaces 0 as well as 1, so a caller should look for flag 1 and not merely for
    // a nonzero flag. A group without operators skips the test.
    if (group && group->Num_Reduced_Ops > 0 && !group->SymOp.empty())
        for (int n = 0; n < N; ++n)
            if (lkrn_reflections_utilities::hkl_absentr(hn[n], *group))
                flag[n] = -1;
}

void Bisecting_Angles_From_UB(const Mat3 &UB, const Vec3 &h, float wave, float &tth, float &om,
                              float &ch, float &ph) {
    // All four angles stay zero on the early returns, for a vector of nearly no length and for one
    // out of reach.
    tth = om = ch = ph = 0.0f;
    const Vec3 z = UB * h;
    const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (zl < 1.0E-5f)
        return;
    const Vec3 u = z * (1.0f / zl);
    // Bragg's law with zl as 1/d: sin(theta) = wave * zl / 2. With wave 1.0 and zl 1.0, s is 0.5,
    // om 30 and tth 60 degrees. Above 1 there is no arcsine, so that case has to leave first.
    const float s = wave * zl / 2.0f;
    if (s > 1.0f) {
        Error_Message(" => Reciprocal vector outside resolution sphere!");
        return;
    }
    om = lkrn_math_general::asind_sp(s);
    tth = 2.0f * om;
    // ph is the direction of the vector within the xy plane and ch its elevation above that plane.
    // A vector along y gives ph 90 and ch 0.
    ph = lkrn_math_general::rtan_sp(u[1], u[0], "deg");
    ch = lkrn_math_general::rtan_sp(u[2], std::sqrt(u[0] * u[0] + u[1] * u[1]), "deg");
}

} // namespace lkrn_twin_laws
