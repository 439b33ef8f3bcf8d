/*
 * Turns a density map, or a cell with its space group and atoms, into a file for a viewer. Each
 * writer builds the name, opens a fresh unit, folds every write status into a running sum and
 * normally ends in finish, which closes the unit and reports a failure. The grid writers check the
 * value count before opening, so a grid that is too short does not replace an existing file. The
 * writers return nothing, so callers learn of these failures from the error pair.
 */
#include "library/geometry/grid_files.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"

namespace lkrn_grid_files {

namespace {

using lkrn_runtime::stream_write;
using lkrn_vec3::Vec3;

// Text past 132 characters is lost, and a second failure overwrites the message of the first.
void set_error(std::string_view text) {
    ERR_Grid_Files = true;
    ERR_Grid_Files_Mess = std::string(lkrn_text::trim_right(text.substr(0, 132)));
}

// Trailing blanks of the code go first, so "map  " and ".vts" give "map.vts".
std::string file_name(std::string_view code, std::string_view ext) {
    return std::string(lkrn_text::trim_right(code)) + std::string(ext);
}

// Opens a fresh unit for writing; 0 and the error pair when it cannot be opened.
int open_for_write(const std::string &name, lkrn_runtime::Form form) {
    const int unit = lkrn_runtime::free_unit();
    if (unit > 0 && lkrn_runtime::open_unit(unit, name,
                                            {.status = lkrn_runtime::Status::Replace,
                                             .action = lkrn_runtime::Action::Write,
                                             .form = form}) == 0)
        return unit;
    set_error("Error opening the file: " + name);
    return 0;
}

// Closes the unit; a failed write or close sets the error pair.
void finish(int unit, int status, const std::string &name) {
    // Closed even after a failed write, so that the unit is not left occupied.
    const int st = lkrn_runtime::close_unit(unit);
    if (status != 0 || st != 0)
        set_error("Error writing the file: " + name);
}

// Keeps the first nonzero status of a run of writes: 0, 5, 0, 7 leave first at 5. Later writes
// still go ahead after a failure, and finish reports it once at the end.
struct Status_Sum {
    int first = 0;
    void operator+=(int st) {
        if (first == 0)
            first = st;
    }
};

// Negative extents count as 0, so 4, -1, 3 gives 0. The product is formed in std::size_t because
// three int extents multiplied can pass the int range.
std::size_t count(int nx, int ny, int nz) {
    return std::size_t(std::max(nx, 0)) * std::size_t(std::max(ny, 0)) *
           std::size_t(std::max(nz, 0));
}

// Guards grid.first(n), which is undefined when n exceeds the span. A larger grid is accepted and
// its surplus values are not written.
bool enough(std::size_t have, std::size_t need, const std::string &name) {
    if (have >= need)
        return true;
    set_error("Grid holds fewer values than its extents: " + name);
    return false;
}

// Shared body of the float and double writers. The values go out in T's own width behind a header
// laid out alike for both.
template <class T>
void grid_file(std::span<const T> grid, int nx, int ny, int nz, const Cell_Type &cell,
               std::string_view title, std::string_view filecode, std::string_view mode) {
    const bool p = lkrn_text::equal_trimmed(mode, "P") || lkrn_text::equal_trimmed(mode, "p");
    const std::string name = file_name(filecode, p ? ".pgrid" : ".ggrid");
    nx = std::max(nx, 0);
    ny = std::max(ny, 0);
    nz = std::max(nz, 0);
    const std::size_t n = count(nx, ny, nz);
    if (!enough(grid.size(), n, name))
        return;
    const int u = open_for_write(name, lkrn_runtime::Form::UnformattedStream);
    if (u == 0)
        return;
    Status_Sum st;
    const std::int32_t head[4] = {3, 0, 0, 0};
    st += stream_write(u, std::span<const std::int32_t>(head));
    st += stream_write(u, lkrn_text::fit(title, 79) + "\n");
    // The first entry is the kind, the fifth to seventh are the extents and the last is the value
    // count: a 2 x 3 x 4 map in mode "P" gives 1, 0, 1, 3, 2, 3, 4, 24.
    const std::int32_t dims[8] = {p ? 1 : 0, 0, 1, 3, nx, ny, nz, static_cast<std::int32_t>(n)};
    st += stream_write(u, std::span<const std::int32_t>(dims));
    st += stream_write(u, std::span<const float>(cell.cell.e));
    st += stream_write(u, std::span<const float>(cell.ang.e));
    st += stream_write(u, grid.first(n));
    finish(u, st.first, name);
}

} // namespace

// Writes an XML head, then two raw blocks, points and density, each led by its length in bytes as
// a 32-bit integer. Points run with i fastest like the grid, so density value m belongs to point
// m.
void Write_Grid_VTS(std::span<const float> grid, int nx, int ny, int nz, const Cell_Type &cell,
                    float xmin, float xmax, float ymin, float ymax, float zmin, float zmax,
                    std::string_view filecode) {
    const std::string name = file_name(filecode, ".vts");
    nx = std::max(nx, 0);
    ny = std::max(ny, 0);
    nz = std::max(nz, 0);
    const std::size_t n = count(nx, ny, nz);
    if (!enough(grid.size(), n, name))
        return;
    const int u = open_for_write(name, lkrn_runtime::Form::UnformattedStream);
    if (u == 0)
        return;
    const std::string ext = "0 " + lkrn_runtime::int_text(nx - 1) + " 0 " +
                            lkrn_runtime::int_text(ny - 1) + " 0 " + lkrn_runtime::int_text(nz - 1);
    // VTK counts offsets from the byte after the underscore, so nothing may come between it and
    // the first block. The density offset skips the points block: for 2 x 2 x 2 points n is 8, the
    // coordinates take 96 bytes and the length word 4, giving 100.
    const std::string text =
        "<?xml version=\"1.0\"?>\n"
        "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n"
        "<StructuredGrid WholeExtent=\"" +
        ext + "\">\n<Piece Extent=\"" + ext +
        "\">\n<Points>\n"
        "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" "
        "format=\"appended\"/>\n"
        "</Points>\n"
        "<PointData scalars=\"density\">\n"
        "<DataArray NumberOfComponents=\"1\" offset=\"" +
        lkrn_runtime::int_text(12 * n + 4) +
        "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>\n"
        "</PointData>\n</Piece>\n</StructuredGrid>\n<AppendedData encoding=\"raw\">\n_";
    Status_Sum st;
    st += stream_write(u, text);
    st += stream_write(u, static_cast<std::int32_t>(12 * n));
    // The points a plane at a time: a whole map's would hold three times its density.
    std::vector<float> points(3 * std::size_t(nx) * std::size_t(ny));
    for (int k = 0; k < nz; ++k) {
        // Division is by nz, not nz - 1, which leaves zmax itself out: limits 0 and 1 with nz = 4
        // give 0, 0.25, 0.5 and 0.75.
        const float f3 = zmin + float(k) * (zmax - zmin) / float(nz);
        std::size_t p = 0;
        for (int j = 0; j < ny; ++j) {
            const float f2 = ymin + float(j) * (ymax - ymin) / float(ny);
            for (int i = 0; i < nx; ++i) {
                const float f1 = xmin + float(i) * (xmax - xmin) / float(nx);
                const Vec3 X = cell.Cr_Orth_cel * Vec3{f1, f2, f3};
                points[p++] = X[0];
                points[p++] = X[1];
                points[p++] = X[2];
            }
        }
        st += stream_write(u, std::span<const float>(points));
    }
    st += stream_write(u, static_cast<std::int32_t>(4 * n));
    st += stream_write(u, grid.first(n));
    st += stream_write(u, "\n</AppendedData>\n</VTKFile>\n");
    finish(u, st.first, name);
}

void Write_Grid_File(std::span<const float> grid, int nx, int ny, int nz, const Cell_Type &cell,
                     std::string_view title, std::string_view filecode, std::string_view mode) {
    grid_file(grid, nx, ny, nz, cell, title, filecode, mode);
}

void Write_Grid_File_2(std::span<const double> grid, int nx, int ny, int nz, const Cell_Type &cell,
                       std::string_view title, std::string_view filecode, std::string_view mode) {
    grid_file(grid, nx, ny, nz, cell, title, filecode, mode);
}

// Expands each listed atom by the space group, drops coinciding images and writes the rest in
// Cartesian coordinates.
void Write_PDB_File(const Cell_Type &cell, const Space_Group_Type &spg, const Atom_List_Type &atoms,
                    std::string_view filecode) {
    using lkrn_runtime::write_fmt;
    const std::string name = file_name(filecode, ".pdb");
    const int u = open_for_write(name, lkrn_runtime::Form::Formatted);
    if (u == 0)
        return;
    Status_Sum st;
    auto put = [&](std::string_view l) { st += lkrn_runtime::write_record(u, l); };
    put("TITLE     pdb (protein data bank) file generated by LATKERN");
    const std::string_view hm = lkrn_text::trim_right(spg.HM_Symbol);
    // A symbol longer than the 11-column field keeps its first 11 characters; a shorter one is
    // right-aligned.
    const std::string sym =
        hm.size() > 11 ? std::string(hm.substr(0, 11)) : lkrn_text::fit_right(hm, 11);
    put(write_fmt("(a6,3f9.3,3f7.2,a11,i4)",
                  {"CRYST1", cell.cell[0], cell.cell[1], cell.cell[2], cell.ang[0], cell.ang[1],
                   cell.ang[2], sym, spg.Multiplicity}));
    put("ORIGX1      1.000000  0.000000  0.000000        0.00000");
    put("ORIGX2      0.000000  1.000000  0.000000        0.00000");
    put("ORIGX3      0.000000  0.000000  1.000000        0.00000");
    for (int r = 0; r < 3; ++r)
        put(write_fmt("(a6,4x,3f10.6,5x,f10.5)",
                      {"SCALE" + lkrn_runtime::int_text(r + 1), cell.Orth_Cr_cel(r, 0),
                       cell.Orth_Cr_cel(r, 1), cell.Orth_Cr_cel(r, 2), 0.0f}));
    std::vector<Vec3> kept;
    int serial = 0;
    for (int a = 0; a < atoms.Natoms; ++a) {
        const auto &at = atoms.Atom[a];
        // Emptied per atom: only images of the same atom are compared, so two atoms listed on one
        // site both get records.
        kept.clear();
        const Vec3 x0 = lkrn_math_general::modulo_lat(at.X);
        kept.push_back(x0);
        // Starts at 1 because x0 already stands for the first operator, which is taken to be the
        // identity.
        for (int k = 1; k < spg.Multiplicity; ++k) {
            const Vec3 y = lkrn_math_general::modulo_lat(
                lkrn_crystallographic_symmetry::applyso(spg.SymOp[k], x0));
            // An atom on a symmetry element maps onto itself: under -x,-y,-z the point (0.5, 0.5,
            // 0.5) comes back to the same place once reduced into the cell, and is kept once.
            bool repeat = false;
            for (const Vec3 &p : kept)
                if (std::abs(y[0] - p[0]) + std::abs(y[1] - p[1]) + std::abs(y[2] - p[2]) <
                    1.0E-6f) {
                    repeat = true;
                    break;
                }
            if (!repeat)
                kept.push_back(y);
        }
        const std::string symbol = lkrn_text::fit_right(lkrn_text::trim_right(at.Chem_Symbol), 5);
        for (const Vec3 &f : kept) {
            ++serial;
            const Vec3 X = cell.Cr_Orth_cel * f;
            // Fields of 6, 5, 5 and 14 columns put x at column 31, where the PDB format expects
            // it. Occupancy is written as 1 and the temperature factor as 0 for every atom.
            const std::string rec = write_fmt("(a6,i5,a5,14x,3f8.3,2f6.2,10x,a2)",
                                              {"ATOM  ", serial, symbol, X[0], X[1], X[2], 1.0f,
                                               0.0f, lkrn_text::fit(at.Chem_Symbol, 2)});
            // A serial or a coordinate beyond its columns would leave asterisks
            // that no reader takes for a number.
            if (rec.find('*') != std::string::npos) {
                // The file ends here with the records written so far. finish is bypassed, so its
                // general message cannot replace this one.
                set_error("Value beyond its PDB columns in ATOM record " +
                          lkrn_runtime::int_text(serial) + " of " + name);
                lkrn_runtime::close_unit(u);
                return;
            }
            put(rec);
        }
    }
    finish(u, st.first, name);
}

} // namespace lkrn_grid_files
