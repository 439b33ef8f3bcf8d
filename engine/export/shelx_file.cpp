#include "engine/export/shelx_file.h"

#include <array>
#include <cstdlib>
#include <string>

#include "engine/export/cif_detail.h"
#include "engine/export/export_support.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/first_site.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_shelx_file {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace cs = lkrn_crystallographic_symmetry;
namespace ed = lkrn_export_support::detail;
using ed::ix;
using lkrn_model_slots::Atom_Slot;
using std::string;
const auto &atoms = t::Atom_Param_Table;

constexpr int Unit = 21;

// SHELX lattice numbers by lattice-type index (P A B C I R F Z).
constexpr std::array<int, 8> Latt_Number = {1, 5, 6, 7, 2, 3, 4, 1};

float wavelength(int n) {
    if (std::abs(t::Phase_Pattern[0][ix(n)].Irf) == 4 || t::Cry == 4)
        return t::Lambda_Int[ix(n)][0];
    return t::Lambda[ix(n)][0];
}

} // namespace

void Write_Shelx_File(int n) {
    const auto &h = t::Phase_Header[0];
    const auto &sym = t::Phase_Symmetry[0];
    const auto &cell = t::Phase_Cell_Type[0];
    const int nat = std::max(h.Nat, 0);
    const int M = std::max(sym.Space_Group.Multiplicity, 1);
    float scale = 1.0f;
    if (nat > 0) {
        const int m1 = lkrn_export_support::detail::site_multiplicity(1, 1);
        // A first site that several atoms share is full when they fill it together.
        const float occ1 = lkrn_first_site::Occupancy_Sum(0, nat);
        if (m1 == 0 || occ1 == 0.0f) {
            const string text = " => The SHELX-type file is not written: the first atom of phase 1"
                                " has a zero occupancy or site multiplicity";
            lkrn_front_end::Write_Message(text);
            rt::write_unit(rg::Listing_Unit, "(a)", {text});
            return;
        }
        scale = 1.0f / (occ1 * static_cast<float>(M) / static_cast<float>(m1));
    }
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(17, 0, 1);
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);

    rt::write_record(Unit, "TITL " + ed::job_title());
    // The cell, positions, occupancies and U keep the digits that give them back, in their
    // columns where they fit: four decimals left a refined PbSO4 cell (8.46468(11)) at 8.4647,
    // five a position held to six decimals without its last.
    const std::array<float, 6> lengths_angles{cell.cell[0], cell.cell[1], cell.cell[2],
                                              cell.ang[0],  cell.ang[1],  cell.ang[2]};
    rt::write_record(Unit, "CELL " + rt::write_fmt("(f8.4)", {wavelength(n)}) +
                               rt::write_values_kept(lengths_angles, "f10.4"));
    rt::write_unit(Unit, "(a,i4,6f10.4)", {"ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f});
    // The contents call latsym, which leaves the lattice type for LATT.
    const ed::Species_Content sc = ed::phase_one_contents(n);
    int latt = Latt_Number[ix(std::clamp(cs::Lat_Number, 1, 8))];
    if (sym.Cen != 2)
        latt = -latt;
    rt::write_unit(Unit, "(a,i3)", {"LATT ", latt});
    for (int i = 2; i <= ed::reduced_count(1); ++i)
        rt::write_record(Unit, "SYMM " + lkrn_text::fit(ed::operator_text(1, i), 50));
    string sfac = "SFAC";
    // An ion charge before sign (ca2+, not ca+2): readers of SHELX files know no other form.
    for (int k : sc.order)
        sfac = string(lkrn_text::trim_right(sfac)) + "  " +
               lkrn_structure_files::cif_ion_symbol(ed::species_symbol(n, k));
    rt::write_record(Unit, lkrn_text::trim_right(sfac));
    string unit_text = "UNIT ";
    for (std::size_t k = 0; k < sc.order.size() && k < 16; ++k)
        unit_text += rt::write_fmt("(i4)", {ed::content_count(sc.content[k])});
    rt::write_record(Unit, unit_text);
    for (const char *l : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                          "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
        rt::write_record(Unit, l);
    const bool aniso_allowed = std::abs(h.Jbt) != 4;
    for (int a = 1; a <= nat; ++a) {
        const int k = std::abs(t::Species_Index[ix(n)][ix(a)][0]);
        const float sof = 10.0f + atoms.value(a, Atom_Slot::Occ) * scale;
        const string head = lkrn_text::fit(t::Atom[ix(a)], 6);
        // Every atom whose betas are in use, as the CIF writes it "Uani": an N_t 5 atom (form
        // factors and betas) went isotropic with its B, 0 beside its betas.
        if (lkrn_cif_detail::Anisotropic_Atom(a) && aniso_allowed) {
            const lkrn_crystal_metrics::Tensor6 beta{
                atoms.value(a, Atom_Slot::Beta11), atoms.value(a, Atom_Slot::Beta22),
                atoms.value(a, Atom_Slot::Beta33), atoms.value(a, Atom_Slot::Beta12),
                atoms.value(a, Atom_Slot::Beta13), atoms.value(a, Atom_Slot::Beta23)};
            const auto U = lkrn_crystal_metrics::convert_betas_u(beta, cell);
            const std::array<float, 6> first{atoms.value(a, Atom_Slot::X),
                                             atoms.value(a, Atom_Slot::Y),
                                             atoms.value(a, Atom_Slot::Z),
                                             sof,
                                             U[0],
                                             U[1]};
            const std::array<float, 4> second{U[2], U[5], U[4], U[3]};
            rt::write_record(Unit, head + " " + rt::write_fmt("(i2)", {k}) + " " +
                                       rt::write_values_kept(first, "f12.5") + " = ");
            rt::write_record(Unit, string(10, ' ') + rt::write_values_kept(second, "f12.5"));
        } else {
            const std::array<float, 5> values{
                atoms.value(a, Atom_Slot::X), atoms.value(a, Atom_Slot::Y),
                atoms.value(a, Atom_Slot::Z), sof, atoms.value(a, Atom_Slot::Biso) / 78.95683f};
            rt::write_record(Unit, head + " " + rt::write_fmt("(i2)", {k}) + " " +
                                       rt::write_values_kept(values, "f12.5"));
        }
    }
    // SHELX programs stop reading at HKLF: it follows the atoms.
    rt::write_record(Unit, "HKLF 3");
    rt::write_record(Unit, "END  ");
    rt::close_unit(Unit);
}

} // namespace lkrn_shelx_file
