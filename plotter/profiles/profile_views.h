// What the 2D view shows, set without touching the points: exact limits of the plot window,
// which profiles and which parts of a refinement profile are drawn, a player that shows the
// profiles one after another, and the anode lines' wavelengths kept with the first profile.
#pragma once

#include <array>
#include <string>

namespace lkrn_plotter {

struct Anode_Lines {
    const char *name;
    std::array<float, 3> lines; // K-alpha1, K-alpha2, K-beta in angstroms
};
// The anode lines the plotter offers, in the order of its list.
inline constexpr std::array<Anode_Lines, 7> Anode_Table = {{
    {"Cr", {2.28988f, 2.29428f, 2.08480f}}, // 1
    {"Fe", {1.93631f, 1.94043f, 1.75650f}}, // 2
    {"Cu", {1.54059f, 1.54431f, 1.39220f}}, // 3
    {"Mo", {0.70932f, 0.71360f, 0.63225f}}, // 4
    {"Ag", {0.55942f, 0.56380f, 0.49708f}}, // 5
    {"Co", {1.78919f, 1.79321f, 1.62083f}}, // 6
    {"Ni", {1.65805f, 1.66199f, 1.50017f}}, // 7
}};
static_assert(Anode_Table.size() == 7);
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
