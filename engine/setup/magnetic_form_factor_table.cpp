// The set-up report's table of the initial magnetic form factor of the
// multipolar atoms.
#include "engine/setup/magnetic_form_factor_table.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/data_files/scattering_species.h"
#include "engine/form_factors/form_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/setup/phase_common.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
namespace ff = lkrn_form_factors;
using detail::ix;
using detail::Listing;

// The keys are compared whole and in capitals, so a type with trailing blanks or small letters is
// not tabulated. OCTU is absent because the caller answers it before asking here.
bool tabulated(std::string_view key) {
    for (std::string_view k : {"MULT", "DIPO", "QUAD", "HXAP", "DISP", "MPOL"})
        if (key == k)
            return true;
    return false;
}

} // namespace

// Writes to the engine's species table as well as to the listing. It must run after the scattering
// set-up has assigned species to the atoms, as those assignments are copied first.
void Magnetic_Form_Factor_Tables(int iph, int ipat) {
    int iat0 = 0;
    for (int p = 1; p < iph; ++p)
        iat0 += t::Phase_Header[ix(p)].Nat;
    const int nat = t::Phase_Header[ix(iph)].Nat;
    // The scattering set-up has just tied the atoms to their species in its own
    // tables; the form-factor routines read the engine's copy, which the cycles
    // only fill later. Without it every value of the table was 0.
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    // The copy covers the whole phase in a loop of its own, so the species of all its atoms are in
    // place before the first form factor is computed.
    for (int iat = iat0 + 1; iat <= iat0 + nat; ++iat)
        t::Species_Index[ix(ipat)][ix(iat)] = {S.atom_species(iat, ipat),
                                               S.atom_mag_species(iat, ipat)};
    for (int iat = iat0 + 1; iat <= iat0 + nat; ++iat) {
        const std::string_view key = t::Typ[ix(iat)];
        if (key == "OCTU") {
            detail::line(Listing, "");
            detail::line(Listing, " => Atom " + t::Atom[ix(iat)] +
                                      ": no model serves the form factor OCTU, the atom adds "
                                      "nothing to the magnetic structure factor");
            continue;
        }
        if (!tabulated(key))
            continue;
        detail::line(Listing, "");
        detail::out(Listing, "(3a)",
                    {" => Initial magnetic form-factor for atom: ", t::Atom[ix(iat)],
                     "  " + std::string(key)});
        detail::line(Listing, "    100 values starting at sinTheta/Lambda=0.01 and ending at "
                              "sinTheta/Lambda=1.00 (step=0.01):");
        detail::line(Listing, "");
        // The sign is turned because a magnetic species is expected as a negative number: -2 gives
        // J = 2. A zero or positive entry gives J below 1, and an MPOL atom then lists 100 zeros.
        const int J = -t::Species_Index[ix(ipat)][ix(iat)][1];
        lkrn_runtime::OutList values;
        for (int j = 1; j <= 100; ++j) {
            // s is computed from j each time, not summed up, so rounding errors do not build up
            // over the 100 steps. The routines take its square: j = 50 gives s = 0.5 and passes
            // 0.25.
            const float s = 0.01f * static_cast<float>(j);
            float re = 0.0f, im = 0.0f;
            if (key == "MPOL") {
                if (J >= 1)
                    ff::Magnetic_Form_Factor(ipat, J, iat, s * s, re, im);
            } else {
                ff::Multipole_Form_Factor_Model(ipat, iat, s * s, {1.0f, 0.0f, 0.0f}, re, im);
            }
            // Only the real part is listed; im is needed for the call and then dropped.
            values.add(re);
        }
        detail::out(Listing, "(10f12.5)", values);
    }
}

} // namespace lkrn_setup_phases
