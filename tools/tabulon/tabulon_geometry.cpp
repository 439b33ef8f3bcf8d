// The geometry menu: the current cell, zone axes, basis changes, directions and their
// angles, an Euler-angle frame, planes of a zone and the indexing of a face's edges.
#include "tools/tabulon/tabulon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/tabulon/tabulon_console.h"
#include "tools/tabulon/tabulon_detail.h"

namespace lkrn_tabulon {

namespace {

namespace rt = lkrn_runtime;
namespace cm = lkrn_crystal_metrics;
namespace mg = lkrn_math_general;
namespace m3 = lkrn_math_3d;
using cm::Cell_Type;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

// Runs the geometry options of the calculator, which loop over asking, checking, computing,
// printing and waiting until the user leaves. Geometry_Menu dispatches to them, and the options
// that need a metric share Current_Cell, which Unit_Cell_Menu or a structure already read must
// have set. Angles are measured between Cartesian vectors, made by cart_vector or by the frame
// matrix of a plane. The zone and edge options get a plane basis from get_basis_from_uvw, expand
// it with Get_Plane_Lattice_Vectors into a list of directions, and then work on pairs of positions
// in that list.
constexpr std::string_view No_Cell = " -> The unit cell must be given first !";
constexpr std::string_view Index_Error = " -> Error in the indices ... retry!";

void heading(std::initializer_list<std::string_view> lines) {
    clear_screen();
    put_lines(lines);
}

// The refusal of the options that need a cell; true when there is none.
bool refuse_without_cell() {
    // The flag, not the contents of Current_Cell, tells whether a cell was given. On a refusal the
    // wait keeps the message readable before the menu clears the screen.
    if (Current_Cell_Given)
        return false;
    put(No_Cell);
    wait_continue();
    return true;
}

void error_wait(std::string_view message) {
    put(message);
    wait_continue();
}

// An answer line of up to 80 characters; nullopt for a blank one, and for one holding a NaN,
// an infinity or a number past the range of a real, which no option can use.
std::optional<std::string> ask_line(std::string_view question) {
    prompt(question);
    const std::string answer = read_answer(80);
    if (trim(answer).empty())
        return std::nullopt;
    // The item is looked for in the raw text, before any parsing. The caller gets the same nullopt
    // as for a blank line, once the reason has been printed.
    if (const std::string bad = rt::non_finite_item(answer); !bad.empty()) {
        put(" -> " + rt::non_finite_reason(bad));
        return std::nullopt;
    }
    return std::string(trim_left(answer));
}

// The element type of v picks integer or real reading, so one call serves plane indices in a Vec3i
// and directions in a Vec3. The callers ask again on false and do not use v.
template <class V> bool read_three(const std::string &text, V &v) {
    return rt::read_list_all(text, {v[0], v[1], v[2]}) == 0;
}

float euclidean(const Vec3 &v) {
    return std::sqrt(lkrn_vec3::dot(v, v));
}

Vec3 as_real(const Vec3i &v) {
    return lkrn_vec3::vec3_cast<float>(v);
}

// Three fields of w columns with nothing between them: 1, -1, 0 with w = 4 gives "   1  -1   0".
// An index that fills all w columns runs into its neighbour.
std::string ints(const Vec3i &v, int w) {
    return int_field(v[0], w) + int_field(v[1], w) + int_field(v[2], w);
}

std::string reals(std::string_view fmt, const Vec3 &v) {
    return rt::write_fmt(fmt, {v[0], v[1], v[2]});
}

std::string real(std::string_view fmt, float x) {
    return rt::write_fmt(fmt, {x});
}

// Halves away from zero, as nint rounds.
int nint(float x) {
    return static_cast<int>(std::lround(x));
}

} // namespace

void Unit_Cell_Menu() {
    for (;;) {
        heading({" ", "     TABULON ", " ", " [0] Back...", " ", " [1] Enter unit cell parameters ",
                 " [2] Show current Cell type", " "});
        prompt(" OPTION: ");
        const std::string answer = read_answer(1);
        const char choice = answer.empty() ? ' ' : answer[0];
        // A blank line, the end of input and 0 all leave. A character that is no option falls
        // through to the wait, and the menu shows again.
        if (choice == ' ' || choice == '0')
            return;
        if (choice == '1') {
            prompt(" => Cartesian System choice (A-> x//a, C-> z//c), enter A or C: ");
            const std::string letter = read_answer(1);
            // An empty answer, or a letter other than A or C in either case, falls back to C.
            char frame = letter.empty() ? 'C' : letter[0];
            if (frame != 'A' && frame != 'a' && frame != 'C' && frame != 'c')
                frame = 'C';
            const std::optional<std::string> text = ask_line(" => Enter a,b,c,alpha,beta,gamma: ");
            if (!text)
                return;
            Vec3 lengths{};
            Vec3 angles{};
            if (rt::read_list_all(*text, {lengths[0], lengths[1], lengths[2], angles[0], angles[1],
                                          angles[2]}) != 0) {
                error_wait(" -> Error in the unit cell parameters ... retry!");
                continue;
            }
            // A cell the library cannot build is refused: later options would work on
            // undefined matrices.
            Cell_Type cell;
            cm::set_crystal_cell(lengths, angles, cell, frame);
            // ERR_Crys reports that the build itself failed. finite_cell also refuses a cell that
            // was built but has a volume or reciprocal volume that is zero, infinite or NaN.
            if (cm::ERR_Crys || !detail::finite_cell(cell)) {
                error_wait(" -> Error in the unit cell parameters ... retry!");
                continue;
            }
            // Only a cell that passed both tests gets here. After a refused answer the previous
            // cell and its flag stay as they were, and the flag is set last.
            Current_Cell = cell;
            cm::write_crystal_cell(Current_Cell);
            Current_Cell_Given = true;
        } else if (choice == '2') {
            if (!Current_Cell_Given)
                put(" -> You have to provide first the cell parameters!");
            else
                cm::write_crystal_cell(Current_Cell);
        }
        put(" ");
        wait_continue();
    }
}

// No cell is needed, because the axis common to two planes is the cross product of their indices
// whatever the metric: (1 0 0) and (1 1 0) give [0 0 1]. Parallel planes such as (1 0 0) and (2 0
// 0) give [0 0 0], which names no axis.
void Zone_Axis_Two_Planes() {
    for (;;) {
        heading({" ", "        TABULON ", " ", "          Zone axis common to two planes",
                 "    ===========================================", " ", " "});
        std::optional<std::string> text = ask_line(
            " => Enter the indices (hkl) of the  first plane (3 integers or <cr> for exit): ");
        if (!text)
            return;
        Vec3i h1{};
        if (!read_three(*text, h1)) {
            error_wait(Index_Error);
            continue;
        }
        text = ask_line(
            " => Enter the indices (hkl) of the second plane (3 integers or <cr> for exit): ");
        if (!text)
            return;
        Vec3i h2{};
        if (!read_three(*text, h2)) {
            error_wait(Index_Error);
            continue;
        }
        const Vec3i uvw = m3::cross_product_in(h1, h2);
        put("    (Indices) Plane1  (Indices) Plane2    [Zone Axis]   ");
        put("     ==============    ==============     ============ ");
        put("      " + ints(h1, 4) + "      " + ints(h2, 4) + "      " + ints(uvw, 4));
        put(" ");
        wait_continue();
    }
}

// Shows the metric of a transformed cell without adopting it. The result goes into a local cell
// and Current_Cell is not assigned, so the other options go on with the cell given before.
void Basis_Change_Cell() {
    for (;;) {
        heading({" ", "        TABULON ", " ",
                 "     Basis change matrix => get new unit cell parameters",
                 " ==========================================================", " ", " "});
        if (refuse_without_cell())
            return;
        const std::optional<std::string> answer =
            ask_line(" => Enter the transformation (<cr> for exit), e.g. 2a+b,c,-b: ");
        if (!answer)
            return;
        // The parser is given the letters "abc", so the answer is put in lower case first and
        // 2A+B,C,-B is read like 2a+b,c,-b.
        const std::string text = lkrn_string_utilities::l_case(*answer);
        std::array<std::array<float, 3>, 3> rows{};
        lkrn_string_utilities::get_mat_from_symb(text, rows, "abc");
        // rows is used only after this flag has been tested; when it is set, the library's own
        // message is shown and the question comes again.
        if (lkrn_string_utilities::ERR_String) {
            error_wait(" => " + std::string(trim(lkrn_string_utilities::ERR_String_Mess)));
            continue;
        }
        Mat3 m;
        for (std::size_t i = 0; i < 3; ++i)
            m.set_row(i, Vec3{rows[i][0], rows[i][1], rows[i][2]});
        // A singular matrix has no new cell: its metric would be degenerate.
        if (std::abs(m3::determ_a_r(m)) < 1.0e-5f) {
            // The matrix of 2a+b,c,-b has determinant 2 and passes, while a,b,a+b names three
            // vectors in one plane, has determinant 0 and ends here. The test takes the absolute
            // value, so a change of handedness is not refused.
            error_wait(" => The transformation matrix of " + std::string(trim(text)) +
                       " is singular!");
            continue;
        }
        put(" => Matrix corresponding to trasformation: " + std::string(trim(text)));
        for (std::size_t i = 0; i < 3; ++i)
            put("         " + reals("(3f9.5)", m.row(i)));
        Cell_Type cell;
        cm::change_setting_cell(Current_Cell, m, cell);
        put("");
        put_lines({" ============================", " => New metric information <=",
                   " ============================"});
        cm::write_crystal_cell(cell);
        put(" ");
        wait_continue();
    }
}

// ---------------------------------------------------------------- directions and angles

namespace {

// One vector in three descriptions, filled by the two functions below. given has the components as
// typed, and other has the components of the same vector on the axes of the other space:
// reciprocal ones for a direct input, direct ones for a reciprocal input.
struct Direction {
    Vec3 given;
    Vec3 cart;  // Cartesian components
    Vec3 other; // components in the other space
};

// The product with the direct metric tensor GD turns components on a, b, c into components on a*,
// b*, c*. In a cubic cell of 4 A, [1 0 0] gives 16, 0, 0, because a* is 0.25 long and a is 4 long.
Direction direct_direction(const Vec3 &uvw) {
    return {uvw, cm::cart_vector("D", uvw, Current_Cell), Current_Cell.GD * uvw};
}

// GR, the metric tensor of the reciprocal lattice, works the other way: in the same cubic cell of
// 4 A, (1 0 0) gives 0.0625, 0, 0 on the direct axes. Both functions read Current_Cell, so the
// cell test must come before them.
Direction reciprocal_direction(const Vec3 &hkl) {
    return {hkl, cm::cart_vector("R", hkl, Current_Cell), Current_Cell.GR * hkl};
}

// The texts of one option. An option that asks for a single direction leaves its second prompt
// empty.
struct Direction_Option {
    std::string_view title;
    std::string_view underline;
    std::array<std::string_view, 2> prompts;
};

void direction_heading(const Direction_Option &o) {
    heading({" ", "        TABULON ", " ", o.title, o.underline, " ", " "});
}

// The common course: the heading, the cell test, the directions; false to leave.
template <std::size_t N>
bool ask_directions(const Direction_Option &o, std::array<Vec3, N> &v, bool &retry) {
    // The result and this flag together give three outcomes: false means leave, true with retry
    // clear means v is filled, and true with retry set means an index line was refused. In the
    // last case v must not be used and the caller starts its loop again.
    retry = false;
    direction_heading(o);
    if (refuse_without_cell())
        return false;
    // N must not exceed 2, the number of prompts in a Direction_Option.
    for (std::size_t k = 0; k < N; ++k) {
        const std::optional<std::string> text = ask_line(o.prompts[k]);
        if (!text)
            return false;
        if (!read_three(*text, v[k])) {
            error_wait(Index_Error);
            retry = true;
            return true;
        }
    }
    return true;
}

enum class Pair_Kind { direct, reciprocal, mixed };

void angle_option(const Direction_Option &o, Pair_Kind kind) {
    for (;;) {
        std::array<Vec3, 2> v{};
        bool retry = false;
        if (!ask_directions(o, v, retry))
            return;
        if (retry)
            continue;
        // direct converts both vectors from direct space and reciprocal converts both from
        // reciprocal space. mixed takes the first as reciprocal and the second as direct, which is
        // the order of its two prompts.
        const Direction d1 =
            kind == Pair_Kind::direct ? direct_direction(v[0]) : reciprocal_direction(v[0]);
        const Direction d2 =
            kind == Pair_Kind::reciprocal ? reciprocal_direction(v[1]) : direct_direction(v[1]);
        const float l1 = euclidean(d1.cart);
        const float l2 = euclidean(d2.cart);
        // An angle needs two real directions. The test is on the Cartesian length, so a vector
        // shorter than 1e-5 is refused along with [0 0 0].
        if (l1 < 1e-5f || l2 < 1e-5f) {
            error_wait(" -> One of the directions is [0 0 0] ... retry!");
            continue;
        }
        // a*.a = 1 and a*.b = 0: the mixed product is the plain sum of products.
        const float angle =
            kind == Pair_Kind::mixed
                ? detail::vector_angle(d1.cart, d2.cart, lkrn_vec3::dot(d1.given, d2.given))
                : detail::vector_angle(d1.cart, d2.cart);
        const std::string angle_line = real("(f10.5)", angle);
        const std::string complement = real("(f10.5)", 180.0f - angle);
        const auto row = [](std::string_view label, const Vec3 &a, const Vec3 &b, const Vec3 &c,
                            std::string_view last) {
            return std::string(label) + reals("(3f8.4)", a) + "  " + reals("(3f8.4)", b) + "  " +
                   reals(last, c);
        };
        if (kind == Pair_Kind::direct) {
            put("               Direct space[A]         Cartesian components[e]    Reciprocal "
                "Components[A*]");
            put(row("     First:", d1.given, d1.cart, d1.other, "(3f9.3)"));
            put(row("    Second:", d2.given, d2.cart, d2.other, "(3f9.3)"));
            put("     Angle:" + angle_line + " degrees  or  180-Angle:" + complement);
        } else {
            put("             Reciprocal space[A*]      Cartesian components[e]     Direct "
                "Components[A]");
            const bool mixed = kind == Pair_Kind::mixed;
            put(row(mixed ? "  h- First:" : "     First:", d1.given, d1.cart, d1.other,
                    "(3f8.4,2x)"));
            // Each column belongs to the space named in its heading. The second vector of a mixed
            // pair was typed in direct space, so its reciprocal components are in other and go
            // first, and given goes last.
            if (mixed)
                put(row("  u-Second:", d2.other, d2.cart, d2.given, "(3f8.4,2x)"));
            else
                put(row("    Second:", d2.given, d2.cart, d2.other, "(3f8.4,2x)"));
            put("     Angle:" + angle_line +
                (mixed ? " degrees  or 180-Angle:" : " degrees  or  180-Angle: ") + complement);
        }
        put(" ");
        wait_continue();
    }
}

// Scales one direction to unit length and prints it on the typed axes, in the Cartesian frame and
// on the axes of the other space. from_direct tells which space the input belongs to, and with it
// which conversions and labels apply.
void unit_vector_option(const Direction_Option &o, bool from_direct) {
    for (;;) {
        std::array<Vec3, 1> v{};
        bool retry = false;
        if (!ask_directions(o, v, retry))
            return;
        if (retry)
            continue;
        const Direction d = from_direct ? direct_direction(v[0]) : reciprocal_direction(v[0]);
        // other lies on the axes of the space that was not typed, so it is converted with the
        // opposite code: "R" after a direct input, "D" after a reciprocal one.
        const Vec3 other_cart = cm::cart_vector(from_direct ? "R" : "D", d.other, Current_Cell);
        const float l = euclidean(d.cart);
        const float l_other = euclidean(other_cart);
        // Testing l is enough for both divisions below. other describes the same vector, so apart
        // from rounding l_other equals l.
        if (l < 1e-5f) {
            error_wait(" -> The directions is [0 0 0] ... retry!");
            continue;
        }
        const auto line = [](std::string_view text, const Vec3 &a, std::string_view close) {
            return std::string(text) + reals("(3f9.4)", a) + std::string(close);
        };
        if (from_direct) {
            // The typed indices are divided by the Cartesian length, which makes the vector 1 A
            // long: in a cubic cell of 4 A, [1 0 0] has l = 4 and gives 0.25, 0, 0.
            put(line("                        [uvw] : [", d.given, "]  -> Unit vector: [") +
                reals("(3f9.4)", d.given / l) + "]");
            put(line("   Cartesian Unit vector[uvw]c: [", d.cart / l, "]"));
            put(line("  Reciprocal Unit vector[hkl]*: [", d.other / l_other, "]*"));
        } else {
            // Here l is a reciprocal length. In the same cubic cell of 4 A, (1 0 0) has l = 0.25
            // and gives 4, 0, 0.
            put(line("                        [hkl]*: [", d.given, "]  -> Unit vector: [") +
                reals("(3f9.4)", d.given / l) + "]");
            put(line("   Cartesian Unit vector[hkl]c: [", d.cart / l, "]"));
            put(line("      Direct Unit vector[uvw] : [", d.other / l_other, "]*"));
        }
        put(" ");
        wait_continue();
    }
}

} // namespace

void Angle_Direct_Directions() {
    angle_option({"     Angle between two directions in direct space",
                  " ====================================================",
                  {" => Enter the [uvw] indices of the  first direction (<cr> for exit): ",
                   " => Enter the [uvw] indices of the second direction (<cr> for exit): "}},
                 Pair_Kind::direct);
}

void Angle_Reciprocal_Directions() {
    angle_option({"     Angle between two directions in reciprocal space",
                  " =======================================================",
                  {" => Enter the [hkl]* indices of the  first direction (<cr> for exit): ",
                   " => Enter the [hkl]* indices of the second direction (<cr> for exit): "}},
                 Pair_Kind::reciprocal);
}

// The reciprocal direction has to be the first prompt, because angle_option converts the first
// vector of a mixed pair as reciprocal and the second as direct.
void Angle_Reciprocal_Direct_Directions() {
    angle_option(
        {"     Angle between two directions one in reciprocal space and the other in direct space",
         " ========================================================================================"
         "===",
         {" => Enter the [hkl]* indices of the reciprocal direction (<cr> for exit): ",
          " => Enter the [uvw]  indices of the   direct   direction (<cr> for exit): "}},
        Pair_Kind::mixed);
}

void Direct_To_Reciprocal_Unit_Vector() {
    unit_vector_option(
        {"     Direction in direct space => unitary direction in reciprocal space",
         " ===========================================================================",
         {" => Enter the [uvw] indices of direction (<cr> for exit): ", ""}},
        true);
}

void Reciprocal_To_Direct_Unit_Vector() {
    unit_vector_option(
        {"     Direction in reciprocal space => unitary direction in direct space",
         " ===========================================================================",
         {" => Enter the [hkl]* indices of direction (<cr> for exit): ", ""}},
        false);
}

// ---------------------------------------------------------------- the Euler-angle frame

namespace {

// Reads a vector until it can be used; false on a blank answer.
bool ask_frame_vector(std::string_view question, Vec3 &x, std::string_view code, Vec3 &e) {
    for (;;) {
        const std::optional<std::string> text = ask_line(question);
        if (!text)
            return false;
        if (!read_three(*text, x)) {
            error_wait(" -> Error in the components ... retry!");
            continue;
        }
        const Vec3 c = cm::cart_vector(code, x, Current_Cell);
        const float l = euclidean(c);
        // A zero vector has no direction to measure.
        if (l < 1e-5f) {
            error_wait(" -> The directions is [0 0 0] ... retry!");
            continue;
        }
        // x keeps the components as typed, for the line the caller prints, and e becomes the
        // Cartesian unit vector used for the angles. e is written only on success, after the
        // length has been tested, since it is divided by l.
        e = c / l;
        return true;
    }
}

// e and the frame vectors must be given in the same Cartesian system. The value called
// complementary is 180 minus the angle, that is the angle with the opposite direction: 30 gives
// 150, not 60.
void frame_angles(const std::array<Vec3, 3> &frame, const Vec3 &e) {
    const char *labels[] = {"    Angle(u,h) =", "    Angle(v,h) =", "    Angle(w,h) ="};
    for (std::size_t k = 0; k < 3; ++k) {
        const float angle = detail::vector_angle(frame[k], e);
        put(labels[k] + real("(f10.5)", angle) +
            " Complementary:" + real("(f10.5)", 180.0f - angle));
    }
}

} // namespace

void Euler_Angles_Frame() {
    for (;;) {
        heading({" ", "                  TABULON ", " ",
                 "           Enter Euler angles to get new Cartesian system u,v,w",
                 "    Calculate the angles of u,v,w with a direct and a reciprocal directions",
                 "    =======================================================================", " ",
                 " "});
        if (refuse_without_cell())
            return;
        const std::optional<std::string> text =
            ask_line(" => Enter the Angles Chi, Phi, Theta (<cr> for exit): ");
        if (!text)
            return;
        float chi = 0, phi = 0, theta = 0;
        if (rt::read_list(*text, {chi, phi, theta}) != 0) {
            error_wait(" -> Error in the angles ... retry!");
            continue;
        }
        const float cc = mg::cosd_sp(chi), sc = mg::sind_sp(chi);
        const float cp = mg::cosd_sp(phi), sp = mg::sind_sp(phi);
        const float ct = mg::cosd_sp(theta), stt = mg::sind_sp(theta);
        // These are the axes x, y, z after a turn by chi about z, then by theta about y, then by
        // phi about z, all about the fixed axes. With the three angles at 0 the frame is x, y, z
        // itself. With theta = 90 alone, u = (0 0 -1), v = (0 1 0) and w = (1 0 0). The vectors
        // are perpendicular and of length 1 by construction, so no scaling follows.
        const std::array<Vec3, 3> frame{
            Vec3{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -stt * cc},
            Vec3{-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, stt * sc},
            Vec3{cp * stt, sp * stt, ct}};
        put(" => The unit vectors of the reference system <u,v,w>,");
        put("    given in the Standard Cartesian system, are:");
        put(" => u =(" + reals("(3f10.5)", frame[0]) + ")");
        put(" => v =(" + reals("(3f10.5)", frame[1]) + ")");
        put(" => w =(" + reals("(3f10.5)", frame[2]) + ")");
        Vec3 x{};
        Vec3 e{};
        // x and e serve both questions in turn, so the angles of the first vector are printed
        // before the second one overwrites them. A blank answer to either question leaves the
        // option.
        if (!ask_frame_vector(
                " => Enter the components of a direct space vector (<cr> for exit): ", x, "D", e))
            return;
        put(" => The angles of the direction [" + reals("(3f10.5)", x) +
            "] with vectors u,v & w are:");
        frame_angles(frame, e);
        if (!ask_frame_vector(
                " => Enter the components of a reciprocal space vector (<cr> for exit): ", x, "R",
                e))
            return;
        put(" => The angles of the direction [" + reals("(3f10.5)", x) +
            "]* with vectors u,v & w are:");
        frame_angles(frame, e);
        put(" ");
        wait_continue();
    }
}

// ---------------------------------------------------------------- planes at a zone axis

void List_Planes_At_Zone_Axis() {
    // Tries each index triple in a box set by the smallest d-spacing. A plane is listed when its
    // line of intersection with the given plane runs along the zone axis and the angle of the two
    // faces lies in the range asked for. A zone axis that does not lie in the given plane
    // therefore gives an empty list.
    for (;;) {
        heading({" ", "                  TABULON ", " ",
                 "    List of planes intersecting a given one at a particular Zone Axis",
                 "   Forming an angle with the given plane within the interval [ang1,ang2]",
                 "    =================================================================", " ",
                 " "});
        // Without a cell every angle is undefined.
        if (refuse_without_cell())
            return;
        std::optional<std::string> text =
            ask_line(" => Enter the (hkl) indices of the     Plane (<cr> for exit): ");
        if (!text)
            return;
        Vec3i h0{};
        if (!read_three(*text, h0)) {
            error_wait(Index_Error);
            continue;
        }
        text = ask_line(" => Enter the [uvw] indices of the Zone Axis (<cr> for exit): ");
        if (!text)
            return;
        Vec3i uvw{};
        if (!read_three(*text, uvw)) {
            error_wait(Index_Error);
            continue;
        }
        text = ask_line(" => Enter the angular range to consider (<cr> for exit): ");
        if (!text)
            return;
        float ang1 = 0, ang2 = 0;
        if (rt::read_list(*text, {ang1, ang2}) != 0) {
            error_wait(" -> Error in ang1-ang2 ... retry!");
            continue;
        }
        text = ask_line(" => Enter the minimum d-spacing of planes (<cr> for exit): ");
        if (!text)
            return;
        float dmin = 0;
        // A d-spacing of zero or below gives no box of indices.
        if (rt::read_list(*text, {dmin}) != 0 || !(dmin > 0.0f)) {
            error_wait(" -> Error in dmin ... retry!");
            continue;
        }
        const Vec3 &abc = Current_Cell.cell;
        // A plane of spacing d has |h| <= a/d, because h is the scalar product of a with a
        // reciprocal vector of length 1/d; the same holds for k with b and l with c. The added 1
        // is a margin: a = 10 and dmin = 2 give 6, where 5 would do.
        const int na = nint(abc[0] / dmin + 1.0f);
        const int nb = nint(abc[1] / dmin + 1.0f);
        const int nc = nint(abc[2] / dmin + 1.0f);
        // The normal of the given plane does not change in the loops, so it is converted once
        // before them.
        const Vec3 g0 = cm::cart_vector("R", as_real(h0), Current_Cell);
        put("");
        put(" => List of planes intersecting (" + ints(h0, 3) + ") at the zone axis: [" +
            ints(uvw, 3) + "]");
        // The axis [0 0 0] has no direction to compare with, so the loops then list nothing.
        const bool zone_given = uvw != Vec3i{0, 0, 0};
        int count = 0;
        // h takes only zero and positive values, while k and l run through both signs from high to
        // low. This order sets the numbering of the list.
        for (int h = 0; h <= na; ++h)
            for (int k = nb; k >= -nb; --k)
                for (int l = nc; l >= -nc; --l) {
                    const Vec3i hkl{h, k, l};
                    // (2 0 0) has the same normal direction as (1 0 0), so only triples without a
                    // common factor go on. (0 0 0) has no normal and is tested first.
                    if (hkl == Vec3i{0, 0, 0} || !mg::co_prime(hkl.e))
                        continue;
                    // The cross product of the indices is the direction in which the two planes
                    // meet. It is null when hkl is parallel to h0, and such a pair has no common
                    // line, so it is dropped before the comparison with uvw.
                    const Vec3i z = m3::cross_product_in(h0, hkl);
                    if (!zone_given || z == Vec3i{0, 0, 0} || !mg::co_linear_i(z.e, uvw.e, 3))
                        continue;
                    const Vec3 g = cm::cart_vector("R", as_real(hkl), Current_Cell);
                    // The angle between two faces is 180 minus the angle between their normals:
                    // normals 60 degrees apart belong to faces at 120. The range applies to the
                    // face angle and includes both ends, so ang1 above ang2 lists nothing.
                    const float theta = 180.0f - detail::vector_angle(g0, g);
                    if (theta >= ang1 && theta <= ang2) {
                        ++count;
                        put("    #" + int_field(count, 5) + "  (hkl):" + ints(hkl, 4) +
                            "  Angle:" + real("(f9.3)", theta) + " degrees");
                    }
                }
        put("");
        wait_continue();
    }
}

// ---------------------------------------------------------------- lattice vectors of a plane

float Angle_From_Norms(const Vec3 &u, float lu, const Vec3 &v, float lv) {
    // The lengths come from the caller, which already has them stored beside the vectors. Both are
    // divisors and must not be zero.
    return detail::vector_angle(u / lu, v / lv);
}

Mat3 Get_Plane_Frame_Matrix(const Vec3 &a1, const Vec3 &a2, const Cell_Type &cell,
                            std::optional<std::string_view> space) {
    // Candidates for a third axis outside the plane of a1 and a2. The determinant with one of the
    // first three is a component of the cross product of a1 and a2, so for whole-number vectors
    // that are not parallel one of these three already passes.
    static constexpr std::array<Vec3, 16> Trial{
        Vec3{1, 0, 0},  Vec3{0, 1, 0},   Vec3{0, 0, 1},   Vec3{1, 1, 0},
        Vec3{1, 0, 1},  Vec3{0, 1, 1},   Vec3{-1, 1, 0},  Vec3{-1, 0, 1},
        Vec3{0, -1, 1}, Vec3{1, 1, 1},   Vec3{-1, 1, 1},  Vec3{1, -1, 1},
        Vec3{1, 1, -1}, Vec3{-1, -1, 1}, Vec3{-1, 1, -1}, Vec3{1, -1, -1}};
    // What counts is whether space has a value, not what it says: with a value the direct metric
    // is used, without one the reciprocal metric.
    const Mat3 &g = space ? cell.GD : cell.GR;
    const float l1 = mg::norm_r(a1.e, g);
    const float l2 = mg::norm_r(a2.e, g);
    const float cg = mg::scalar_r(a1.e, a2.e, g) / (l1 * l2);
    // cg and sg are the cosine and sine of the angle between a1 and a2 under the metric g. The min
    // keeps a cosine rounded just past 1 from giving the root of a negative number. sg is a
    // divisor further down, so a1 and a2 must not be parallel.
    const float sg = std::sqrt(1.0f - std::min(1.0f, cg * cg));
    Vec3 a3 = Trial.back();
    float d = m3::determ_v_r(a1, a2, a3);
    for (const Vec3 &t : Trial) {
        const float dt = m3::determ_v_r(a1, a2, t);
        if (dt > 0.1f || dt < -0.1f) {
            // The trial vector is reversed when needed, so that a1, a2, a3 form a right-handed
            // set: a1 = (0 1 0) and a2 = (1 0 0) have determinant -1 with (0 0 1), and a3 becomes
            // (0 0 -1). d keeps the sign found for the trial, and only its absolute value is used
            // below.
            a3 = dt > 0.1f ? t : -t;
            d = dt;
            break;
        }
    }
    const float l3 = mg::norm_r(a3.e, g);
    const float cb = mg::scalar_r(a1.e, a3.e, g) / (l1 * l3);
    // The height of a3 above the plane as a fraction of its own length. |d| times the root of the
    // determinant of g is the volume spanned by the three vectors, and sg * l1 * l2 is the area of
    // its base. For the three axes of a cubic cell of 4 A under the direct metric this is 64 / (1
    // * 4 * 4 * 4) = 1.
    const float z3 = std::abs(d) * std::sqrt(m3::determ_a_r(g)) / (sg * l1 * l2 * l3);
    // The squares of the three direction cosines add up to 1. Rounding can push the remainder
    // slightly below zero, which the max turns into 0.
    const float y3 = std::sqrt(std::max(0.0f, 1.0f - cb * cb - z3 * z3));
    // The columns are a1, a2 and a3 in a Cartesian frame with a1 along x and a2 in the xy plane. A
    // vector made of a1 and a2 alone therefore comes out with z = 0, apart from rounding.
    const Mat3 b =
        Mat3::from_cols(Vec3{l1, 0, 0}, Vec3{l2 * cg, l2 * sg, 0}, Vec3{l3 * cb, l3 * y3, l3 * z3});
    // t has the same three vectors as rows, in lattice indices. The inverse of its transpose turns
    // the indices of a vector into its amounts of a1, a2 and a3, and b turns these into Cartesian
    // components. As a check, a1 itself has the amounts 1, 0, 0 and maps to (l1 0 0).
    const Mat3 t = Mat3::from_rows(a1, a2, a3);
    return b * lkrn_vec3::transpose(m3::invert_sp(t));
}

// Lists the lattice vectors i a1 + j a2 that have no common factor and are within the length
// limit. The loops cover both signs, so a vector and its opposite are both listed. indices,
// cartesian and modulus grow together, so one position addresses the same vector in all three.
void Get_Plane_Lattice_Vectors(const Vec3i &a1, const Vec3i &a2, float length,
                               const Cell_Type &cell, Plane_Vector_List_Type &list,
                               std::optional<std::string_view> space) {
    // The callers keep one list across the turns of their loops, so the vectors of the previous
    // plane have to go first.
    list = Plane_Vector_List_Type{};
    const Mat3 &g = space ? cell.GD : cell.GR;
    // With space given, length is the longest direct vector wanted. Without it, length is the
    // smallest d-spacing, and a plane of spacing d has a reciprocal vector of length 1/d: 2 A
    // gives the limit 0.5. length must therefore be above zero, which the callers test.
    const float limit = space ? length : 1.0f / length;
    const Mat3 m = Get_Plane_Frame_Matrix(as_real(a1), as_real(a2), cell, space);
    // A vector i a1 + j a2 no longer than L has |i| <= L / (|a1| sin g) and |j| <= L / (|a2|
    // sin g), g the angle of the basis: in an oblique net (a hexagonal one, a cubic [1 1 1])
    // the vectors near the limit take more of a1 or a2 than L / |a1| or L / |a2|.
    const float l1 = mg::norm_i(a1.e, g), l2 = mg::norm_i(a2.e, g);
    const float cg = mg::scalar_r(as_real(a1).e, as_real(a2).e, g) / (l1 * l2);
    const float sg = std::sqrt(1.0f - std::min(1.0f, cg * cg));
    // For two vectors of 3 A at 120 degrees sg is 0.866, so a limit of 9 gives a reach of 10.39,
    // n1 = nint(3.46) = 3, and the loop below goes one step further, to 4. With sg = 0 the bare
    // limit is used, which avoids a division by zero.
    const float reach = sg > 0.0f ? limit / sg : limit;
    const int n1 = nint(reach / l1);
    const int n2 = nint(reach / l2);
    for (int i = -(n1 + 1); i <= n1 + 1; ++i)
        for (int j = -(n2 + 1); j <= n2 + 1; ++j) {
            if (i == 0 && j == 0)
                continue;
            const Vec3i v = a1 * i + a2 * j;
            // This test decides what is listed; the loop bounds only have to be wide enough. A
            // vector with a common factor, such as [2 0 0], repeats the direction of [1 0 0] and
            // is left out.
            if (!mg::co_prime(v.e) || mg::norm_i(v.e, g) > limit)
                continue;
            const Vec3 c = m * as_real(v);
            list.indices.push_back(v);
            list.cartesian.push_back(c);
            list.modulus.push_back(euclidean(c));
        }
    list.count = static_cast<int>(list.indices.size());
}

// ---------------------------------------------------------------- zone planes

namespace {

// A count, a tolerance or an angle read straight from the console, over lines.
template <class T> bool read_console(T &value) {
    return read_free({value});
}

// The result is never below 1 degree: an answer of 0.2, a refused answer and the end of input all
// give 1, while 2.5 stays 2.5.
float read_tolerance() {
    prompt(" => Angular tolerance in degrees (<cr> for exit): ");
    float tol = 1.0f;
    if (!read_console(tol))
        tol = 1.0f;
    return std::max(tol, 1.0f);
}

// A pair of faces whose angle is close to a special one. i and j are positions in the vector list
// and k is a position in the list of special angles, all counted from 0, so a match is only
// meaningful until those lists are filled again.
struct Zone_Match {
    float angle;
    int i;
    int j;
    int k;
};

} // namespace

// Lists the angles between the faces that share a zone axis, and optionally picks out those near
// angles the user gives. The faces come as reciprocal vectors in the plane perpendicular to the
// axis, each pair is printed once, and the matches are collected on the way for a second table.
void List_Zone_Planes() {
    // These three containers outlive a turn of the loop, and each is emptied or refilled before it
    // is read again.
    Plane_Vector_List_Type list;
    std::vector<float> special;
    std::vector<Zone_Match> matches;
    for (;;) {
        heading({" ", "                   TABULON ", " ",
                 "      Zone axis: list of zone planes and angles, special angles",
                 " ====================================================================", " ",
                 " "});
        if (refuse_without_cell())
            return;
        std::optional<std::string> text =
            ask_line(" => Enter the [uvw] indices of direction (<cr> for exit): ");
        if (!text)
            return;
        Vec3i uvw{};
        if (!read_three(*text, uvw)) {
            error_wait(Index_Error);
            continue;
        }
        prompt(" => Enter the number of special inter-face angles to match (<cr> for exit): ");
        int n_angles = 0;
        if (!read_console(n_angles)) {
            error_wait(" -> Error in n_angles ... retry!");
            continue;
        }
        // A negative count acts like zero: special is left empty, no tolerance is asked for and
        // the second table is not printed.
        special.assign(static_cast<std::size_t>(std::max(n_angles, 0)), 0.0f);
        float tol = 1.0f;
        if (n_angles > 0) {
            bool read_all = true;
            for (int k = 1; k <= n_angles && read_all; ++k) {
                prompt(" => Enter the special angle : " + int_field(k, 2) + ": ");
                read_all = read_console(special[static_cast<std::size_t>(k - 1)]);
            }
            if (!read_all) {
                error_wait(" -> Error in the angles ... retry!");
                continue;
            }
            tol = read_tolerance();
        }
        text = ask_line(" => Enter the minimum d-spacing of planes (<cr> for exit): ");
        if (!text)
            return;
        float dmin = 0;
        if (rt::read_list(*text, {dmin}) != 0 || !(dmin > 0.0f)) {
            error_wait(" -> Error in dmin ... retry!");
            continue;
        }
        cm::Zone_Basis_Type zone;
        bool ok = false;
        // The basis comes back in zone, and ok tells whether it can be used, so nothing reads zone
        // before that test.
        cm::get_basis_from_uvw(dmin, uvw, Current_Cell, zone, ok);
        if (!ok) {
            error_wait(
                " => Problem in getting the basis in the reciprocal plane perpendicular to [" +
                ints(uvw, 3) + "]");
            continue;
        }
        // Without the space argument the list holds reciprocal vectors, which are the normals of
        // the faces, for spacings down to dmin.
        Get_Plane_Lattice_Vectors(zone.basis_1, zone.basis_2, dmin, Current_Cell, list);
        put("    Face indices    Face indices     Normal Angle     Face Angle");
        put("    ============    ============     ============     ==========");
        matches.clear();
        const auto n = static_cast<std::size_t>(list.count);
        // n is unsigned, so the bound is written i + 1 < n. With n - 1 an empty list would wrap
        // round to a huge number.
        for (std::size_t i = 0; i + 1 < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                const float phi = Angle_From_Norms(list.cartesian[i], list.modulus[i],
                                                   list.cartesian[j], list.modulus[j]);
                // The special angles are compared with the face angle, not with the angle of the
                // normals. In a cubic crystal (1 0 0) and (1 1 0) have normals 45 degrees apart
                // and faces at 135.
                const float face = 180.0f - phi;
                put("    " + ints(list.indices[i], 4) + "    " + ints(list.indices[j], 4) +
                    "      " + real("(f10.4)", phi) + "      " + real("(f10.4)", face));
                // The loop does not stop at the first match, so a pair close to several special
                // angles is stored once for each of them.
                for (std::size_t k = 0; k < special.size(); ++k)
                    if (std::abs(face - special[k]) < tol)
                        matches.push_back(
                            {face, static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)});
            }
        if (n_angles > 0) {
            put("");
            put("    Special angles to compare with calculations");
            put("    ============    ============     ==============     ================");
            put("    Face indices    Face indices     Observed Angle     Calculated Angle");
            put("    ============    ============     ==============     ================");
            for (const Zone_Match &mt : matches)
                put("    " + ints(list.indices[static_cast<std::size_t>(mt.i)], 4) + "    " +
                    ints(list.indices[static_cast<std::size_t>(mt.j)], 4) + "       " +
                    real("(f10.4)", special[static_cast<std::size_t>(mt.k)]) + "       " +
                    real("(f10.4)", mt.angle));
        }
        put("");
        wait_continue();
    }
}

// ---------------------------------------------------------------- edges of a face

namespace {

// A pair of directions whose angle fits one of the edge angles. i and j are positions in the
// vector list with i below j, and they lose their meaning when the list is filled for another
// plane.
struct Edge_Pair {
    int i;
    int j;
    float angle;
    int k; // edge angle matched, 1 to 4 (or 1 to nedges)
};

// The questions shared by both edge options after the angles: n_max and the tolerance;
// false to leave (blank answer), retry set after an error line.
bool ask_edge_limits(float &n_max, float &tol, bool &retry) {
    // The flag works as in ask_directions: true with retry set means the answer was refused, and
    // the caller has to start over before it uses n_max or tol.
    retry = false;
    const std::optional<std::string> text =
        ask_line(" => Enter the maximun distance in angstrom for n_uvw (<cr> for exit): ");
    if (!text)
        return false;
    // A length of zero or below lists no direction.
    if (rt::read_list(*text, {n_max}) != 0 || !(n_max > 0.0f)) {
        error_wait(" -> Error in n_max ... retry!");
        retry = true;
        return true;
    }
    tol = read_tolerance();
    return true;
}

// Reads the edge angles; false after the error line.
bool ask_edge_angles(std::vector<float> &alpha, int n_asked, int n_edges) {
    for (int k = 1; k <= n_asked; ++k) {
        // The last angle closes the outline: with n_edges = 4, k = 4 lies between edge 4 and edge
        // 1. A caller that asks for fewer angles than edges does not reach it. alpha must already
        // have room for n_asked values.
        const int next = k == n_edges ? 1 : k + 1;
        prompt(" => Enter the angle between edge: " + int_field(k, 2) + " and edge " +
               int_field(next, 2) + ": ");
        if (!read_console(alpha[static_cast<std::size_t>(k - 1)])) {
            error_wait(" -> Error in the angles ... retry!");
            return false;
        }
    }
    return true;
}

std::string edge(const Plane_Vector_List_Type &list, int a, int b) {
    return ints(list.indices[static_cast<std::size_t>(a)], 3) + " --- " +
           ints(list.indices[static_cast<std::size_t>(b)], 3);
}

} // namespace

// Looks for four lattice directions in a plane that can be the edges of a four-sided face. Pairs
// of directions whose angle is close to an edge angle are collected first. Then a pair for angle 1
// is joined to a pair for angle 3, and angles 2 and 4 are tested across the two pairs. The closed
// set with the smallest R-factor is reported at the end.
void Index_Trapezoid_Edges() {
    Plane_Vector_List_Type list;
    std::vector<Edge_Pair> candidates;
    for (;;) {
        heading({" ", "        TABULON ", " ", "          Indexing edges of trapezoids",
                 " ===============================================", " ", " "});
        if (refuse_without_cell())
            return;
        const std::optional<std::string> text =
            ask_line(" => Enter the (hkl) indices of plane (<cr> for exit): ");
        if (!text)
            return;
        Vec3i hkl{};
        if (!read_three(*text, hkl)) {
            error_wait(Index_Error);
            continue;
        }
        std::vector<float> alpha(4, 0.0f);
        if (!ask_edge_angles(alpha, 3, 4))
            continue;
        // The inner angles of a four-sided figure add up to 360, so the fourth is not asked for:
        // 70, 110 and 80 leave 100.
        alpha[3] = 360.0f - alpha[0] - alpha[1] - alpha[2];
        float n_max = 0, tol = 1;
        bool retry = false;
        if (!ask_edge_limits(n_max, tol, retry))
            return;
        if (retry)
            continue;
        cm::Zone_Basis_Type zone;
        bool ok = false;
        cm::get_basis_from_uvw(n_max, hkl, Current_Cell, zone, ok, 1);
        if (!ok) {
            error_wait(" => Problem in getting the basis in the direct plane perpendicular to [" +
                       ints(hkl, 3) + "]*");
            continue;
        }
        put("");
        put("    Basis vector-a1: [" + ints(zone.basis_1, 4) + " ]");
        put("    Basis vector-a2: [" + ints(zone.basis_2, 4) + " ]");
        // The presence of the last argument selects the direct metric, whatever its text, so n_max
        // is a length in angstrom here and the list holds direct vectors.
        Get_Plane_Lattice_Vectors(zone.basis_1, zone.basis_2, n_max, Current_Cell, list, "R");
        const auto angle = [&list](int a, int b) {
            const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
            return Angle_From_Norms(list.cartesian[ua], list.modulus[ua], list.cartesian[ub],
                                    list.modulus[ub]);
        };
        // The difference must be strictly below the tolerance: with tol = 1, angles of 90 and 91
        // do not match.
        const auto matches = [tol](float x, float a) { return std::abs(x - a) < tol; };
        candidates.clear();
        for (int i = 0; i + 1 < list.count; ++i)
            for (int j = i + 1; j < list.count; ++j) {
                const float phi = angle(i, j);
                for (int k = 1; k <= 4; ++k)
                    if (matches(phi, alpha[static_cast<std::size_t>(k - 1)])) {
                        candidates.push_back({i, j, phi, k});
                        break;
                    }
            }
        if (candidates.empty()) {
            error_wait(" => NO solution! ... increase tolerance?");
            continue;
        }
        // Starts far above an ordinary R-factor, so that the first closed set becomes the best one
        // so far.
        float r_best = 999999.0f;
        int solutions = 0, best_number = 0, equivalents = 0;
        std::array<std::array<int, 2>, 4> best_pairs{};
        std::array<float, 4> best_calc{};
        for (const Edge_Pair &p : candidates) {
            if (p.k != 1)
                continue;
            for (const Edge_Pair &q : candidates) {
                if (q.k != 3)
                    continue;
                // Angle 1 lies between edges 1 and 2, and angle 3 between edges 3 and 4. The pairs
                // do not say which of a and b is edge 2, nor which of c and d is edge 3, and the
                // branches below settle this with angles 2 and 4.
                const int a = p.i, b = p.j, c = q.i, d = q.j;
                const float calc1 = angle(a, b);
                const float x = angle(a, c);
                const float y = angle(b, c);
                float calc2 = 0, calc4 = 0;
                std::array<int, 2> pair2{}, pair4{};
                bool closed = false;
                // If the angle of a and c fits angle 2, then a is edge 2 and c is edge 3. This
                // leaves b as edge 1 and d as edge 4, and their angle has to fit angle 4 for the
                // figure to close. The other branches work the same way with the roles exchanged;
                // pair2 and pair4 record which directions enclose angles 2 and 4.
                if (matches(x, alpha[1])) {
                    calc2 = x;
                    calc4 = angle(b, d);
                    closed = matches(calc4, alpha[3]);
                    pair2 = {a, c};
                    pair4 = {b, d};
                } else if (matches(x, alpha[3])) {
                    calc2 = angle(b, d);
                    calc4 = x;
                    closed = matches(calc2, alpha[1]);
                    pair2 = {b, d};
                    pair4 = {a, c};
                } else if (matches(y, alpha[1])) {
                    calc2 = y;
                    calc4 = angle(a, d);
                    closed = matches(calc4, alpha[3]);
                    pair2 = {b, c};
                    pair4 = {a, d};
                } else if (matches(y, alpha[3])) {
                    calc2 = angle(a, d);
                    calc4 = y;
                    closed = matches(calc2, alpha[1]);
                    pair2 = {a, d};
                    pair4 = {b, c};
                }
                if (!closed)
                    continue;
                const float calc3 = angle(c, d);
                ++solutions;
                const std::array<float, 4> calc{calc1, calc2, calc3, calc4};
                float r = 0;
                // The R-factor is the sum of the four angle errors as a percentage of 360 degrees:
                // four errors of 0.9 add up to 3.6 and give 1.
                for (std::size_t m = 0; m < 4; ++m)
                    r += std::abs(calc[m] - alpha[m]);
                r = r * 100.0f / 360.0f;
                // A set has to be better by more than 0.001 to replace the best one. One that
                // differs by less is only counted as equivalent, so rounding does not change the
                // winner. A real improvement sets that count back to zero.
                if (r < r_best - 0.001f) {
                    r_best = r;
                    // solutions numbers the closed sets in the order they are found. A set is
                    // printed only when it becomes the best, so this number is also that of the
                    // last Sol# line on the screen.
                    best_number = solutions;
                    equivalents = 0;
                    best_pairs = {std::array<int, 2>{a, b}, pair2, std::array<int, 2>{c, d}, pair4};
                    best_calc = calc;
                    put("");
                    put("   Sol# " + int_field(solutions, 5) + "    " + edge(list, a, b) +
                        real("(f10.3)", calc1) + "   R-factor(%)=" + real("(f7.3)", r));
                    for (std::size_t m = 1; m < 4; ++m)
                        put("        " + std::string(9, ' ') +
                            edge(list, best_pairs[m][0], best_pairs[m][1]) +
                            real("(f10.3)", calc[m]));
                } else if (std::abs(r - r_best) < 0.001f) {
                    ++equivalents;
                }
            }
        }
        if (solutions == 0) {
            error_wait(" => NO solution! ... increase tolerance?");
            continue;
        }
        put("");
        put(" -> The best solution is that of number: " + int_field(best_number, 3) +
            " of R-Factor(%)=" + real("(f7.3)", r_best));
        put("    and " + int_field(equivalents, 2) + " additional equivalent solutions");
        put("");
        put("           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal");
        put("");
        for (std::size_t m = 0; m < 4; ++m)
            put("   " + std::string(6, ' ') + edge(list, best_pairs[m][0], best_pairs[m][1]) +
                real("(f12.3)", alpha[m]) + real("(f12.3)", best_calc[m]) +
                real("(f12.3)", alpha[m] - best_calc[m]));
        put("");
        wait_continue();
    }
}

// Looks for closed rings of n_edges lattice directions in a plane. It first lists the pairs of
// directions whose angle fits one of the edge angles. From each pair in turn it then builds a
// chain by adding pairs that share the open direction, with the angles taken in order round the
// face, and keeps the chains that come back to their first direction.
void Index_Polygon_Edges() {
    Plane_Vector_List_Type list;
    std::vector<Edge_Pair> candidates;
    std::vector<std::vector<int>> solutions;
    for (;;) {
        heading({" ", "        TABULON ", " ", "      Zone axis: list of zone planes and angles",
                 " =====================================================", " ", " "});
        if (refuse_without_cell())
            return;
        const std::optional<std::string> text =
            ask_line(" => Enter the indices of plane (<cr> for exit): ");
        if (!text)
            return;
        Vec3i hkl{};
        if (!read_three(*text, hkl)) {
            error_wait(Index_Error);
            continue;
        }
        prompt(" => Enter the number of edges (<cr> for exit): ");
        int n_edges = 0;
        // Fewer than three edges enclose no face. A failed read and the end of input are answered
        // by the same line.
        if (!read_console(n_edges) || n_edges < 3) {
            error_wait(" -> Error in nedges ... retry!");
            continue;
        }
        std::vector<float> alpha(static_cast<std::size_t>(n_edges), 0.0f);
        if (!ask_edge_angles(alpha, n_edges, n_edges))
            continue;
        float n_max = 0, tol = 1;
        bool retry = false;
        if (!ask_edge_limits(n_max, tol, retry))
            return;
        if (retry)
            continue;
        cm::Zone_Basis_Type zone;
        bool ok = false;
        cm::get_basis_from_uvw(n_max, hkl, Current_Cell, zone, ok, 1);
        put("  a1: " + ints(zone.basis_1, 4));
        put("  a2: " + ints(zone.basis_2, 4));
        if (!ok) {
            error_wait(" => Problem in getting the basis in the direct plane perpendicular to [" +
                       ints(hkl, 3) + "]*");
            continue;
        }
        Get_Plane_Lattice_Vectors(zone.basis_1, zone.basis_2, n_max, Current_Cell, list, "R");
        put("    Edge indices    Edge indices     Normal Angle    Compl. Angle");
        put("    ============    ============     ============     ===========");
        // Reversing one of two directions turns their angle phi into 180 - phi, so either value
        // may fit: an edge angle of 120 is met by directions at 120 and by directions at 60.
        const auto fits = [tol](float phi, float a) {
            return std::abs(phi - a) < tol || std::abs(180.0f - phi - a) < tol;
        };
        candidates.clear();
        for (int i = 0; i + 1 < list.count; ++i)
            for (int j = i + 1; j < list.count; ++j) {
                const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
                const float phi = detail::vector_angle(list.cartesian[ui], list.cartesian[uj]);
                for (int k = 1; k <= n_edges; ++k)
                    if (fits(phi, alpha[static_cast<std::size_t>(k - 1)])) {
                        candidates.push_back({i, j, phi, k});
                        put("    " + ints(list.indices[ui], 4) + "    " +
                            ints(list.indices[uj], 4) + "      " + real("(f10.4)", phi) + "      " +
                            real("(f10.4)", 180.0f - phi) + "  #" +
                            int_field(static_cast<int>(candidates.size()), 5));
                        // A pair is stored once, under the first angle it fits. The chain search
                        // tests the angle again at each position, so the pair can still serve for
                        // another edge; the stored k only tells where a chain that begins with
                        // this pair starts in the cycle.
                        break;
                    }
            }
        // A chain keeps its start direction and its open end; it is a solution when it has
        // one candidate per edge and its open end has come back to the start direction.
        solutions.clear();
        const auto nc = candidates.size();
        for (std::size_t s = 0; s < nc; ++s) {
            std::vector<int> chain{static_cast<int>(s)};
            std::vector<bool> used(nc, false);
            used[s] = true;
            // The chain grows in one direction only: i of the first pair stays as the fixed end,
            // and j is where the next pair has to join.
            const int start = candidates[s].i;
            int open = candidates[s].j;
            int edge_k = candidates[s].k;
            // After each join the scan starts again from the first candidate.
            std::size_t t = 0;
            while (t < nc && static_cast<int>(chain.size()) < n_edges) {
                const Edge_Pair &c = candidates[t];
                // The angles are taken in a cycle from 1 to n_edges: with four edges 2 is followed
                // by 3, and 4 by 4 % 4 + 1 = 1.
                const int next_k = edge_k % n_edges + 1;
                if (used[t] || !fits(c.angle, alpha[static_cast<std::size_t>(next_k - 1)]) ||
                    (c.i != open && c.j != open)) {
                    ++t;
                    continue;
                }
                // The joined pair has one direction in common with the chain, and its other
                // direction becomes the new open end. The order matters, as open must still hold
                // the old value when it is compared.
                open = c.i == open ? c.j : c.i;
                edge_k = next_k;
                used[t] = true;
                chain.push_back(static_cast<int>(t));
                // The scan still comes to an end: each restart follows a join, used candidates are
                // skipped, and the chain stops growing at n_edges.
                t = 0;
            }
            if (static_cast<int>(chain.size()) == n_edges && open == start)
                solutions.push_back(chain);
        }
        put("");
        put("    List of solutions:");
        for (std::size_t s = 0; s < solutions.size(); ++s) {
            std::string line = "    Solutions #" + int_field(static_cast<int>(s + 1), 5) + ":";
            int in_line = 0;
            for (int c : solutions[s]) {
                // After 40 numbers of 5 columns each, the rest of a long solution goes on in a new
                // line.
                if (in_line == 40) {
                    put(line);
                    line.clear();
                    in_line = 0;
                }
                // The candidate table above counts from 1, and c is a position from 0, so the
                // added 1 makes the two numbers agree.
                line += int_field(c + 1, 5);
                ++in_line;
            }
            put(line);
            for (int c : solutions[s]) {
                const Edge_Pair &e = candidates[static_cast<std::size_t>(c)];
                put(std::string(16, ' ') + edge(list, e.i, e.j) + real("(f10.3)", e.angle));
            }
        }
        put("");
        put("    Edge indices      n_uvw(Angstroms)");
        for (std::size_t m = 0; m < list.indices.size(); ++m)
            put("    " + ints(list.indices[m], 4) + "    " + real("(f10.3)", list.modulus[m]));
        put("");
        wait_continue();
    }
}

// ---------------------------------------------------------------- the menu

void Geometry_Menu() {
    // The cell of a structure already read becomes the current one, but only while no cell has
    // been given, so a cell typed earlier is not overwritten on coming back to this menu.
    if (Current_Structure.Structure_Read && !Current_Cell_Given) {
        Current_Cell = Current_Structure.cell;
        Current_Cell_Given = true;
    }
    for (;;) {
        heading({" ",
                 "     TABULON ",
                 " ",
                 "       Geometrical Calculations Menu ",
                 "   ======================================",
                 " ",
                 " ",
                 "  [0] Back...",
                 "  ",
                 "  [1] Enter unit cell parameters (or show current cell)",
                 "  [2] Zone axis common to two planes",
                 "  [3] Angle between two directions in direct space",
                 "  [4] Angle between two directions in reciprocal space",
                 "  [5] Angle between two directions one reciprocal space and the other in direct "
                 "space",
                 "  [6] Direction in direct space => unitary direction in reciprocal space",
                 "  [7] Direction in reciprocal space => unitary direction in direct space",
                 "  [8] Basis change matrix => get new unit cell parameters",
                 "  [9] Zone axis: list of zone planes and angles,... special angles",
                 " [10] Indexing edges of a trapezoidal plane",
                 " [11] List of planes intersecting a given one at a particular Zone Axis",
                 " [12] Get a new Cartesian system <u,v,w> entering Euler angles Chi, Phi, Theta",
                 " "});
        const std::optional<int> choice = read_menu_choice(12);
        if (!choice)
            continue;
        using Option = void (*)();
        // Option n calls entry n - 1, so the order here must follow the numbers in the menu text.
        // The size of the array, the 12 given to read_menu_choice and the last menu line have to
        // change together.
        static constexpr std::array<Option, 12> Options{Unit_Cell_Menu,
                                                        Zone_Axis_Two_Planes,
                                                        Angle_Direct_Directions,
                                                        Angle_Reciprocal_Directions,
                                                        Angle_Reciprocal_Direct_Directions,
                                                        Direct_To_Reciprocal_Unit_Vector,
                                                        Reciprocal_To_Direct_Unit_Vector,
                                                        Basis_Change_Cell,
                                                        List_Zone_Planes,
                                                        Index_Trapezoid_Edges,
                                                        List_Planes_At_Zone_Axis,
                                                        Euler_Angles_Frame};
        // 0 must be dealt with before the lookup, which subtracts 1 from the choice to get the
        // position.
        if (*choice == 0)
            return;
        Options[static_cast<std::size_t>(*choice - 1)]();
    }
}

} // namespace lkrn_tabulon
