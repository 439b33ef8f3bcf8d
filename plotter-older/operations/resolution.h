// The instrumental resolution of the older plotter: the kind dialog and the reader of .irf
// files (resolution_file.cpp), and the FWHM and resolution curves drawn from it
// (resolution_curves.cpp). The reader puts what it reads into the store's resolution globals
// and into the single-peak fit job, which it reaches through resolution_link().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace curvista_operations {

// What was read of the last file. The keyword flags and texts are those of WAVE, JOBT, THRG,
// CTHM, RKK, GEOM, PROF, ASYM, TOFRG, D2TOF and TWOTH, in this order.
enum Irf_Keyword { Wave, Jobt, Thrg, Cthm, Rkk, Geom, Prof, Asym, Tofrg, D2tof, Twoth };
inline std::array<bool, 11> irf_keyword_flag{};
inline std::array<std::string, 11> irf_keyword_text;
inline float irf_asym[2] = {0, 0};
inline float irf_sigma[3] = {0, 0, 0};
inline float irf_gamma[3] = {0, 0, 0};
inline float irf_alpha_beta[4] = {0, 0, 0, 0};
inline float irf_alpha_beta_t[4] = {0, 0, 0, 0};
inline int nb_ireso_points = 0;
inline constexpr int Max_Ireso_Points = 100;
inline int irf_info_window = 0;

// The diffractometer chosen in the fit's dialog (0 none): the curve commands then keep their
// last limits.
inline int diffractometer_preset = 0;

// The fit job and the dialogs the resolution code uses, filled by the program; while an entry
// other than the reader is empty a stand-in job of this file is used and the limits dialogs
// validate the values as they stand.
struct Resolution_Link {
    std::function<float &(int i)> cw_param;
    std::function<std::int16_t &(int i)> cw_code;
    std::function<int()> cw_nbac;
    std::function<float &()> dtt1;
    std::function<float *()> tof_job_sigma; // Sig2, Sig1, Sig0
    // Instrumental HG, HL at 2theta for the kinds -2, -1, 1 (hg -0.1 on failure), and the
    // mixing that kind -1 reads.
    std::function<void(float tth, float &hg, float &hl)> calcul_hg_hl;
    std::function<void(float eta)> set_current_eta;
    // U, V, W, Z and the limits; U ... Z and the limits (mode 1 or -1); the limits alone.
    std::function<bool(float &min, float &max)> caglioti_dialog;
    std::function<bool(float &min, float &max, int mode)> irf_hg_hl_dialog;
    std::function<bool(float &min, float &max)> irf_ireso_4_dialog;
    // The 2theta range of the single-peak fit, which the Caglioti dialog starts from.
    std::function<void(float &min, float &max)> fit_range;
    // The data file named in the store's data_file_name read in current_format.
    std::function<void()> lecture_fichier;
    std::function<void()> dessin, modification_menus;
};
Resolution_Link &resolution_link();
// Parameter i of the constant-wavelength fit job and its code, through the link.
float &cw_param(int i);
std::int16_t &cw_code(int i);

// ---- The file ------------------------------------------------------------------------------

// "Select IRESO value:": irf_kind, the data kind and dialog_ok.
void select_ireso_value();
// The kind's button texts, top to bottom, and the kind of each.
inline constexpr std::array<std::string_view, 7> Ireso_Buttons = {
    "IRESO = -1",
    "IRESO =  1",
    "IRESO =  2",
    "IRESO =  3",
    "IRESO =  4",
    "IRESO =  5 (TOF data)",
    "IRESO =  8 (idem IRESO=4 with S_L, D_L)"};
inline constexpr std::array<int, 7> Ireso_Kinds = {-1, 1, 2, 3, 4, 5, 8};
// The file of irf_file_name by irf_kind; show "yes" ends with the information window.
void read_irf_file(std::string_view show);
// lambda1, lambda2 and the ratio from one to three values; success_flag.
void read_wave(std::string_view text);
void write_irf_info();

// ---- The curves ----------------------------------------------------------------------------

// F = sqrt(U t^2 + V t + W + Z / cos) with the fit's U, V, W, Z; -0.1 (and a box) when the
// square is negative.
void caglioti_formula(float tth, float &fwhm);
// H of the Thompson-Cox-Hastings relation from HG and HL.
float tch_total_width(float hg, float hl);
// caglioti.xy; IRF_HG.xy, IRF_HL.xy and IRF_Hpv.xy; each read back and drawn.
void fwhm_calculation();
void irf_calculation();
// The limits of the two commands, kept between runs.
inline float fwhm_limits[2] = {0, 0};
inline float irf_limits[2] = {0, 0};
// A resolution file chosen, its kind asked and the file read; with "calc" the curves of the
// kinds 1, -1, 4 and 8 follow. True when a file was read.
bool select_irf_file(std::string_view mode);

} // namespace curvista_operations
