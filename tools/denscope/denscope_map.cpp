/*
 * Loads a binary density map into one program-wide record, builds the box of values to be drawn,
 * and writes such maps. Loading depends on order: the header gives the grid counts,
 * Allocate_Map_Arrays sizes the arrays from them, the density fills rho and builds the box, and
 * the peaks come last, as they do in the file. A failed step raises the state's Error flag and
 * closes Map_Unit but returns nothing, so callers must test the flag between steps. The writer and
 * the readers share one field order, and a change to either needs the same change in the other.
 */
#include "tools/denscope/denscope_map.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>

#include "library/geometry/density_map_layout.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_messages.h"

namespace lkrn_denscope {

namespace rt = lkrn_runtime;
namespace tx = lkrn_text;

Density_Map_Type &density_map() {
    static Density_Map_Type m;
    return m;
}

namespace {

// One tolerance for two scales: fractions of a cell edge in the grid search, and degrees in the
// test for right angles.
constexpr float Zero = 1.0e-4f;

// An empty message raises the flag without a message box. Closing the unit here means that a
// failed load cannot be resumed by calling the next piece.
void fail(std::string_view message) {
    if (!message.empty())
        Error_Message(message);
    state().Error = true;
    rt::close_unit(Map_Unit);
}

std::string block_message(std::string_view block) {
    return "Error reading the binary file...(" + std::string(block) + ")";
}

bool read_text(std::string &s, std::size_t n) {
    // The string gets its full length first, because that length is what tells the read how many
    // characters to take.
    s.assign(n, ' ');
    return rt::stream_read(Map_Unit, s) == 0;
}

template <class... T> bool read_all(T &...v) {
    // The fold reads in argument order and stops at the first failure, so later arguments keep
    // their former values.
    return (... && (rt::stream_read(Map_Unit, v) == 0));
}

// The bytes of the open map file after the next transfer's offset.
std::uintmax_t bytes_left() {
    const std::optional<std::string> name = rt::unit_file(Map_Unit);
    // A file without a size leaves nothing to read, as an empty one.
    const std::uintmax_t size = name ? rt::file_size(*name).value_or(0) : 0;
    const long pos = rt::stream_position(Map_Unit);
    // Both tests come before the subtraction, which is unsigned and would wrap to a huge room for
    // a position past the end.
    if (pos < 0 || static_cast<std::uintmax_t>(pos) > size)
        return 0;
    return size - static_cast<std::uintmax_t>(pos);
}

// The loaded map's values become the input record's, as they are one record.
void copy_to_input(const Density_Map_Type &m) {
    Fourier_Input &in = input();
    in.Title = tx::trimmed_right(m.title);
    for (int k = 0; k < 3; ++k) {
        in.Cell_Length[static_cast<std::size_t>(k)] = m.cell.cell[static_cast<std::size_t>(k)];
        in.Cell_Angle[static_cast<std::size_t>(k)] = m.cell.ang[static_cast<std::size_t>(k)];
    }
    in.Spg_Symbol = tx::trimmed(m.spg.HM_Symbol);
    in.Atoms = m.atoms;
    in.Reflection_File = tx::trimmed(m.reflection_file);
    in.Atom_File = tx::trimmed(m.atom_file);
    in.Columns = m.columns;
    in.List_Mode = m.list_mode;
    in.Distances = m.distances;
    in.F000 = m.f000;
    in.Scale = m.scale;
    in.Fourier_Kind = m.kind;
    in.Smin = m.s_limits[0];
    in.Smax = m.s_limits[1];
    in.Sigma_Cut = m.s_limits[2];
    in.Peak_Search = m.npeaks;
    in.Grid = m.ngrid;
}

} // namespace

// Example with n = 4: x = 0.3 lies between 0.25 and 0.5, so p = 2 and t = (0.3 - 0.25) * 4 = 0.2.
// An inner grid point belongs to the cell that it ends: x = 0.5 gives p = 2 and t = 1. n must be
// at least 1, as it is a divisor.
void Locate_Grid_Cell(float x, int n, int &p, float &t) {
    // The map's limits are the user's (the limits dialog): a box from -1.5, or to 2.5, lies
    // more than one cell out, where a single shift by 1 left the point outside the grid and
    // its value extrapolated.
    const auto snap = [](float &v) {
        if (std::fabs(v) <= Zero)
            v = 0.0f;
        else if (std::fabs(v - 1.0f) <= Zero)
            v = 1.0f;
    };
    // Rounding noise goes before the range test: -0.00005 becomes 0 here, where the shift would
    // have sent it to the far end of the cell.
    snap(x);
    if (x < 0.0f || x > 1.0f) {
        // Takes off whole cells in one step: -1.5 - (-2) = 0.5 and 2.5 - 2 = 0.5. The remainder
        // can again fall close to 0 or 1, hence the second snap.
        x -= std::floor(x);
        snap(x);
    }
    const float fn = static_cast<float>(n);
    // A NaN matches no interval, and this preset then still leaves p a valid index.
    p = n;
    for (int q = 1; q <= n; ++q) {
        const float lo = static_cast<float>(q - 1) / fn;
        // The interval excludes its lower end, so x = 0 is found only by the first test, at q = 1.
        if (std::fabs(x - lo) <= Zero || (lo < x && x <= static_cast<float>(q) / fn)) {
            p = q;
            break;
        }
    }
    t = (x - static_cast<float>(p - 1) / fn) * fn;
    if (std::fabs(t) <= Zero)
        t = 0.0f;
}

// Expects Map_Unit open at the start of the map. The input record is filled only after the last
// check, so a refused file leaves it untouched, while the map record keeps whatever was read
// before the failure.
void Read_Binary_Map_Header() {
    Density_Map_Type &m = density_map();
    if (!read_text(m.title, 80))
        return fail(block_message("Title"));
    if (!read_text(m.version, 5))
        return fail("Version of Fourier-Denscope NOT FOUND in the binary file");
    bool ok = false;
    lkrn_crystal_metrics::read_bin_crystal_cell(m.cell, Map_Unit, ok);
    if (!ok)
        return fail(block_message("Cell..."));
    lkrn_crystallographic_symmetry::read_bin_spacegroup(m.spg, Map_Unit, ok);
    if (!ok)
        return fail(block_message("Symmetry..."));
    lkrn_atoms::Read_Bin_Atom_List(m.atoms, Map_Unit, ok);
    if (!ok)
        return fail(block_message("Number of Atoms ..."));
    for (std::string *name : {&m.input_file, &m.binary_file, &m.reflection_file, &m.atom_file})
        if (!read_text(*name, 150))
            return fail(block_message("Files..."));
    for (int &c : m.columns)
        if (!read_all(c))
            return fail(block_message("Files..."));
    if (!read_all(m.list_mode, m.distances[0], m.distances[1], m.distances[2]))
        return fail(block_message("Files..."));
    if (!read_all(m.f000, m.scale, m.kind, m.s_limits[0], m.s_limits[1], m.s_limits[2], m.npeaks))
        return fail(block_message("Variables..."));
    // The minimum and maximum read here hold only until Build_Map_Box recomputes them from the
    // box.
    if (!read_all(m.ngrid[0], m.ngrid[1], m.ngrid[2], m.rho_min, m.rho_max, m.xlim[0], m.xlim[1],
                  m.ylim[0], m.ylim[1], m.zlim[0], m.zlim[1], m.step[0], m.step[1], m.step[2]))
        return fail(block_message("Grid size of FFT..."));
    // Said as every other block is: a map cut here opened nothing and said nothing.
    if (!read_all(m.rho_mean, m.rho_sigma))
        return fail(block_message("Statistics..."));
    // The counts are the file's to tell, not to make us allocate for: a grid that the rest
    // of the file cannot hold is refused before any allocation (and so is an empty one, whose
    // box of one point more on each axis would still be sized by the other counts).
    const std::uintmax_t room = bytes_left() / sizeof(float);
    std::uintmax_t points = 1;
    for (int n : m.ngrid) {
        // Dividing the room avoids a product that could overflow. With room for 1000 values and a
        // grid of 10, 10, 11, the limits are 1000, 100 and 10, so the third count is refused.
        // Testing n < 1 first keeps a negative count out of the unsigned cast and points above
        // zero.
        if (n < 1 || static_cast<std::uintmax_t>(n) > room / points)
            return fail(block_message("Grid size of FFT..."));
        points *= static_cast<std::uintmax_t>(n);
    }
    copy_to_input(m);
}

void Allocate_Map_Arrays() {
    Density_Map_Type &m = density_map();
    const std::size_t na = static_cast<std::size_t>(std::max(m.ngrid[0], 0));
    const std::size_t nb = static_cast<std::size_t>(std::max(m.ngrid[1], 0));
    const std::size_t nc = static_cast<std::size_t>(std::max(m.ngrid[2], 0));
    try {
        m.rho.resize(na * nb * nc);
        // The extra point per axis lets the box hold both of its end faces: a 10 x 10 x 10 grid
        // has 1000 values and its box 1331.
        m.rho_box.resize((na + 1) * (nb + 1) * (nc + 1));
    } catch (const std::bad_alloc &) {
        m.rho.clear();
        m.rho_box.clear();
        fail("Not enough memory for the density map");
    }
}

void Read_Binary_Map_Density() {
    Density_Map_Type &m = density_map();
    // The length of rho sets how many values are read, so the arrays must have been sized from
    // this map's header.
    if (rt::stream_read(Map_Unit, std::span<float>(m.rho)) != 0)
        return fail(block_message("Density Map..."));
    Build_Map_Box();
}

void Read_Binary_Map_Peaks() {
    Density_Map_Type &m = density_map();
    if (m.npeaks < 1)
        return;
    // A peak list holds at least its count.
    if (bytes_left() < sizeof(std::int32_t))
        return fail(block_message(" Peaks data..."));
    bool ok = false;
    lkrn_atoms::Read_Bin_Atom_List(m.atoms, Map_Unit, ok);
    if (!ok)
        return fail(block_message(" Peaks data..."));
    // The peaks have just replaced the header's atoms in the map record; the input record must
    // follow, as both describe the same list.
    input().Atoms = m.atoms;
}

void Build_Map_Box() {
    Density_Map_Type &m = density_map();
    const int na = std::max(m.ngrid[0], 0), nb = std::max(m.ngrid[1], 0),
              nc = std::max(m.ngrid[2], 0);
    // Turns 1-based indices into an offset: in a 4 x 5 layer, (2, 3, 1) gives 1 + 4 * 2 = 9. The
    // casts come before the products, so a large grid does not overflow int.
    const auto at = [](int i, int j, int k, int ni, int nj) {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(ni) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(nj) * static_cast<std::size_t>(k - 1));
    };
    const auto whole = [](const std::array<float, 2> &l) {
        return std::fabs(l[0]) <= Zero && std::fabs(l[1] - 1.0f) <= Zero;
    };
    // A box of exactly one cell has its points on the grid, so values are copied without
    // interpolation and the tables below stay empty.
    const bool cell = whole(m.xlim) && whole(m.ylim) && whole(m.zlim);
    if (na > 0 && nb > 0 && nc > 0) {
        // The cell and fraction of every box coordinate, once per axis.
        std::array<std::vector<int>, 3> p;
        std::array<std::vector<float>, 3> t;
        const std::array<int, 3> n{na, nb, nc};
        const std::array<float, 3> lo{m.xlim[0], m.ylim[0], m.zlim[0]};
        // Locate_Grid_Cell scans the axis from its start. For 100 intervals per axis the tables
        // need 303 scans, against three for each of 1030301 box points.
        for (std::size_t a = 0; a < 3 && !cell; ++a) {
            p[a].resize(static_cast<std::size_t>(n[a] + 1));
            t[a].resize(static_cast<std::size_t>(n[a] + 1));
            for (int i = 0; i <= n[a]; ++i)
                Locate_Grid_Cell(lo[a] + static_cast<float>(i) * m.step[a], n[a],
                                 p[a][static_cast<std::size_t>(i)],
                                 t[a][static_cast<std::size_t>(i)]);
        }
        const auto r = [&](int a, int b, int c) { return m.rho[at(a, b, c, na, nb)]; };
        for (int k = 1; k <= nc + 1; ++k)
            for (int j = 1; j <= nb + 1; ++j)
                for (int i = 1; i <= na + 1; ++i) {
                    float v;
                    if (cell) {
                        // The map repeats from cell to cell, so the closing face takes the values
                        // of the first: with na = 4, i = 5 reads point 1.
                        v = r(i > na ? 1 : i, j > nb ? 1 : j, k > nc ? 1 : k);
                    } else {
                        const std::size_t ui = static_cast<std::size_t>(i - 1),
                                          uj = static_cast<std::size_t>(j - 1),
                                          uk = static_cast<std::size_t>(k - 1);
                        const int p0 = p[0][ui], p1 = p[1][uj], p2 = p[2][uk];
                        const float t0 = t[0][ui], t1 = t[1][uj], t2 = t[2][uk];
                        // The upper neighbour of the last grid point is the first one of the next
                        // cell, which has the same value as point 1.
                        const int q0 = p0 == na ? 1 : p0 + 1, q1 = p1 == nb ? 1 : p1 + 1,
                                  q2 = p2 == nc ? 1 : p2 + 1;
                        // Linear interpolation along the first axis on four edges, then along the
                        // second, then the third. With t0 = 0.2, values 10 and 20 give 10 * 0.8 +
                        // 20 * 0.2 = 12.
                        const float c00 = r(p0, p1, p2) * (1 - t0) + r(q0, p1, p2) * t0;
                        const float c10 = r(p0, q1, p2) * (1 - t0) + r(q0, q1, p2) * t0;
                        const float c01 = r(p0, p1, q2) * (1 - t0) + r(q0, p1, q2) * t0;
                        const float c11 = r(p0, q1, q2) * (1 - t0) + r(q0, q1, q2) * t0;
                        const float c0 = c00 * (1 - t1) + c10 * t1;
                        const float c1 = c01 * (1 - t1) + c11 * t1;
                        v = c0 * (1 - t2) + c1 * t2;
                    }
                    // The box has its own strides, na + 1 and nb + 1; those of rho would put the
                    // values in the wrong rows.
                    m.rho_box[at(i, j, k, na + 1, nb + 1)] = v;
                }
    }
    // The range is that of the box, so limits covering part of a cell give the extremes of that
    // part. An empty box leaves the minimum above the maximum.
    m.rho_min = std::numeric_limits<float>::max();
    m.rho_max = -std::numeric_limits<float>::max();
    for (float v : m.rho_box) {
        m.rho_min = std::min(m.rho_min, v);
        m.rho_max = std::max(m.rho_max, v);
    }
    // The flags are not in the order of the angles: the third angle sets flag 0, the first flag 1
    // and the second flag 2. Angles of 90, 90 and 120 raise flag 0 alone.
    const auto off = [](float a) { return std::fabs(a - 90.0f) > Zero ? 1 : 0; };
    if (off(m.cell.ang[2]))
        m.oblique[0] = 1;
    if (off(m.cell.ang[0]))
        m.oblique[1] = 1;
    if (off(m.cell.ang[1]))
        m.oblique[2] = 1;
}

// Readers size their array from ngrid, so rho must hold exactly the product of the three counts.
// The process number in the temporary name keeps two running programs from writing to the same
// one.
bool Write_Binary_Map_File(const Density_Map_Type &m, const std::string &file) {
    // Written beside the map and renamed over it once whole.
    const std::string part = file + ".part" + rt::int_text(::getpid());
    const int u = Map_Unit;
    if (rt::open_unit(u, part,
                      {rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                       rt::Form::UnformattedStream}) != 0)
        return false;
    // Keeps the first error: once it is nonzero, text and put skip their writes, so the calls
    // below need no test of their own.
    int st = 0;
    const auto text = [&](std::string_view s, std::size_t n) {
        st = st ? st : rt::stream_write(u, tx::fit(s, n));
    };
    const auto put = [&](auto v) { st = st ? st : rt::stream_write(u, v); };
    text(m.title, 80);
    // The version comes from the layout library and not from m.version, since it describes the
    // format being written now.
    text(lkrn_density_map_layout::Density_Map_Version, 5);
    lkrn_crystal_metrics::write_bin_crystal_cell(m.cell, u);
    lkrn_crystallographic_symmetry::write_bin_spacegroup(m.spg, u);
    lkrn_atoms::Write_Bin_Atom_List(m.atoms, u);
    for (const std::string *name :
         {&m.input_file, &m.binary_file, &m.reflection_file, &m.atom_file})
        text(*name, 150);
    for (int c : m.columns)
        put(std::int32_t{c});
    put(std::int32_t{m.list_mode});
    for (float d : m.distances)
        put(d);
    put(m.f000);
    put(m.scale);
    put(std::int32_t{m.kind});
    for (float s : m.s_limits)
        put(s);
    put(std::int32_t{m.npeaks});
    for (int n : m.ngrid)
        put(std::int32_t{n});
    // The order is that of the header's reads, with the mean and sigma last, directly before the
    // density.
    for (float v : {m.rho_min, m.rho_max, m.xlim[0], m.xlim[1], m.ylim[0], m.ylim[1], m.zlim[0],
                    m.zlim[1], m.step[0], m.step[1], m.step[2], m.rho_mean, m.rho_sigma})
        put(v);
    if (!st)
        st = rt::stream_write(u, std::span<const float>(m.rho));
    // The atom list goes out a second time after the density, because Read_Binary_Map_Peaks
    // expects one there whenever npeaks is at least 1.
    if (m.npeaks >= 1)
        lkrn_atoms::Write_Bin_Atom_List(m.atoms, u);
    // Closing comes before the test, so the unit is released on failure too, and its status counts
    // because buffered data may reach the file only then. Any error skips the rename and removes
    // the partial file.
    const int closed = rt::close_unit(u);
    if (st || closed || rt::rename_file(part, file) != 0) {
        rt::remove_file(part);
        return false;
    }
    return true;
}

} // namespace lkrn_denscope
