// The constant-wavelength single-peak fit: one job run by least squares (cwl_fit_run.cpp),
// its result files (cwl_fit_files.cpp), the jobs of a .pik file (pik_file.cpp), the report
// of the refined peaks (fit_report.cpp, with the TCH root searches of tch.cpp) and the
// profile simulation of jobs 3 and 4 (simulation.cpp). The job itself is the module data of
// cw_diffraction_pv.h.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
inline int lsq_window = 0;          // the same for time-of-flight fits
// Fitted ranges kept as excluded regions for the data pattern.
inline int nb_data_excluded_regions = 0;
inline bool excluded_regions_on = false;

// The mouse selection and the parameter dialog (the store's mode_peak_fit is the fit request).
inline bool add_peaks_mode = false;
inline bool load_irf_requested = false;
inline int fit_click_count = 0;
// The first peak clicked after "Add peak(s)" (0: every peak held is new).
inline int added_from = 0;
// The final plot: the y extremes of every fit since the start (never reset between fits) and
// the curves it selected.
inline float fit_plot_ymin = 1.0E9f, fit_plot_ymax = -1.0E9f, fit_plot_yspan = 0.0f;
inline int nb_selected = 0;

// What the fit's user side calls of the program around it, installed at start-up.
struct Fit_Hooks {
    std::function<void()> dessin, calcul_extrema, general_status_bar, new_status;
    std::function<void(std::string_view text)> status_text;
    // The menu entries brought in line with the fit state.
    std::function<void()> update_fit_menu;
    // The result file named in data_file_name, in current_format, into the store.
    std::function<void()> lecture_rietveld_file;
    // The resolution-file choice of the fit; true when one was read.
    std::function<bool(std::string_view mode, int kind)> select_irf_file;
    // The marks of the mouse selection, in data units.
    std::function<void(float x, float y)> mark;
    std::function<void(float x1, float y1, float x2, float y2)> line;
    // The diffractometer preset asked when none is chosen yet; false when there is still none
    // (the fit of a searched peak list then gives up).
    std::function<bool()> diffractometer_preset;
};
Fit_Hooks &fit_hooks();

// Units of the run's files.
inline constexpr int Unit_Out = 7, Unit_New = 8, Unit_Ref = 15, Unit_Irf = 16, Unit_Rst = 17,
                     Unit_Ipc = 21, Unit_Zlt = 22;

// The name of {data}_PF.ZLT and of the other outputs' code: the name up to its last "."
// ("cvl" when it has none).
std::string file_code_of(const std::string &data_name);
// The fit's data file and format: those named in {code}_PF.ZLT when a result file is on
// screen, else those of the pattern in use. Left alone for a .pik job.
void choose_fit_data_file(const std::string &code);

// Runs the job; fail 1 when it ends without results (no point in the range, or a final Chi2
// below 1e-6).
void cwl_profile_fitting(int &fail);

// Whether a fit that did not converge goes on from where it stopped: the user's answer, or,
// with nobody at the desk (a command file), only while its Chi2 still falls. previous is the
// Chi2 of the call before (a huge value before the first).
bool continue_fit(float chi2, float &previous);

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
// The time-of-flight job in its parameter-file layout, onto an open unit; the lines after its
// head (dtt1, the global, background and peak lines), which the report also shows.
void write_tof_parameter_file(int unit, int jobt, int constr);
std::vector<std::string> tof_parameter_lines();

// The entry of every constant-wavelength fit: text blank or "fit_auto_single_peak".
void cwl_zolta_procedure(std::string_view text);
// One peak (mode blank or "CMD") or one Kalpha doublet of the anode the mode ends with ("CU",
// "MO", "CO", "FE") fitted in the plot window's x range, without a dialog; the pattern is
// given back as it was.
void fit_single_peak_procedure(std::string_view mode);
// The mouse of the plot window while a fit is requested, at (x, y) in data units; event
// 512 left click, 2048 right click, 4096 move.
inline constexpr int Left_Click = 512, Right_Click = 2048, Mouse_Move = 4096;
void cwl_zolta_proc(int event, float x, float y);
// The starting parameters of the fit held, edited and flagged in a modal dialog.
void cwl_dialog_box_zolta_parameters();
// The fit's {data}_PF.ZLT read and shown (data name up to its last ".", "_PF" kept once).
std::string fit_result_file_of(const std::string &data_name);

// The picture of the fit: observed, per-peak (CW, several peaks), calculated and difference
// curves and the peak marks, each also written to its curve file.
void cwl_fit_final_plot(std::span<const float> x, std::span<const float> yobs,
                        std::span<const float> ycalc, std::span<const float> sub, int n, int fail);
void tof_fit_final_plot(std::span<const float> t, std::span<const float> yobs,
                        std::span<const float> ycalc, int n, int fail);

// ---- Time of flight -------------------------------------------------------------------------

// Runs the time-of-flight job; fail 1 when it ends without results (no point in the range, or
// a final Chi2 below 1e-5).
void tof_profile_fitting(int &fail);
// {base}_PF.new and {base}_TOF.prf after a time-of-flight fit.
void tof_output_files(int n, std::span<const float> t, std::span<const float> yobs,
                      std::span<const float> ycalc);
// Asks for a time-of-flight .pik (or a refined .new) and, when its jobs say so, its data file,
// then runs its jobs; dialog_ok 0 when a dialog was cancelled or the file did not read.
void tof_profile_fitting_start(int &fail);
// The entry of every time-of-flight fit: from a file (fit_from_pik_file), from the peaks
// found (peaks_search_mode) or after the mouse selection.
void tof_zolta_procedure();
// The mouse of the plot window while a time-of-flight fit is requested, in data units; the
// frame's limits are checked by the caller.
void tof_zolta_proc(int event, float x, float y);
// The starting parameters of the time-of-flight fit held, edited and flagged in a dialog.
void tof_dialog_box_zolta_parameters();
// The time-of-flight twin of the report below.
void tof_zlt_output_window(float chi2, int n, std::span<const float> yobs,
                           std::span<const float> ycalc, std::span<const float> w);

// The report of the refined peaks in the fit window and the summary files the run opened.
void cwl_zlt_output_window(float chi2, int n, std::span<const float> yobs,
                           std::span<const float> ycalc, std::span<const float> w);

// TCH: the root of f on [x1, x2] by Brent's method; success_flag 0 (and one message box)
// when the ends do not bracket a root.
float zbrent(float (*f)(float), float x1, float x2, float tol);
float feta(float q);
float fgau(float g);
// Gaussian and Lorentzian parts of a pseudo-Voigt of FWHM h and mixing eta, and the integral
// breadths; false when a root search found no bracket.
struct Widths {
    float hg = 0, hl = 0, beta_g = 0, beta_l = 0, beta = 0;
};
bool split_widths(float h, float eta, Widths &w, bool stop_on_second);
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
