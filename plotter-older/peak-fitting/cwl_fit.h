// The constant-wavelength single-peak fit: one job run by least squares (cwl_fit_run.cpp),
// its result files (cwl_fit_files.cpp), the jobs of a .pik file (pik_file.cpp), the report
// of the refined peaks (fit_report.cpp, with the TCH root searches of tch.cpp) and the
// profile simulation of jobs 3 and 4 (simulation.cpp). The job itself is the module data of
// cw_diffraction_pv.h.
#pragma once

#include <span>
#include <string>

namespace curvista_fit {

// ---- Fit flags and files shared by the fits and their report ---------------------------------

inline bool fit_from_pik_file = false; // the job comes from an input file
inline bool fit_done = false;          // a fit result is on screen
inline bool create_irf_file = false;   // also append the peaks to {code}_PF.IRF
inline bool previous_irf_file = false; // create_irf_file when the job was set up
inline bool ipc_file_existed = false;  // {code}_PF.IPC was appended to
inline bool peaks_search_mode = false;
inline std::string fit_data_file_name; // the data file the fit works on
inline int fit_data_file_format = 1;
inline std::string fit_input_file;  // the .pik the job came from
inline std::string short_file_name; // name, without folder, of the last file chosen
inline int fit_window = 0;          // the report window
inline int fit_scroll_window = 0;   // the window of the least-squares cycles
// Fitted ranges kept as excluded regions for the data pattern.
inline int nb_data_excluded_regions = 0;
inline bool excluded_regions_on = false;

// Units of the run's files.
inline constexpr int Unit_Out = 7, Unit_New = 8, Unit_Ref = 15, Unit_Irf = 16, Unit_Rst = 17,
                     Unit_Ipc = 21, Unit_Zlt = 22;

// The name of {data}_PF.ZLT and of the other outputs' code: the name up to its last "."
// ("cvl" when it has none).
std::string file_code_of(const std::string &data_name);

// Runs the job; fail 1 when it ends without results (final Chi2 below 1e-6).
void cwl_profile_fitting(int &fail);

// {code}_PF.new and {data}_PF.ZLT after the fit.
void cwl_output_files(int n, std::span<const float> x, std::span<const float> yobs,
                      std::span<const float> ycalc, int inst_code, float chi2);

// Asks for a .pik (or a refined .new) and its data file, then runs its jobs one after the
// other; dialog_ok 0 when a dialog was cancelled or the file did not read.
void cwl_profile_fitting_start(int &fail);
// The plotter format of a .pik Inst code, 0 for a code it cannot read.
int pik_format_of_inst(int inst);

// The fit inputs of the current pattern in the older layouts, "old_zolta_CWL.pik" and
// "old_zolta_TOF.pik" in the current folder (replaced).
void save_as_zolta_cwl_file();
void save_as_zolta_tof_file();
// The time-of-flight job in its parameter-file layout, onto an open unit.
void write_tof_parameter_file(int unit, int jobt, int constr);

// The report of the refined peaks in the fit window and the summary files the run opened.
void cwl_zlt_output_window(float chi2, int n, std::span<const float> yobs,
                           std::span<const float> ycalc, std::span<const float> w);

// TCH: the root of f on [x1, x2] by Brent's method; success_flag 0 (and one message box)
// when the ends do not bracket a root.
float zbrent(float (*f)(float), float x1, float x2, float tol);
float feta(float q);
float fgau(float g);
// Voigt integral breadth from its Gaussian and Lorentzian breadths (de Keijser).
void calcul_beta(float beta_g, float beta_l, float &beta_v);
// Instrumental Gaussian and Lorentzian FWHM at 2theta from the resolution parameters;
// hg -0.1 when the TCH split fails.
void calcul_hg_hl(float tth, float &hg, float &hl);

// Simulation of jobs 3 and 4: profile.som and, with several peaks, profile_j.sim.
void calcul_fwhm(float x, int k, float &h);
void calcul_eta(float x, int k, float &eta);
void calcul_pv_function(float x, int k, float h, float eta, float &value);
void determination_nombre_de_points(int &n);
void cwl_profile_simulation();

} // namespace curvista_fit
