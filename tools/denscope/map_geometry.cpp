// Sampling of the map for the views: section values, the Cartesian frame, oblique sections,
// the general plane, rotations, depth colours, the .enl molecule and the .asc export.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/map_view.h"

namespace lkrn_denscope {

namespace rt = lkrn_runtime;
namespace tx = lkrn_text;

// One instance, made on the first call, through which the functions below share their results:
// Resample_Oblique_Section and Compute_Plane_Slab add to its section, and Section_Value_At reads
// that section on the grid given by section_grid.
Map_View_State &map_view() {
    static Map_View_State v;
    return v;
}

namespace {

// Serves both as the tolerance for meeting a grid point and as the size under which a coordinate
// or step counts as zero.
constexpr float Zero = 1.0e-4f;
constexpr float Deg = 3.14159265358979f / 180.0f;

Vec3 zeroed(Vec3 v) {
    for (std::size_t k = 0; k < 3; ++k)
        if (std::fabs(v[k]) <= Zero)
            v[k] = 0.0f;
    return v;
}

// Takes one-based indices, with the first running fastest. With ni = 4 and nj = 3, point (2, 3, 2)
// is at 1 + 4 * (2 + 3 * 1) = 21. The factors are widened before multiplying so that a large map
// does not overflow int.
std::size_t at(int i, int j, int k, int ni, int nj) {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(ni) *
               (static_cast<std::size_t>(j - 1) +
                static_cast<std::size_t>(nj) * static_cast<std::size_t>(k - 1));
}

// The interval of a sorted regular grid that holds x: i (0-based) and the fraction.
bool interval_of(float x, float g0, float step, int n, int &i, float &t) {
    // One point makes no interval, and a zero step would divide by zero below. On false, i and t
    // are left unset.
    if (n < 2 || step == 0.0f)
        return false;
    for (int k = 0; k + 1 < n; ++k) {
        const float a = g0 + static_cast<float>(k) * step, b = a + step;
        // min and max let the step be negative. With g0 = 0, step 0.1 and n = 5, x = 0.25 gives i
        // = 2 and t = 0.5. An x up to 0.0001 before g0 still falls in the first interval, with t
        // slightly negative.
        if (std::fabs(x - a) <= Zero || (std::min(a, b) <= x && x <= std::max(a, b))) {
            i = k;
            t = (x - a) / step;
            return true;
        }
    }
    return false;
}

float rho_at(const Density_Map_Type &m, int i, int j, int k) {
    return m.rho[at(i, j, k, m.ngrid[0], m.ngrid[1])];
}

} // namespace

// Gives the origin and steps of whichever grid the section is on; the general plane takes
// precedence over the view axis. Outside that plane view_axis must be 1, 2 or 3, as it indexes
// oblique.
void section_grid(float &x0, float &y0, float &dx, float &dy) {
    const Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    if (v.general_plane) {
        x0 = v.plane_limits[0];
        y0 = v.plane_limits[2];
        // The plane's range is divided into 49 steps here and in Compute_Plane_Slab; the two must
        // agree, or values are read at the wrong places.
        dx = std::fabs(v.plane_limits[1] - v.plane_limits[0]) / 49.0f;
        dy = std::fabs(v.plane_limits[3] - v.plane_limits[2]) / 49.0f;
    } else if (m.oblique[static_cast<std::size_t>(v.view_axis - 1)] == 1) {
        x0 = v.cart_min[0];
        y0 = v.cart_min[1];
        dx = v.cart_step[0];
        dy = v.cart_step[1];
    } else {
        x0 = v.sect_min[0];
        y0 = v.sect_min[1];
        dx = v.sect_step[0];
        dy = v.sect_step[1];
    }
}

// Brings a fraction into the range from 0 up to but not including 1: -0.25 becomes 9.75 and then
// 0.75, and 1.25 becomes 0.25. Adding 10 also absorbs tiny negatives: -1e-7 rounds to 10 and gives
// 0.
float Wrap_Fraction(float x) {
    const float y = x + 10.0f;
    float f = y - std::floor(y);
    if (f >= 1.0f)
        f = 0.0f;
    return f;
}

Vec3 Fract_To_Cart(const Vec3 &f) {
    return zeroed(density_map().cell.Cr_Orth_cel * f);
}

// Zeroing matters before Wrap_Fraction: a fraction of -0.00005 becomes 0 and stays at the start of
// the cell instead of wrapping to 0.99995.
Vec3 Cart_To_Fract(const Vec3 &c) {
    return zeroed(density_map().cell.Orth_Cr_cel * c);
}

// Uses the same interval test as Section_Value_At, so a caller can tell a true value of 0 from the
// 0 returned outside the section. i and t are scratch here.
bool Section_Holds(float x, float y) {
    const Map_View_State &v = map_view();
    float x0, y0, dx, dy, t;
    int i;
    section_grid(x0, y0, dx, dy);
    return interval_of(x, x0, dx, v.section_n1, i, t) && interval_of(y, y0, dy, v.section_n2, i, t);
}

float Section_Value_At(float x, float y) {
    const Map_View_State &v = map_view();
    float x0, y0, dx, dy, t, u;
    int i, j;
    section_grid(x0, y0, dx, dy);
    if (!interval_of(x, x0, dx, v.section_n1, i, t) || !interval_of(y, y0, dy, v.section_n2, j, u))
        return 0.0f;
    const auto s = [&](int a, int b) {
        return v.section[static_cast<std::size_t>(a) +
                         static_cast<std::size_t>(v.section_n1) * static_cast<std::size_t>(b)];
    };
    // Bilinear weighting of the four corners. With 1 and 3 on the lower edge, 5 and 7 on the
    // upper, t = 0.5 and u = 0.25, the result is 3. The corners at i + 1 and j + 1 exist because
    // interval_of stops at the last interval.
    return (1 - t) * (1 - u) * s(i, j) + t * (1 - u) * s(i + 1, j) + (1 - t) * u * s(i, j + 1) +
           t * u * s(i + 1, j + 1);
}

// Adds one layer to v.section and neither sizes nor clears it, so the section must be ready before
// the first layer is added.
void Resample_Oblique_Section(int layer) {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    const int axis = v.view_axis;
    // Plot axes and depth axis as indices of x, y, z.
    const int h = axis == 1 ? 0 : axis == 2 ? 1 : 2;
    // The axes follow cyclically: view axis 1 plots x and y with z as depth, 2 plots y and z with
    // x as depth, 3 plots z and x with y as depth.
    const int w = (h + 1) % 3, d = (h + 2) % 3;
    const int m1 = m.ngrid[static_cast<std::size_t>(h)], m2 = m.ngrid[static_cast<std::size_t>(w)];
    const int nd = m.ngrid[static_cast<std::size_t>(d)];
    if (m1 < 1 || m2 < 1 || nd < 1)
        return;
    Vec3 origin{};
    origin[static_cast<std::size_t>(h)] = v.sect_min[0];
    origin[static_cast<std::size_t>(w)] = v.sect_min[1];
    origin[static_cast<std::size_t>(d)] =
        v.sect_min[2] + static_cast<float>(layer - 1) * v.sect_step[2];
    // The layer's Cartesian depth is taken at the corner of the section and used for all its
    // points.
    const float constant = Fract_To_Cart(origin)[static_cast<std::size_t>(d)];
    // The map repeats, and rho holds nd layers, so layer nd + 1 is read as layer 1.
    const int k = layer > nd ? 1 : layer;
    // The Cartesian grid has about twice the points of the map in both directions. v.section needs
    // room for n1 * n2 values, with i running fastest.
    const int n1 = 2 * m1 + 1, n2 = 2 * m2 + 1;
    // Puts plot and depth indices back in x, y, z order before the lookup.
    const auto rho = [&](int p, int q) {
        std::array<int, 3> g{};
        g[static_cast<std::size_t>(h)] = p;
        g[static_cast<std::size_t>(w)] = q;
        g[static_cast<std::size_t>(d)] = k;
        return rho_at(m, g[0], g[1], g[2]);
    };
    for (int j = 1; j <= n2; ++j)
        for (int i = 1; i <= n1; ++i) {
            Vec3 c{};
            c[static_cast<std::size_t>(h)] =
                v.cart_min[0] + static_cast<float>(i - 1) * v.cart_step[0];
            c[static_cast<std::size_t>(w)] =
                v.cart_min[1] + static_cast<float>(j - 1) * v.cart_step[1];
            c[static_cast<std::size_t>(d)] = constant;
            const Vec3 f = Cart_To_Fract(c);
            int p, q;
            float t, u;
            Locate_Grid_Cell(Wrap_Fraction(f[static_cast<std::size_t>(h)]), m1, p, t);
            Locate_Grid_Cell(Wrap_Fraction(f[static_cast<std::size_t>(w)]), m2, q, u);
            // Beyond the last grid point comes the first again: with m1 = 40, p = 40 has neighbour
            // 1.
            const int p1 = p + 1 > m1 ? 1 : p + 1, q1 = q + 1 > m2 ? 1 : q + 1;
            const float value = (1 - t) * (1 - u) * rho(p, q) + t * (1 - u) * rho(p1, q) +
                                (1 - t) * u * rho(p, q1) + t * u * rho(p1, q1);
            // Mode 0 adds all values, mode 1 those from zero up and mode 2 the negative ones; the
            // sign is judged on the interpolated value, layer by layer.
            if (v.sum_mode[0] || (v.sum_mode[1] && value >= 0.0f) ||
                (v.sum_mode[2] && value < 0.0f))
                v.section[static_cast<std::size_t>(i - 1) +
                          static_cast<std::size_t>(n1) * static_cast<std::size_t>(j - 1)] += value;
        }
}

// Samples the density on the general plane and adds it to v.section. As with the oblique section,
// sizing and clearing are left to the caller.
void Compute_Plane_Slab() {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    const int na = m.ngrid[0], nb = m.ngrid[1], nc = m.ngrid[2];
    if (na < 1 || nb < 1 || nc < 1)
        return;
    float du = std::fabs(v.plane_limits[1] - v.plane_limits[0]) / 49.0f;
    float dv = std::fabs(v.plane_limits[3] - v.plane_limits[2]) / 49.0f;
    // Coinciding limits would put all points of a row or column on one spot, so a step of 1 is
    // used instead.
    if (du <= Zero)
        du = 1.0f;
    if (dv <= Zero)
        dv = 1.0f;
    std::vector<float> depths;
    if (!v.add_layers) {
        depths.push_back(v.plane_depth);
    } else {
        // The signs of add_raw do not matter. Depth 2 with {-1, 1} runs from 1 to 3 in steps of
        // 0.2, which makes 11 layers.
        const float lo = v.plane_depth - std::fabs(v.add_raw[0]);
        const float hi = v.plane_depth + std::fabs(v.add_raw[1]);
        float step = (hi - lo) / 10.0f;
        if (step <= Zero)
            step = 1.0f;
        for (int l = 0; l < 11; ++l) {
            const float w = lo + static_cast<float>(l) * step;
            // The tolerance keeps the last layer when rounding lifts it just above hi. With a slab
            // of no thickness the step is 1, so the second depth ends the loop and one layer
            // remains.
            if (w > hi + Zero)
                break;
            depths.push_back(w);
        }
    }
    for (float w : depths)
        for (int j = 0; j < Plane_Points; ++j)
            for (int i = 0; i < Plane_Points; ++i) {
                // Plane coordinates are turned back into the Cartesian frame first, since the
                // conversion to fractions expects that frame.
                const Vec3 c =
                    Rotate_From_View({v.plane_limits[0] + static_cast<float>(i) * du,
                                      v.plane_limits[2] + static_cast<float>(j) * dv, w});
                const Vec3 f = Cart_To_Fract(c);
                int p, q, r;
                float t, u, s;
                Locate_Grid_Cell(Wrap_Fraction(f[0]), na, p, t);
                Locate_Grid_Cell(Wrap_Fraction(f[1]), nb, q, u);
                Locate_Grid_Cell(Wrap_Fraction(f[2]), nc, r, s);
                const int p1 = p + 1 > na ? 1 : p + 1, q1 = q + 1 > nb ? 1 : q + 1,
                          r1 = r + 1 > nc ? 1 : r + 1;
                // Trilinear interpolation in two halves: c0 on grid layer r and c1 on the next
                // one, r1, then blended by s.
                const float c0 =
                    (1 - u) * ((1 - t) * rho_at(m, p, q, r) + t * rho_at(m, p1, q, r)) +
                    u * ((1 - t) * rho_at(m, p, q1, r) + t * rho_at(m, p1, q1, r));
                const float c1 =
                    (1 - u) * ((1 - t) * rho_at(m, p, q, r1) + t * rho_at(m, p1, q, r1)) +
                    u * ((1 - t) * rho_at(m, p, q1, r1) + t * rho_at(m, p1, q1, r1));
                // Layers are summed, not averaged, so a thicker slab gives larger values.
                v.section[static_cast<std::size_t>(i) +
                          static_cast<std::size_t>(Plane_Points) * static_cast<std::size_t>(j)] +=
                    (1 - s) * c0 + s * c1;
            }
}

// Turns about z by view_angles[1], then about y by view_angles[0], both in degrees. With angles
// {90, 0}, (1, 0, 0) goes to (0, 0, 1).
Vec3 Rotate_To_View(const Vec3 &p) {
    const Map_View_State &v = map_view();
    const float c1 = std::cos(v.view_angles[0] * Deg), s1 = std::sin(v.view_angles[0] * Deg);
    const float c2 = std::cos(v.view_angles[1] * Deg), s2 = std::sin(v.view_angles[1] * Deg);
    const float x1 = c2 * p[0] + s2 * p[1], y1 = -s2 * p[0] + c2 * p[1];
    return {c1 * x1 - s1 * p[2], y1, c1 * p[2] + s1 * x1};
}

// Undoes Rotate_To_View by taking the two turns back in reverse order: with angles {90, 0}, (0, 0,
// 1) returns to (1, 0, 0). A sign changed in one must change in the other.
Vec3 Rotate_From_View(const Vec3 &p) {
    const Map_View_State &v = map_view();
    const float c1 = std::cos(v.view_angles[0] * Deg), s1 = std::sin(v.view_angles[0] * Deg);
    const float c2 = std::cos(v.view_angles[1] * Deg), s2 = std::sin(v.view_angles[1] * Deg);
    const float x1 = c1 * p[0] + s1 * p[2], z1 = c1 * p[2] - s1 * p[0];
    return {c2 * x1 - s2 * p[1], c2 * p[1] + s2 * x1, z1};
}

namespace {

// last may be null; otherwise it receives the matrix that was applied.
Vec3 rotate(const Mat3 &r, const Vec3 &p, Mat3 *last) {
    if (last)
        *last = r;
    return r * p;
}

} // namespace

// A positive angle turns z towards y: 90 degrees takes (0, 0, 1) to (0, 1, 0).
Vec3 Rotate_About_X(const Vec3 &p, float degrees, Mat3 *last) {
    const float c = std::cos(degrees * Deg), s = std::sin(degrees * Deg);
    return rotate(Mat3::from_rows({1, 0, 0}, {0, c, s}, {0, -s, c}), p, last);
}

// Has the same sense as the second turn of Rotate_To_View: 90 degrees takes (1, 0, 0) to (0, 0,
// 1).
Vec3 Rotate_About_Y(const Vec3 &p, float degrees, Mat3 *last) {
    const float c = std::cos(degrees * Deg), s = std::sin(degrees * Deg);
    return rotate(Mat3::from_rows({c, 0, -s}, {0, 1, 0}, {s, 0, c}), p, last);
}

// Has the same sense as the first turn of Rotate_To_View: 90 degrees takes (1, 0, 0) to (0, -1,
// 0).
Vec3 Rotate_About_Z(const Vec3 &p, float degrees, Mat3 *last) {
    const float c = std::cos(degrees * Deg), s = std::sin(degrees * Deg);
    return rotate(Mat3::from_rows({c, s, 0}, {-s, c, 0}, {0, 0, 1}), p, last);
}

int Depth_Colour_Index(float depth, float dmin, float dmax) {
    // A surface of one depth has no range to spread over: the middle colour.
    if (std::fabs(dmax - dmin) <= 1.0e-12f)
        return 89;
    // Runs linearly from 95 at dmin down to 83 at dmax: with limits 0 and 10, depth 2.5 gives
    // (207.5 + 712.5) / 10 = 92.
    const float index = ((depth - dmin) * 83.0f - (depth - dmax) * 95.0f) / (dmax - dmin);
    return static_cast<int>(std::min(index, 95.0f));
}

// Rebuilds the Cartesian positions from the fractions, which drops turns made by Rotate_Molecule,
// then centres them on the mean of the entries that name an atom.
void Molecule_Cartesian() {
    Map_View_State &v = map_view();
    Vec3 mean{};
    int used = 0;
    for (Molecule_Entry &e : v.molecule) {
        e.cart = Fract_To_Cart(e.fract);
        if (e.atom > 0) {
            mean += e.cart;
            ++used;
        }
    }
    if (used > 0)
        mean *= 1.0f / static_cast<float>(used);
    // The isosurface is centred where the molecule is.
    v.iso_centre = mean;
    std::array<float, 2> lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // The limits are taken after centring, so they are relative to the mean. Entries without an
    // atom are shifted too but do not widen them.
    for (Molecule_Entry &e : v.molecule) {
        e.cart -= mean;
        if (e.atom < 1)
            continue;
        for (std::size_t k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], e.cart[k]);
            hi[k] = std::max(hi[k], e.cart[k]);
        }
    }
    if (used == 0)
        return;
    for (std::size_t k = 0; k < 2; ++k) {
        const float range = hi[k] - lo[k];
        // Leaves a margin of a fifth of the range on both sides: -1 to 4 becomes -2 to 5.
        // section_grid and Resample_Oblique_Section read the same cart_min, so this replaces their
        // origin.
        v.cart_min[k] = lo[k] - 0.2f * range;
        v.cart_max[k] = hi[k] + 0.2f * range;
    }
}

void Read_Enl_File() {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    std::string code = tx::trimmed(state().Code);
    const std::optional<std::vector<std::string>> lines = Read_Text_Lines(code + ".enl");
    // A missing or too short file leaves the molecule already loaded as it was.
    if (!lines || lines->size() < 2)
        return;
    // One entry a non-comment line, so that the neighbour numbers name lines as written.
    std::vector<Molecule_Entry> entries;
    for (const std::string &line : *lines) {
        if (!line.empty() && line[0] == '!')
            continue;
        Molecule_Entry e;
        std::array<float, 16> num{};
        std::array<int, 16> inum{};
        int n = 0;
        lkrn_string_utilities::getnum(line, num, inum, n);
        // A line holds atom, symmetry operator, neighbour count and then the neighbours: "3 1 2 4
        // 5" is atom 3 under operator 1, joined to entries 4 and 5. Numbers not given count as 0
        // and fail the test below.
        const int atom = n >= 1 ? inum[0] : 0, op = n >= 2 ? inum[1] : 0, nn = n >= 3 ? inum[2] : 0;
        // A line that names what the map does not hold, or more neighbours than an entry
        // keeps, is passed over.
        const bool sound = n >= 3 && atom >= 1 && atom <= m.atoms.Natoms && op >= 1 &&
                           op <= static_cast<int>(m.spg.SymOp.size()) && nn >= 0 && nn <= 10 &&
                           n >= 3 + nn;
        if (sound) {
            e.atom = atom;
            e.neighbours = nn;
            for (int k = 0; k < nn; ++k)
                e.neighbour[static_cast<std::size_t>(k)] = inum[static_cast<std::size_t>(3 + k)];
            // Atom and operator numbers are one-based in the file, hence the subtraction.
            e.fract = lkrn_crystallographic_symmetry::applyso(
                m.spg.SymOp[static_cast<std::size_t>(op - 1)],
                m.atoms.Atom[static_cast<std::size_t>(atom - 1)].X);
        }
        // A rejected or blank line still adds an entry, left at its defaults; skipping it would
        // shift the entries that later neighbour numbers refer to.
        entries.push_back(e);
    }
    v.molecule = std::move(entries);
    v.molecule_loaded = true;
    Molecule_Cartesian();
}

// Turns the current positions in place, so repeated calls add up. The fractions stay unturned, and
// the fourth value of an isosurface point is left alone.
void Rotate_Molecule() {
    Map_View_State &v = map_view();
    const Mat3 r = v.iso_rotation;
    if (v.molecule_loaded)
        for (Molecule_Entry &e : v.molecule)
            e.cart = r * e.cart;
    for (int k = 0; k < v.iso_count; ++k) {
        std::array<float, 4> &p = v.iso_points[static_cast<std::size_t>(k)];
        const Vec3 q = r * Vec3{p[0], p[1], p[2]};
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
    }
}

// Writes the stored map values of the current layer, not the contents of v.section: two heading
// lines, then one line per point with j running fastest.
void Write_Section_Ascii() {
    const Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    const int axis = v.view_axis;
    const int h = axis == 1 ? 0 : axis == 2 ? 1 : 2;
    const int w = (h + 1) % 3, d = (h + 2) % 3;
    const int n1 = m.ngrid[static_cast<std::size_t>(h)], n2 = m.ngrid[static_cast<std::size_t>(w)];
    const int k = v.layer[static_cast<std::size_t>(d)];
    std::string text = tx::fit(m.title, 80) + "\n";
    text += rt::write_fmt("(a,6f12.5)", {"CELL ", m.cell.cell[0], m.cell.cell[1], m.cell.cell[2],
                                         m.cell.ang[0], m.cell.ang[1], m.cell.ang[2]}) +
            "\n";
    // Going one past the grid includes the closing edge of the cell: a 40 by 30 section gives 41 *
    // 31 = 1271 points.
    for (int i = 1; i <= n1 + 1; ++i)
        for (int j = 1; j <= n2 + 1; ++j) {
            std::array<int, 3> g{};
            g[static_cast<std::size_t>(h)] = i;
            g[static_cast<std::size_t>(w)] = j;
            g[static_cast<std::size_t>(d)] = k;
            // rho_box has one more point than the grid along all three axes, so its strides are
            // ngrid + 1, unlike those in rho_at.
            const float rho = m.rho_box[at(g[0], g[1], g[2], m.ngrid[0] + 1, m.ngrid[1] + 1)];
            text +=
                rt::write_fmt("(2f10.4,3x,f15.3)",
                              {v.sect_min[0] + static_cast<float>(i - 1) * v.sect_step[0],
                               v.sect_min[1] + static_cast<float>(j - 1) * v.sect_step[1], rho}) +
                "\n";
        }
    if (rt::replace_file_text(tx::trimmed(state().Ascii_File), text) != 0) {
        Error_Message("Opening the Ascii File");
        state().Error = true;
    }
}

} // namespace lkrn_denscope
