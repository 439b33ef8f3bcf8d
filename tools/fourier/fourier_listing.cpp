/*
 * Writes the run's listing as a series of framed sections on an output unit: files, cell, space
 * group, map figures, and then the parts that depend on what the run holds or on its flags. It
 * computes no density; it prints what the map and peak steps left in the settings, so those steps
 * must come first. The short title is built before the first frame, since each frame repeats it.
 * Atoms and peaks are merged into temporary lists for the cell and distance sections, apart from
 * the list kept in the settings.
 */
#include "tools/fourier/fourier.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;

namespace {

// Reads Short_Title, so short_title must have run on the same settings first.
void frame(const Fourier_Settings &F, int unit, std::string_view name) {
    rt::write_record(unit, " !----");
    rt::write_record(unit, " !----  FOURIER  PROGRAM " + std::string(Version_Text));
    rt::write_record(unit, " !----     " + std::string(name));
    rt::write_record(unit, " !----  " + std::string(lkrn_text::trim_right(F.Short_Title)));
    rt::write_record(unit, " !----");
    rt::write_record(unit, " ");
}

// Keeps the title within 75 characters. A title of 72 characters stays whole, while one of 74 is
// cut to 72 and gets three dots, which again makes 75; the dots are thus added only where text was
// lost.
void short_title(Fourier_Settings &F) {
    std::string t = lkrn_text::fit(F.Title, 80).substr(0, 75);
    if (lkrn_text::len_trim(t) > 72)
        t = t.substr(0, 72) + "...";
    F.Short_Title = std::string(lkrn_text::trim_right(t));
}

// Files that are read are listed when they exist on disk. The binary and peaks files are listed by
// their flags instead, whether or not they have been written yet.
void files_information(const Fourier_Settings &F, int unit) {
    auto line = [&](std::string_view label, const std::string &name, bool shown) {
        if (shown)
            rt::write_record(unit, std::string(label) + std::string(lkrn_text::trim_right(name)));
    };
    // The test for an empty name comes first, so the disk is not asked about a file that was never
    // named.
    auto exists = [](const std::string &n) { return !n.empty() && rt::file_exists(n); };
    line("  Input Data:  ", F.Input_File, exists(F.Input_File));
    // The listing being written is a new file beside the old one until its unit closes.
    line(" Output Data:  ", F.Listing_File,
         exists(F.Listing_File) || rt::unit_file(Unit_Listing).has_value());
    line(" HKL- F Data:  ", F.Reflection_File, exists(F.Reflection_File));
    line("   Atom Data:  ", F.Atom_File, exists(F.Atom_File));
    line(" Binary Data:  ", F.Binary_File, F.Flags[Flag_Bin] != 0);
    line("  Peaks Data:  ", F.Peaks_File, F.Flags[Flag_Scan] != 0);
    rt::write_record(unit, " ");
}

// Lists the reflections as they were read, including those that Calc_Density_FFT leaves out for
// their S range or their sigma cut. The number of rows can therefore exceed the "Reflections used"
// figure.
void reflection_list(const Fourier_Settings &F, int unit) {
    rt::write_record(unit, "");
    rt::write_record(unit, "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " +
                               std::string(lkrn_text::trim_right(F.Reflection_File)));
    rt::write_record(unit, "  " + std::string(69, '=') + " ");
    rt::write_record(unit, "");
    // The last column holds sin(theta)/lambda.
    rt::write_record(
        unit, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase     sinTheta/Lambda");
    for (const Reflection_Type &r : F.Reflections)
        rt::write_unit(unit, "(5x,3i4,3x,2f14.5,f14.3,f16.5)",
                       {r.H[0], r.H[1], r.H[2], r.Fo, r.Fc, r.Phase, r.S});
    for (int i = 0; i < 3; ++i)
        rt::write_record(unit, "");
}

// Depends on the row order that Write_Peaks_File leaves in F.Peaks: rows 0 to 2 the position, row
// 3 the occupancy, row 4 the density. The density is not passed on. With no peaks found the array
// is empty and the list is built from the atoms alone.
void distance_list(const Fourier_Settings &F, int unit) {
    std::vector<std::array<float, 4>> peaks(static_cast<std::size_t>(F.Peaks_Found));
    for (std::size_t c = 0; c < peaks.size(); ++c)
        peaks[c] = {F.Peaks(0, c), F.Peaks(1, c), F.Peaks(2, c), F.Peaks(3, c)};
    Atom_List_Type all;
    lkrn_atoms::Atom_List_With_Multiplicity(F.Cell, F.Atoms, F.Peaks_Found, peaks, F.SpG, all);
    rt::write_record(unit, " ");
    rt::write_record(unit,
                     "   In the following list <Chem> corresponds to the number of the peak that ");
    rt::write_record(
        unit, "   is close to a given atom, or to ** when no atom is close to the found peak");
    lkrn_atoms::Write_Atom_List(all, std::nullopt, unit);
    rt::write_record(unit, " ");
    // The error state is shared by the geometry library, so it is reset right before the call; the
    // test below then speaks for this list and not for an earlier one.
    lkrn_geometry::init_err_geom();
    lkrn_geometry::Write_Dist_Angle_List(F.dmax, F.Angle_Limit, F.Cell, F.SpG, all, unit);
    // A geometry error becomes a warning in the listing; fail is not called, so the run goes on.
    if (lkrn_geometry::ERR_Geom) {
        rt::write_record(unit, "");
        rt::write_record(unit, lkrn_geometry::ERR_Geom_Mess);
        rt::write_record(unit, " WARNING: Further distance calculations suppressed! ");
    }
    rt::write_record(unit, " ");
}

} // namespace

void Write_FFT_Information(const Fourier_Settings &F, int unit) {
    rt::write_unit(unit, "(t8,a,a)", {"Type: ", Map_Kind_Name(F.Map_Kind)});
    rt::write_record(unit, " ");
    // Steps are fractions of the cell edge, not lengths: 64 points give 1/64 = 0.015625, printed
    // as 0.016.
    rt::write_unit(unit, "(t8,a,i4,t40,a,f6.3)",
                   {"Grid Dimensions:    Nx = ", F.nx, "Dx = ", F.Steps[0]});
    rt::write_unit(unit, "(t28,a,i4,t40,a,f6.3)", {"Ny = ", F.ny, "Dy = ", F.Steps[1]});
    rt::write_unit(unit, "(t28,a,i4,t40,a,f6.3)", {"Nz = ", F.nz, "Dz = ", F.Steps[2]});
    rt::write_record(unit, " ");
    rt::write_unit(unit, "(t8,a,i8)", {"Reflections used: ", F.Reflections_Used});
    rt::write_record(unit, " ");
    rt::write_unit(unit, "(t28,a,i4,5x,a,i4,a)", {"H max = ", F.hmax, "H min = ", F.hmin, "     "});
    rt::write_unit(unit, "(t28,a,i4,5x,a,i4,a)", {"K max = ", F.kmax, "K min = ", F.kmin, "     "});
    rt::write_unit(unit, "(t28,a,i4,5x,a,i4,a)", {"L max = ", F.lmax, "L min = ", F.lmin, "     "});
    rt::write_record(unit, " ");
    // The numbers are turned into text of width w by kept_f beforehand, which is why the format
    // has only text items. Densities get 12 characters, F000 and the scale 10.
    const auto pair = [unit](const char *a, float x, const char *b, float y, int w) {
        rt::write_unit(unit, "(t8,a,a,t38,a,a)",
                       {a, rt::kept_f(x, w, 3, false), b, rt::kept_f(y, w, 3, false)});
    };
    pair("F000 = ", F.F000, "Scale = ", F.Scale, 10);
    rt::write_record(unit, " ");
    pair("Density Max: ", F.Rho_Max, "Density Min: ", F.Rho_Min, 12);
    pair("Average Den: ", F.Rho_Average, "  Sigma Den: ", F.Rho_Sigma, 12);
    rt::write_record(unit, " ");
}

// Takes the settings as non-const because short_title stores its result in them. That call has to
// stay first.
void Write_Fourier_Listing(Fourier_Settings &F, int unit) {
    short_title(F);
    frame(F, unit, "Files Information");
    files_information(F, unit);
    frame(F, unit, "Cell parameters Information");
    lkrn_crystal_metrics::write_crystal_cell(F.Cell, unit);
    rt::write_record(unit, " ");
    frame(F, unit, "Space Group Information");
    lkrn_crystallographic_symmetry::write_spacegroup(F.SpG, unit);
    rt::write_record(unit, " ");
    frame(F, unit, "FFT Information");
    Write_FFT_Information(F, unit);
    if (F.Atoms.Natoms > 0) {
        frame(F, unit, "Atoms Information");
        lkrn_atoms::Write_Atom_List(F.Atoms, std::nullopt, unit);
        rt::write_record(unit, " ");
    }
    if (F.Peaks_Found > 0) {
        frame(F, unit, "Scan Peaks Information");
        Write_Peaks_List(F, unit);
        rt::write_record(unit, " ");
    }
    // The state works as a choice of two sections: 1 gives the atoms in the cell, 2 the distances
    // and angles, 3 both. The first also needs atoms to expand, while the second is written
    // without that condition.
    const int list = F.Flags[Flag_List_State];
    if ((list == 1 || list == 3) && F.Atoms.Natoms > 0) {
        frame(F, unit, "Atoms List in the Unit Cell");
        Atom_List_Type cell_atoms;
        // The expansion goes into a local list, so the distance section below still starts from
        // the atoms of the settings.
        lkrn_atoms::Expand_Atoms_To_Cell(F.SpG, F.Atoms, cell_atoms, true);
        lkrn_atoms::Write_Atom_List(cell_atoms, std::nullopt, unit);
        rt::write_record(unit, " ");
    }
    if (F.Sflist) {
        frame(F, unit, "Structure factors list in the reflections file");
        reflection_list(F, unit);
    }
    if (list == 2 || list == 3) {
        frame(F, unit, "List of Distance/Angles (Atoms - Peaks)");
        distance_list(F, unit);
    }
}

} // namespace lkrn_fourier
