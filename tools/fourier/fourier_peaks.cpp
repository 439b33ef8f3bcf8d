#include "tools/fourier/fourier.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "library/maps/maps.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;

void Write_Peaks_List(const Fourier_Settings &F, int unit) {
    rt::write_unit(unit, "(7x,a,i5)", {"Number of Peaks = ", F.Peaks_Found});
    rt::write_record(unit, " ");
    rt::write_record(unit, "       Peak    x/a       y/b       z/c      Occ      Density");
    rt::write_record(unit, " ");
    for (int j = 0; j < F.Peaks_Found; ++j) {
        const std::size_t c = static_cast<std::size_t>(j);
        rt::write_unit(unit, "(a11,5f10.4)",
                       {lkrn_text::fit_right("Pk_" + rt::int_text(j + 1), 11), F.Peaks(0, c),
                        F.Peaks(1, c), F.Peaks(2, c), F.Peaks(3, c), F.Peaks(4, c)});
    }
}

void Write_Peaks_File(Fourier_Settings &F) {
    F.Peaks.assign(0, 0);
    F.Peaks_Found = 0;
    if (F.Peaks_Requested <= 0) {
        detail::fail(F, "Number of peaks to found is zero");
        return;
    }
    // A map has no more peaks than points.
    const auto points = rt::array_bytes({F.nx, F.ny, F.nz}, 1);
    if (!points || static_cast<std::uint64_t>(F.Peaks_Requested) > *points) {
        detail::fail(F, "Number of peaks to found is larger than the points of the map");
        return;
    }
    F.Peaks.assign(5, static_cast<std::size_t>(F.Peaks_Requested));
    int n = F.Peaks_Requested;
    lkrn_maps::Search_Map_Peaks(F.Rho, {F.nx, F.ny, F.nz}, F.SpG, F.Cell, n, F.Peaks, true);
    F.Peaks_Found = n;
    for (std::size_t c = 0; c < static_cast<std::size_t>(n); ++c) {
        F.Peaks(4, c) = F.Peaks(3, c);
        F.Peaks(3, c) = lkrn_crystallographic_symmetry::get_occ_site(
            {F.Peaks(0, c), F.Peaks(1, c), F.Peaks(2, c)}, F.SpG);
    }
    F.Reading_File = F.Peaks_File;
    if (rt::open_unit(Unit_Peaks, F.Peaks_File, {rt::Status::Replace, rt::Action::Write}) != 0) {
        detail::fail(F, "Opening the Peaks Information File: " + F.Peaks_File);
        return;
    }
    Write_Peaks_List(F, Unit_Peaks);
    rt::close_unit(Unit_Peaks);
}

} // namespace lkrn_fourier
