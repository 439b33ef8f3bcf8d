/*
 * Writes the finished map as one unformatted stream for the density-map GUI. The record has no
 * field names, so the order of the writes is the format: title, version, cell, space group, atoms,
 * file names, run parameters, grid, density and, when peaks were found, a second atom list that
 * joins atoms and peaks. Any change of order, width or type here has to be matched in the reader.
 * The density, its statistics and the peak search must be complete before the call, since
 * everything is taken from the settings as it stands.
 */
#include "tools/fourier/fourier.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/geometry/density_map_layout.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;

void Write_Binary_Map(Fourier_Settings &F) {
    if (rt::unit_opened(Unit_Binary))
        rt::close_unit(Unit_Binary);
    F.Reading_File = F.Binary_File;
    F.Reading_Line = 0;
    if (rt::open_unit(Unit_Binary, F.Binary_File,
                      {rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                       rt::Form::UnformattedStream}) != 0) {
        detail::fail(F, "Opening the Binary File: " + F.Binary_File);
        return;
    }
    const int u = Unit_Binary;
    // Each text is cut or blank-padded to n characters, so a 30-character title still fills 80 and
    // the fields after it keep their places.
    auto text = [&](std::string_view s, std::size_t n) {
        rt::stream_write(u, lkrn_text::fit(s, n));
    };
    auto ints = [&](std::initializer_list<std::int32_t> v) {
        for (std::int32_t x : v)
            rt::stream_write(u, x);
    };
    auto reals = [&](std::initializer_list<float> v) {
        for (float x : v)
            rt::stream_write(u, x);
    };
    text(F.Title, 80);
    text(lkrn_density_map_layout::Density_Map_Version, 5);
    lkrn_crystal_metrics::write_bin_crystal_cell(F.Cell, u);
    lkrn_crystallographic_symmetry::write_bin_spacegroup(F.SpG, u);
    lkrn_atoms::Write_Bin_Atom_List(F.Atoms, u);
    for (const std::string *name :
         {&F.Input_File, &F.Binary_File, &F.Reflection_File, &F.Atom_File})
        text(*name, 150);
    for (int c : F.Columns)
        ints({c});
    ints({F.Flags[Flag_List_State]});
    reals({F.dmin, F.dmax, F.Angle_Limit});
    reals({F.F000, F.Scale});
    ints({F.Map_Kind});
    reals({F.smin, F.smax, F.Sigma_Cut});
    // The reader takes a peak list to follow whenever this count is 1 or more, so a scan
    // that found nothing writes 0, as a run without one does.
    ints({F.Peaks_Found > 0 ? F.Peaks_Requested : 0});
    ints({F.nx, F.ny, F.nz});
    reals({F.Rho_Min, F.Rho_Max});
    reals({F.Box[0], F.Box[1], F.Box[2], F.Box[3], F.Box[4], F.Box[5]});
    reals({F.Steps[0], F.Steps[1], F.Steps[2]});
    reals({F.Rho_Average, F.Rho_Sigma});
    rt::stream_write(u, std::span<const float>(F.Rho));
    if (F.Peaks_Found > 0) {
        // Sized by the peaks found, as F.Peaks has a column for each requested one. Row 4, the
        // density, is left out.
        std::vector<std::array<float, 4>> peaks(static_cast<std::size_t>(F.Peaks_Found));
        for (std::size_t c = 0; c < peaks.size(); ++c)
            peaks[c] = {F.Peaks(0, c), F.Peaks(1, c), F.Peaks(2, c), F.Peaks(3, c)};
        Atom_List_Type all;
        lkrn_atoms::Atom_List_With_Multiplicity(F.Cell, F.Atoms, F.Peaks_Found, peaks, F.SpG, all);
        lkrn_atoms::Write_Bin_Atom_List(all, u);
    }
    rt::close_unit(u);
}

} // namespace lkrn_fourier
