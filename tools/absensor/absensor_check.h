// The space-group check of absensor: the reflection readers (powder integrated intensities,
// single-crystal SHELX, free and CIF layouts), the marking of observed reflections, the test of
// every setting of a crystal system against the systematic absences, and the ranking written to
// the .spg file and the info window. Nothing here needs a window: messages go through a table
// that the program fills (absensor_check.cpp, absensor_read.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/foundation/vec3.h"

namespace lkrn_absensor {

using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

// The program state; every Run reads it afresh from the dialog.
struct Absensor_Input {
    std::string code;
    std::string title;
    std::string hkl_file;
    std::string cmdline_file;
    char crystal_system = 'M';
    char centring = 'y';
    bool centred_groups = true;
    float threshold = 3.0f;
    float nsigma = 3.0f;
    int format = 0;
    bool powder = false;
    bool cif = false;
    float lambda = 0.0f;
    Vec3 cell{0.0f, 0.0f, 0.0f};
    Vec3 angles{0.0f, 0.0f, 0.0f};
    float max_angle = 40.0f;
    float nfwhm = 1.5f;
    std::string work_dir;
    std::string suite_folder;
    std::string system_kind = "UNIX";
    char separator = '/';
    bool input_error = false;
};

// The message windows, installed by the program; tests record them.
struct Absensor_Messages {
    std::function<void(std::string_view)> error;
    std::function<void(std::string_view, std::string_view)> titled; // text, title
    std::function<void(std::string_view, std::optional<int>)> info_window;
};
inline Absensor_Messages Messages;

// The working arrays of one run, positions in file order.
struct Absensor_Reflections {
    std::vector<Vec3i> h;
    std::vector<short> good;
    std::vector<float> intensity;
    std::vector<float> sigma;
    std::vector<float> tth;
    std::vector<float> fwhm;
    void resize(int n);
};

// Reads the open unit in the layout of the powder flag and the format number. False when the
// check must stop (the message has been shown).
bool Read_Absensor_Reflections(int unit, std::string_view file_name, bool powder, int format,
                               float max_angle, float nfwhm, Absensor_Reflections &r, int &nref,
                               float &Imax, std::string &title);
// Leaves the unit at the first data line of the reflection loop; true for the nonius layout.
bool Read_CIF_Reflection_Items(int unit);
// Key "wave" or "symmetry"; the value blank when absent.
void Read_CIF_Diffraction_Header(int unit, std::string_view key, std::string &value);

// What the head of a reflection file sets in the dialog: the list entries are 1-based, zero
// leaves a list as it is; texts and numbers are set only when present.
struct Reflection_Header {
    int format_entry = 0; // list 1024
    int system_entry = 0; // list 1005
    std::optional<std::string> cell_text;
    std::optional<float> lambda;
    std::string lambda_text; // field 1022 as shown
};
// Reads the head of a chosen file into the state and tells what the dialog shows.
Reflection_Header Read_Reflection_Header(std::string_view file_name, bool cif,
                                         Absensor_Input &state);

// The whole check: reads, marks, tests, ranks and writes code.spg. A Program_Stop is thrown
// when too few good reflections remain (after the message).
void Check_Space_Groups(Absensor_Input &state);

// The command-line argument: work folder (changed to), input file and code.
void Read_Absensor_Command_Line(std::string_view arg, Absensor_Input &state);
// The keyword file named on the command line; sets the input error flag on failure.
void Read_Absensor_Input(Absensor_Input &state);
// The six numbers of the cell field into the state; false ("Bad Cell Parameters!" shown and the
// input error flag set) unless there are exactly six.
bool Read_Cell_Text(std::string_view text, Absensor_Input &state);

// The crystal-system name and the 1-based range of the settings table for a letter.
struct System_Range {
    std::string_view name;
    int first = 0;
    int last = -1;
};
System_Range crystal_system_range(char letter);

} // namespace lkrn_absensor
