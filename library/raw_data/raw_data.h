// Raw data files (numors) of the institute's neutron diffractometers: the block format
// every numor is written in, the numor records and their lists, the readers of the five
// powder instruments, the detector calibration files, the conversion of powder numors to a
// constant-step Diffraction_Pattern (summed cell by cell, or merged from detector cells and
// banks), the named-value numor record with its listing, the current diffractometer and its
// orientation, the data folders, the location of numors in the data tree, the single-crystal
// readers and the numor listings.
//
// One module with process-wide state (single-threaded programs): the error pair, the
// header-only switch, the block state of the last scan and block read, the calibration flag
// and the R92 cell order. Callers own every record they pass.
//
// Line numbers, block type indices (1 R, 2 A, 3 S, 4 F, 5 I, 6 J, 7 V), occurrence numbers,
// value positions, cells, frames and numor numbers are 1-based as the files count them; the
// C++ containers are 0-based, so value k of a block is Block_RValues[k - 1] and counts(c, f)
// is counts(c - 1, f - 1). Texts are stored without trailing blanks, cut to their width,
// except the block text lines of F, I and J blocks, kept as their 80 columns.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/foundation/dense_matrix.h"
#include "library/foundation/vec3.h"

namespace lkrn_raw_data {

// ---------------------------------------------------------------------------
// Module error state and block state (numor_blocks.cpp)
// ---------------------------------------------------------------------------
inline bool ERR_Numor = false;
inline std::string ERR_Numor_Mess;

void init_err_numor();

// True only during a Read_Powder_Numor (or single-crystal) call asked for the header.
inline bool Numor_Header_Only = false;

// Width of a numor line; longer lines are cut, shorter ones read as blank-padded.
inline constexpr int Numor_Line_Length = 80;

// Blocks of each type in the file last scanned (index 1..7 -> element 0..6).
inline std::array<int, 7> Block_Count{};

// Block_Position(t, k, e): marker line (e = 1) and last line (e = 2) of occurrence k of
// block type t; 0 for an occurrence the file does not have, beyond the extent included.
struct Block_Position_Type {
    int max_count = 0; // second extent; 0 when released
    std::vector<int> lines;
    bool allocated() const { return max_count > 0; }
    int operator()(int t, int k, int e) const {
        if (t < 1 || t > 7 || k < 1 || k > max_count || e < 1 || e > 2)
            return 0;
        return lines[index(t, k, e)];
    }
    int &at(int t, int k, int e) { return lines[index(t, k, e)]; }
    void release() {
        max_count = 0;
        std::vector<int>().swap(lines);
    }
    void allocate(int largest) {
        max_count = largest;
        lines.assign(static_cast<std::size_t>(7 * largest * 2), 0);
    }

private:
    std::size_t index(int t, int k, int e) const {
        return static_cast<std::size_t>((t - 1) + 7 * ((k - 1) + max_count * (e - 1)));
    }
};
inline Block_Position_Type Block_Position;

// Text lines of the block read last (R, A, S trimmed; F, I, J their 80 columns).
inline std::vector<std::string> Block_Text;
inline int Block_NText = 0;
// Values of the I or J block read last.
inline std::vector<int> Block_IValues;
inline int Block_NIValues = 0;
// Values of the F block read last.
inline std::vector<float> Block_RValues;
inline int Block_NRValues = 0;

// Blocks per type over lines 1..n of the list.
void Count_Numor_Blocks(std::span<const std::string> lines, int n);
// Block_Position from Block_Count, which must be current.
void Locate_Numor_Blocks(std::span<const std::string> lines, int n);

// Block readers: first is the marker line, last the block's last line.
void Read_Numor_R_Block(std::span<const std::string> lines, int first, int last, int &numor,
                        int &run_value);
// text receives the character value cut to text_length (80, or 1024 for R92's A blocks).
void Read_Numor_A_Block(std::span<const std::string> lines, int first, int last, int &char_count,
                        std::string &text, int text_length = Numor_Line_Length);
void Read_Numor_S_Block(std::span<const std::string> lines, int first, int last, int &s1, int &s2,
                        int &s3, int &s4, int &s6);
void Read_Numor_F_Block(std::span<const std::string> lines, int first, int last);
void Read_Numor_I_Block(std::span<const std::string> lines, int first, int last);
void Read_Numor_J_Block(std::span<const std::string> lines, int first, int last);
void Read_Numor_V_Block(std::span<const std::string> lines, int first, int last);

// ---------------------------------------------------------------------------
// Numor records and lists (numor_records.cpp)
// ---------------------------------------------------------------------------
struct Powder_Numor_Type {
    int numor = 0;
    int principal_angle = 0;
    int angle_calc_type = 0;
    std::string header;     // 32
    std::string instrument; // 12
    std::string title;      // 32
    std::string scan_type;  // 8
    std::array<float, 5> angles{};
    std::array<float, 3> scan{};
    float monitor = 0;
    float time = 0;
    float wavelength = 0;
    float setpoint_temp = 0;
    float regulated_temp = 0;
    float sample_temp = 0;
    float voltmeter = 0;
    float magnetic_field = 0;
    int pixel_count = 0;
    int frame_count = 0;
    int angle_count = 0;
    std::array<int, 11> int_values{};
    lkrn_dense_matrix::Dense_Matrix<float> frame_values; // (values per frame, frame_count)
    lkrn_dense_matrix::Dense_Matrix<float> counts;       // (pixel_count, frame_count)
};

struct SXTAL_Numor_Type {
    std::string file_name; // 512
    int numor = 0;
    int principal_angle = 0;
    int angle_calc_type = 0;
    std::string header;     // 32
    std::string instrument; // 12
    std::string title;      // 32
    std::string scan_type;  // 8
    std::array<float, 3> hmin{};
    std::array<float, 3> hmax{};
    std::array<float, 5> angles{};
    std::array<std::array<float, 3>, 3> ub{}; // ub[i][j]: row i, column j
    std::array<float, 3> dh{};
    std::array<float, 3> scan{};
    float preset = 0;
    float wavelength = 0;
    float extra_value = 0;
    float coupling_factor = 0;
    float setpoint_temp = 0;
    float regulated_temp = 0;
    float sample_temp = 0;
    float voltmeter = 0;
    float magnetic_field = 0;
    int pixel_count = 0;
    int frame_count = 0;
    int angle_count = 0;
    std::array<int, 11> int_values{};
    int header_lines = 0;
    int frame_lines = 0;
    std::vector<int> selected_frames;
    lkrn_dense_matrix::Dense_Matrix<float> frame_values; // (values per frame, frame_count)
    lkrn_dense_matrix::Dense_Matrix<float> counts;       // (pixel_count, frame_count)
};

void Init_Powder_Numor(Powder_Numor_Type &num, std::optional<int> angle_count = std::nullopt,
                       std::optional<int> pixel_count = std::nullopt,
                       std::optional<int> frame_count = std::nullopt);
void Init_SXTAL_Numor(SXTAL_Numor_Type &num, std::optional<int> angle_count = std::nullopt,
                      std::optional<int> pixel_count = std::nullopt,
                      std::optional<int> frame_count = std::nullopt);
// Note the order: pixels before angles here.
void Allocate_Powder_Numors(int count, std::optional<int> pixel_count,
                            std::optional<int> angle_count, std::optional<int> frame_count,
                            std::vector<Powder_Numor_Type> &list);
void Allocate_SXTAL_Numors(int count, std::optional<int> pixel_count,
                           std::optional<int> angle_count, std::optional<int> frame_count,
                           std::vector<SXTAL_Numor_Type> &list);

// ---------------------------------------------------------------------------
// Powder numor readers (numor_powder.cpp)
// ---------------------------------------------------------------------------
// instrument: R5K, R5M, R6K, T8 or R92 (case-blind, leading blanks ignored, 4 characters).
void Read_Powder_Numor(std::string_view file_path, std::string_view instrument,
                       Powder_Numor_Type &numor, std::optional<bool> header_only = std::nullopt);
void Read_Numor_R5K(std::string_view file_path, Powder_Numor_Type &numor);
void Read_Numor_R5M(std::string_view file_path, Powder_Numor_Type &numor);
void Read_Numor_R6K(std::string_view file_path, Powder_Numor_Type &numor);
void Read_Numor_T8(std::string_view file_path, Powder_Numor_Type &numor);
void Read_Numor_R92(std::string_view file_path, Powder_Numor_Type &numor);

// ---------------------------------------------------------------------------
// Detector calibration files (numor_calibration.cpp)
// ---------------------------------------------------------------------------
struct Detector_Calibration_Type {
    std::string instrument; // 12
    int n_detectors = 0;
    int n_points = 0;
    std::vector<float> positions;                        // (n_detectors)
    lkrn_dense_matrix::Dense_Matrix<float> efficiencies; // (n_points, n_detectors)
    lkrn_dense_matrix::Dense_Matrix<char> active;        // (n_points, n_detectors), 0 or 1
};

// False at the start of every calibration reader, true after a complete read.
inline bool Calibration_Read = false;
// Cell numbers (1-based) of the last R92 file by increasing position.
inline std::vector<int> R92_Cell_Order;

void Read_Calibration_File(std::string_view file, std::string_view instrument,
                           Detector_Calibration_Type &calib);
void Read_Calibration_R5K(std::string_view file, Detector_Calibration_Type &calib);
void Read_Calibration_R6K(std::string_view file, Detector_Calibration_Type &calib);
void Read_Calibration_T8(std::string_view file, Detector_Calibration_Type &calib);
void Read_Calibration_R92(std::string_view file, Detector_Calibration_Type &calib);

// ---------------------------------------------------------------------------
// Powder numors to pattern (numor_pattern.cpp) and multi-detector merges
// (numor_merge.cpp). active holds one flag per numor of the list.
// calib_positions and calib_order are switches: only true counts.
// ---------------------------------------------------------------------------
void Powder_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int count,
                              std::span<const bool> active,
                              lkrn_patterns::Diffraction_Pattern &pattern,
                              std::optional<float> norm_value = std::nullopt,
                              std::optional<int> bank = std::nullopt,
                              const Detector_Calibration_Type *calibration = nullptr,
                              bool calib_positions = false, bool calib_order = false);
void Sum_Powder_Numors(std::span<const Powder_Numor_Type> numors, int count,
                       std::span<const bool> active, Powder_Numor_Type &summed,
                       const Detector_Calibration_Type *calibration = nullptr);
void Numor_To_Pattern(const Powder_Numor_Type &numor, lkrn_patterns::Diffraction_Pattern &pattern,
                      std::optional<float> norm_value = std::nullopt,
                      const Detector_Calibration_Type *calibration = nullptr,
                      bool calib_positions = false, bool calib_order = false);
void R5K_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int count,
                           std::span<const bool> active,
                           lkrn_patterns::Diffraction_Pattern &pattern,
                           std::optional<float> norm_value = std::nullopt,
                           const Detector_Calibration_Type *calibration = nullptr);
void T8_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int count,
                          std::span<const bool> active, lkrn_patterns::Diffraction_Pattern &pattern,
                          std::optional<float> norm_value = std::nullopt,
                          std::optional<int> bank = std::nullopt,
                          const Detector_Calibration_Type *calibration = nullptr);

// ---------------------------------------------------------------------------
// Named-value numor record (numor_info.cpp)
// ---------------------------------------------------------------------------
struct Text_Values_Type {
    int count = 0;
    std::vector<std::string> names;  // 40
    std::vector<std::string> values; // 80
};
struct Real_Values_Type {
    int count = 0;
    std::vector<std::string> names; // 40
    std::vector<float> values;
};
struct Int_Values_Type {
    int count = 0;
    std::vector<std::string> names; // 40; one name for counts_info
    std::vector<int> values;
};

struct Numor_Info_Type {
    int numor = 0;
    std::string instrument; // 4
    std::string exp_name;   // 10
    std::string date;       // 20
    std::string title;      // 80
    Text_Values_Type sample_info;
    Real_Values_Type optics_params;
    Real_Values_Type mono_motors;
    Real_Values_Type diff_motors;
    Real_Values_Type detector_params;
    Int_Values_Type acq_flags;
    Real_Values_Type acq_params;
    Real_Values_Type sample_status;
    Int_Values_Type counts_info;
    Real_Values_Type spare_values;
};

void Read_Numor_Info_R92(std::string_view file_name, Numor_Info_Type &info);
// To the open unit, or to the standard output (unit 6) when absent.
void Write_Numor_Info(const Numor_Info_Type &info, std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------
// Current instrument and orientation (numor_instrument.cpp, numor_instrument_file.cpp)
// ---------------------------------------------------------------------------
// Texts are stored left-adjusted without trailing blanks, cut to their width (in the
// comments); an unset text is empty and is written as blanks.
struct Diffractometer_Type {
    std::string info;       // 80
    std::string name;       // 12
    std::string geom;       // 15; "Laue" in it (case as written) marks a Laue instrument
    std::string bl_frame;   // 6
    std::string dist_units; // 4
    std::string angl_units; // 4
    std::string det_type;   // 30
    float dist_sdetr = 0;
    float lambda_min = 0;
    float lambda_max = 0;
    float vert_size = 0;
    float horiz_size = 0;
    float anode_gap = 0;
    float cathode_gap = 0;
    int vert_pxel = 0;
    int horiz_pxel = 0;
    int geom_code = 0;
    int ipsd = 0;
    lkrn_vec3::Vec3 e1{};
    lkrn_vec3::Vec3 e2{};
    lkrn_vec3::Vec3 e3{};
    int number_ang = 0;                                // 0..15
    std::array<std::string, 15> ang_names;             // 12 each
    std::array<std::array<float, 2>, 15> ang_limits{}; // [motor][0 minimum, 1 maximum]
    std::array<float, 15> ang_offsets{};
    int number_disp = 0;                                // 0..10
    std::array<std::string, 10> disp_names;             // 12 each
    std::array<std::array<float, 2>, 10> disp_limits{}; // [motor][0 minimum, 1 maximum]
    std::array<float, 10> disp_offsets{};
    lkrn_vec3::Vec3 det_offset{};
    // Relative efficiency of each pixel, (horiz_pxel, vert_pxel); empty when not allocated.
    lkrn_dense_matrix::Dense_Matrix<float> alphas;
};

struct Orient_Type {
    bool orient_set = false;
    float wave = 0;            // angstroms
    lkrn_vec3::Mat3 ub{};      // the accepted UB already multiplied by the setting matrix
    lkrn_vec3::Mat3 ub_inv{};  // inverse of ub
    lkrn_vec3::Mat3 setting{}; // columns e1, e2, e3
};

inline Diffractometer_Type Current_Instrm;
inline Orient_Type Current_Orient;
// True once an instrument was read or a built-in one set; never reset.
inline bool Current_Instrm_Set = false;

void Read_Current_Instrm(std::string_view file_name);
// "Singular UB or Setting Matrix" when det(setting x ub) is below 1.0E-5 in magnitude.
void Set_Current_Instrm_UB(float wave, const lkrn_vec3::Mat3 &ub,
                           std::optional<lkrn_vec3::Mat3> setting = std::nullopt);
// file_form: the instrument-definition file; otherwise the information listing. The
// caller opens the unit (6, the standard output, when absent).
void Write_Current_Instrm(std::optional<int> unit = std::nullopt, bool file_form = false);
// Stores wave and ub in the instrument file (its old content kept in file_name + ".bak")
// and makes them the current orientation.
void Update_Current_Instrm_UB(std::string_view file_name, const lkrn_vec3::Mat3 &ub, float wave);
// laue: the built-in Laue instrument (band: its wavelength band, 0.7 to 5.5 when absent);
// otherwise the built-in four-circle instrument.
void Set_Default_Instrm(bool laue = false, std::optional<std::array<float, 2>> band = std::nullopt);

// ---------------------------------------------------------------------------
// Data, instrument and temporary folders (numor_folders.cpp). A folder that is set ends
// with "/"; paths given with "\" separators are kept as given.
// ---------------------------------------------------------------------------
inline std::string Numor_Data_Dir = "c:/diffraction_Windows/qvrdata/";
inline std::string Numor_Temp_Dir = "c:/diffraction_Windows/qvrdata/";
inline std::string Instrm_Dir;
inline std::string Instrm_Geom_Dir;
inline bool Data_Dir_Exists = false;
inline bool Temp_Dir_Exists = false;
inline bool Instrm_Dir_Exists = false;
inline bool Instrm_Geom_Dir_Exists = false;
// The data server's share used as the data folder when QVRDATA is not set: a setting of
// the site, blank (no data folder) unless a program sets it.
inline std::string Numor_Data_Share;

void Set_Numor_Data_Dir(std::string_view path);
void Set_Instrm_Directory(std::optional<std::string_view> working_dir = std::nullopt,
                          std::optional<std::string_view> instrument = std::nullopt,
                          std::optional<int> year = std::nullopt,
                          std::optional<int> cycle = std::nullopt);
void Set_Instrm_Geometry_Directory(std::optional<std::string_view> path = std::nullopt);
// QVRDATA, else Numor_Data_Share.
void Set_Default_Data_Dir();
// TEMP, TMP, USERPROFILE, then TMPDIR, then the system's temporary folder.
void Set_Default_Temp_Dir();
void Set_Default_Data_Dirs();

// ---------------------------------------------------------------------------
// Numor file location and frame access (numor_locate.cpp)
// ---------------------------------------------------------------------------
// Program and options that write an expanded ".Z" numor to the standard output, words
// separated by blanks; "7z e -y -so" when blank at the first location.
inline std::string Unzip_Command;
// Two-digit year and cycle (1..7) of the last cycle folder of the backward search.
inline int Search_Year = 0;
inline int Search_Cycle = 0;

// path: the plain file to read (blank when none was found); data_path: the file found in
// the data tree (with ".Z" for a compressed one).
void Locate_Numor_File(int numor, std::string_view instrument, std::string &path,
                       std::optional<int> year = std::nullopt,
                       std::optional<int> cycle = std::nullopt, std::string *data_path = nullptr);
void Set_Unzip_Command(std::string_view command);
void Next_Year_Cycle(std::string &name, std::optional<bool> first = std::nullopt);
// Measures a single-crystal numor file; on success the file is left open and rewound.
void Count_Numor_Lines(std::string_view file_name, int &header_lines, int &frame_lines);
// Frame (1..frame_count) of the numor as an image shaped (horiz_pxel, vert_pxel) of the
// current instrument by the caller; orientation 1..4.
void Numor_Frame_To_Image(int frame, int orientation, const SXTAL_Numor_Type &numor,
                          lkrn_dense_matrix::Dense_Matrix<float> &image,
                          std::optional<bool> apply_alphas = std::nullopt);

// ---------------------------------------------------------------------------
// Single-crystal numor readers (numor_sxtal.cpp) and the frame-streaming reader
// (numor_q58.cpp)
// ---------------------------------------------------------------------------
// instrument: Q2, Q13, Q47 or Q58 (case-blind, leading blanks ignored); frames: the frame
// selection of the Q58 reader.
void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument,
                      SXTAL_Numor_Type &numor, std::optional<bool> header_only = std::nullopt,
                      std::optional<std::span<const int>> frames = std::nullopt);
void Read_Numor_Q2(std::string_view file_name, SXTAL_Numor_Type &numor);
void Read_Numor_Q13(std::string_view file_name, SXTAL_Numor_Type &numor);
void Read_Numor_Q47(std::string_view file_name, SXTAL_Numor_Type &numor);
// Keeps the file open between calls; the header is parsed again only for another file.
void Read_Numor_Q58(std::string_view file_name, SXTAL_Numor_Type &numor,
                    std::optional<std::span<const int>> frames = std::nullopt);

// ---------------------------------------------------------------------------
// Numor listings (numor_listings.cpp): to the open unit, or unit 6 when absent.
// ---------------------------------------------------------------------------
void Write_Numor_Header(const Powder_Numor_Type &numor, std::optional<int> unit = std::nullopt);
void Write_Powder_Numor_Info(const Powder_Numor_Type &numor,
                             std::optional<int> unit = std::nullopt);
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type &numor, std::optional<int> unit = std::nullopt);
void Write_SXTAL_Numor_Frames(const SXTAL_Numor_Type &numor,
                              std::optional<int> unit = std::nullopt);

} // namespace lkrn_raw_data
