// What the 2D view shows, set without touching the points: exact limits of the plot window,
// which profiles and which parts of a refinement profile are drawn, a player that shows the
// profiles one after another, and the anode lines' wavelengths kept with the first profile.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_plotter {

struct Anode_Lines {
    const char *name;
    std::array<float, 3> lines; // K-alpha1, K-alpha2, K-beta in angstroms
};
// The anode lines the plotter offers, in the order of its list: the library's table, so that
// the plotter's lines are the ones the editor writes into a control file.
inline constexpr std::array<Anode_Lines, 7> Anode_Table = [] {
    constexpr std::array<const char *, 7> names = {"Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"};
    std::array<Anode_Lines, 7> table{};
    for (std::size_t k = 0; k < table.size(); ++k) {
        const auto &a = lkrn_scattering_tables::Anode_Wavelengths[k];
        table[k] = {names[k], {a.Kalpha1, a.Kalpha2, a.Kbeta}};
    }
    return table;
}();
static_assert(Anode_Table.size() == 7 && Anode_Table[6].name[0] == 'N' &&
              lkrn_scattering_tables::Anode_Wavelengths[6].Anode[0] == 'N');
inline constexpr float L_Alpha1_W = 1.47630f;

// The first anode (1-based in the table) whose K-alpha1 lies within 0.01 of lambda; 0 for
// none, and for lambda at most 0.05.
int Anode_Of_Wavelength(float lambda);

// "Focus Profile": the plot window's four limits typed in dialog 193.
void Focus_Dialog(bool &error, std::string &message);
// "Show": dialog 119, the profiles drawn and the parts of the refinement profile.
void ShowProfile_Config();
// "Playing": dialog 147 shows the profiles one after another; the profiles shown and the
// twelve curve styles are put back when it ends.
void Play_Profiles();
// The player's temperature line of a profile at t kelvin (blank at or below 0.0001 K).
std::string Player_Temperature_Text(float t, bool first);
// "Spectral Lines" > "Settings": dialog 191, the anode lines of profile 1.
void Spectral_Lines_Dialog();
// The dialogs above, registered with the kit.
void Register_View_Resources();

} // namespace lkrn_plotter
