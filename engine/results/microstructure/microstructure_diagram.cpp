/*
 * Turns a table of radii by direction into a solid body on a cubic voxel grid and writes that grid
 * in three formats: a binary density map, a .vts file and a .ggrid file. The cube is filled once
 * and shared by the three writers. A fixed cubic cell and one placeholder atom supply the crystal
 * data that the layouts ask for. The writers are independent: a failure is reported and the next
 * file is still tried.
 */
#include "engine/results/microstructure/microstructure_diagram.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_3D.h"
#include "library/geometry/density_map_layout.h"
#include "library/geometry/grid_files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_microstructure_diagram {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using std::int32_t;
using std::size_t;

// Whole degrees from 0 to 90, both ends included. This is the stride of the grid and must match
// the way the caller laid it out.
constexpr int Theta_Steps = 91;
constexpr float Inside = 20.0f;

void report(const std::string &text) {
    lkrn_front_end::Write_Message(text);
    rt::write_unit(lkrn_run_globals::Listing_Unit, "(a)", {text});
}

// Whole degrees, halves away from zero.
int whole_degrees(float a) {
    return static_cast<int>(std::round(a));
}

// Expects a cube of Voxels cubed elements. A voxel is set when its distance from the centre does
// not exceed the radius stored for its direction, so radii are in units where the cube's faces
// start at -1; index 30 falls on the centre.
void fill_cube(std::span<const float> grid, std::vector<float> &cube) {
    const float step = 2.0f / 60.0f;
    size_t n = 0;
    for (int k = 0; k < Voxels; ++k)
        for (int j = 0; j < Voxels; ++j)
            for (int i = 0; i < Voxels; ++i, ++n) {
                const lkrn_vec3::Vec3 x{-1.0f + static_cast<float>(i) * step,
                                        -1.0f + static_cast<float>(j) * step,
                                        -1.0f + static_cast<float>(k) * step};
                float r = 0.0f, theta = 0.0f, phi = 0.0f;
                lkrn_math_3d::get_spheric_coord_sp(x, r, theta, phi, "D");
                // The lower hemisphere mirrors the stored one in the xy-plane.
                if (theta > 90.0f)
                    theta = 180.0f - theta;
                // Brings the angle into the range from 0 to 360. Rounding can give 360 itself,
                // which addresses a column of its own after 359.
                if (phi < 0.0f)
                    phi += 360.0f;
                // Theta runs fastest: theta 120 and phi -90 become 60 and 270, which gives 60 + 91
                // * 270 = 24630.
                const size_t at =
                    static_cast<size_t>(whole_degrees(theta) + Theta_Steps * whole_degrees(phi));
                // The size test comes first, so a direction beyond the end of the grid counts as
                // outside and is not read.
                cube[n] = at < grid.size() && r <= grid[at] ? Inside : 0.0f;
            }
}

// The density-map layout: title, version, cell, symmetry, atoms, then the
// files, variables, grid and scalar blocks and the voxels, x fastest.
bool write_bin(int unit, const std::string &title, int phase,
               const lkrn_crystal_metrics::Cell_Type &cell, const lkrn_atoms::Atom_List_Type &atoms,
               const std::vector<float> &cube) {
    int e = 0;
    // Keeps the first error and skips the later puts. The argument's type sets the bytes written,
    // so turning an int32_t into a float or a wider integer would change the layout.
    auto put = [&](auto v) {
        if (e == 0)
            e = rt::stream_write(unit, v);
    };
    put(std::string_view(title));
    put(lkrn_density_map_layout::Density_Map_Version);
    lkrn_crystal_metrics::write_bin_crystal_cell(cell, unit);
    lkrn_crystallographic_symmetry::write_bin_spacegroup(
        t::Phase_Symmetry[static_cast<size_t>(phase - 1)].Space_Group, unit);
    lkrn_atoms::Write_Bin_Atom_List(atoms, unit);
    const std::string blanks(150, ' ');
    for (int f = 0; f < 4; ++f)
        put(std::string_view(blanks));
    for (int f = 0; f < 10; ++f)
        put(int32_t{0});
    for (float v : {2.0f, 2.0f, 0.0f})
        put(v);
    put(0.0f);
    put(0.0f);
    put(int32_t{1});
    for (float v : {0.0f, 1.0f, 2.0f})
        put(v);
    put(int32_t{0});
    for (int f = 0; f < 3; ++f)
        put(int32_t{Voxels});
    // 0 and Inside are the two values a voxel can hold; the three pairs of 0 and 1 repeat the
    // limits passed to the .vts writer.
    for (float v : {0.0f, Inside, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f})
        put(v);
    for (int f = 0; f < 3; ++f)
        put(1.0f / 60.0f);
    put(5.0f);
    put(0.0f);
    put(std::span<const float>(cube));
    return e == 0;
}

} // namespace

// The phase selects nothing but the space group written to the binary map, and must be 1 or more.
void Write_Microstructure_Diagram(int &phase, std::span<const float> grid, std::string_view stem,
                                  std::string_view kind) {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell, 'A');
    lkrn_atoms::Atom_List_Type atoms;
    lkrn_atoms::Allocate_Atom_List(1, atoms);
    atoms.Atom[0].Label = lkrn_text::fit("Fedum", 20);
    atoms.Atom[0].Chem_Symbol = "Fe";
    atoms.Atom[0].Scatt_Symbol = "Fe";
    // Any kind other than "size" gets the strain title.
    const std::string title =
        lkrn_text::fit(kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram", 80);
    std::vector<float> cube(static_cast<size_t>(Voxels) * Voxels * Voxels);
    fill_cube(grid, cube);

    const std::string base(lkrn_text::trim(stem));
    const std::string file = base + ".bin";
    const int unit = rt::free_unit(40, 499);
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    o.form = rt::Form::UnformattedStream;
    // A negative unit means that none was free; the test comes first so that no open is tried with
    // it.
    if (unit < 0 || rt::open_unit(unit, file, o) != 0) {
        report(" => Error opening the file: " + file);
    } else {
        const bool ok = write_bin(unit, title, phase, cell, atoms, cube);
        // The close stands first on purpose: with the operands swapped, a failed write would skip
        // it and leave the unit open.
        if (rt::close_unit(unit) != 0 || !ok)
            report(" => Error writing the file: " + file);
    }

    namespace gf = lkrn_grid_files;
    gf::ERR_Grid_Files = false;
    gf::Write_Grid_VTS(cube, Voxels, Voxels, Voxels, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f,
                       base);
    if (gf::ERR_Grid_Files)
        report(" => Error writing the file: " + base + ".vts");
    // Cleared again so that a failed .vts file is not reported a second time as a failed .ggrid
    // file.
    gf::ERR_Grid_Files = false;
    gf::Write_Grid_File(cube, Voxels, Voxels, Voxels, cell, lkrn_text::fit(t::Title, 150), base,
                        "G");
    if (gf::ERR_Grid_Files)
        report(" => Error writing the file: " + base + ".ggrid");
    lkrn_atoms::Deallocate_Atom_List(atoms);
}

} // namespace lkrn_microstructure_diagram
