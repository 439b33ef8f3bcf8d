/*
 * Turns the selectors of phases and patterns into calls to the separate file writers. The phase
 * passes walk the phases in order and carry a running atom offset for the writers that need it,
 * while the pattern pass chooses by the size of Fou alone.
 */
#include "engine/export/export_selectors.h"

#include <algorithm>
#include <cstdlib>

#include "engine/export/atom_coordinates.h"
#include "engine/export/bond_input.h"
#include "engine/export/charge_flip_inputs.h"
#include "engine/export/drawing_input.h"
#include "engine/export/fourier_template.h"
#include "engine/export/mcif_p1.h"
#include "engine/export/shelx_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace lkrn_export_selectors {

namespace {

namespace t = lkrn_engine_tables;

int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
const t::Phase_Header_Type &header(int ph) {
    return t::Phase_Header(ph);
}

} // namespace

void Write_Phase_Export_Files() {
    // The offset grows in the loop header, so the continue below still counts the skipped phase's
    // atoms. It must grow before ph does, because it adds the Nat of the phase just handled.
    for (int ph = 1, offset = 0; ph <= nph(); offset += header(ph).Nat, ++ph) {
        const auto &h = header(ph);
        const int jbt = std::abs(h.Jbt);
        // A combined phase described by a magnetic group has a writer of its own.
        const bool magnetic_group = jbt == 10 && h.Isy == 2;
        if ((jbt == 1 || jbt == 10) && h.Nvk <= 2 && !magnetic_group)
            lkrn_mcif_p1::Write_Mcif_P1(ph, offset);
        if (magnetic_group)
            continue;
        if (h.Jvi == 1 || h.Jvi == 2)
            lkrn_drawing_input::Write_Drawing_Input(ph);
        if (h.Jdi == 3 || h.Jdi == 4)
            lkrn_bond_input::Write_Bond_Input_And_Run(ph);
    }
}

void Write_Pattern_Export_Files(int p) {
    const int fou = std::abs(t::Fou(p));
    // The sign is ignored here. 7 has to be tested before the open range from 3 up, and 0 or 1
    // writes nothing: -4 gives the Fourier template.
    if (fou == 2) {
        lkrn_shelx_file::Write_Shelx_File(p);
    } else if (fou == 7) {
        lkrn_charge_flip_inputs::Write_Charge_Flip_Input(p);
        lkrn_charge_flip_inputs::Write_Edma_Input(p);
    } else if (fou >= 3) {
        lkrn_fourier_template::Write_Fourier_Template(p);
    }
}

void Write_Atom_Coordinate_Files() {
    for (int ph = 1, offset = 0; ph <= nph(); offset += header(ph).Nat, ++ph)
        if (header(ph).Jdi != 0)
            lkrn_atom_coordinates::Write_Atom_Coordinates_File(ph, offset);
}

} // namespace lkrn_export_selectors
