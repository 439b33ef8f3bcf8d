// What a dialog edits comes back from the saved file: a control file is opened in the editor,
// a dialog is opened from its button as a user would and accepted (with a value typed or none),
// the file is saved, and kstr's reader of the saved file gives the value typed and every other
// value of the model as it was. The files span the data kinds and hold phases at the limits
// of the model (one phase of 816 atoms; phases of every atom model made larger than any
// dialog grid smaller than the model would hold).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/background_definition_dialog.h"
#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/background_points_dialog.h"
#include "editor/dialogs/conical_atoms_dialog.h"
#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/excluded_regions_dialog.h"
#include "editor/dialogs/further_parameters_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/instrumental_dialog.h"
#include "editor/dialogs/integrated_intensities_dialog.h"
#include "editor/dialogs/magnetic_atoms_dialog.h"
#include "editor/dialogs/magnetic_sets_atoms_dialog.h"
#include "editor/dialogs/microstructure_dialog.h"
#include "editor/dialogs/nuclear_magnetic_atoms_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phases_dialog.h"
#include "editor/dialogs/profile_data_dialog.h"
#include "editor/dialogs/profile_parameters_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/dialogs/rigid_body_atoms_dialog.h"
#include "editor/dialogs/scattering_sets_dialog.h"
#include "editor/dialogs/shift_parameters_dialog.h"
#include "editor/dialogs/symmetry_dialog.h"
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"
#include "editor/dialogs/vector_dialogs.h"
#include "editor/shell/general_dialog.h"
#include "editor/shell/output_dialog.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/wint_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/engine/control_file/write_pcr_support.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

const fs::path Checkout = fs::path(LATKERN_TEST_DATA) / ".." / "..";

// The values a dialog was given, by their names in the snapshot of the model.
using Typed = std::map<std::string, float>;

// How a user reaches the dialog: a button of the main window, and where that button opens a
// dialog of its own (the parent), the button of the parent's page that opens this one.
struct Route {
    int main_button;
    int parent; // 0: the main window's button opens the dialog
    int holder; // the parent's page holding the button
    int button;
    int dialog;
};

struct Case {
    std::string name;
    const char *pcr;                  // under the checkout
    std::vector<const char *> beside; // folders of the checkout whose files it needs
    int extra_atoms;                  // copies of phase 1's first atom added to the file
    Route route;
    // What the user types before OK, in the dialog made current; the values typed.
    Typed (*type)() = nullptr;
    // A change of the file's text before it is opened, or null.
    std::string (*edit)(const std::string &) = nullptr;
};

std::string zeroed_codes(std::string line) {
    for (char &c : line)
        if (c >= '1' && c <= '9')
            c = '0';
    return line;
}

// Phase 1 with n more atoms: copies of its first atom (a line of values and one of codes),
// labelled X1, X2 ... and refining nothing, right after it.
std::string with_more_atoms(const std::string &text, int n) {
    auto lines = lkrn_test::lines_of(text);
    std::size_t header = 0;
    while (header < lines.size() && lines[header].rfind("!Nat Dis Ang", 0) != 0)
        ++header;
    std::size_t first = header;
    while (first < lines.size() && lines[first].rfind("!Atom", 0) != 0)
        ++first;
    while (first < lines.size() && lines[first].rfind("!", 0) == 0)
        ++first;
    if (header + 1 >= lines.size() || first + 1 >= lines.size()) {
        ADD_FAILURE() << "no atom block";
        return text;
    }
    std::string &counts = lines[header + 1];
    const int nat = std::stoi(counts.substr(0, 4));
    counts.replace(0, 4, lkrn_runtime::write_fmt("(i4)", {nat + n}));
    std::vector<std::string> added;
    for (int k = 1; k <= n; ++k) {
        std::string values = lines[first];
        const std::string label = "X" + lkrn_runtime::int_text(k);
        values.replace(0, 6, label + std::string(6 - label.size(), ' '));
        added.push_back(values);
        added.push_back(zeroed_codes(lines[first + 1]));
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first + 2), added.begin(),
                 added.end());
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        ADD_FAILURE() << "no " << from;
    else
        text.replace(at, from.size(), to);
    return text;
}

// The PbSO4 group as a Z-matrix (option 4 of its first atom): its atoms name the atoms they
// are bound to in the columns that hold the orientation of the first.
std::string as_z_matrix(const std::string &text) {
    std::string out = replaced(text, "0.50000  1.00000  3.00000", "0.50000  4.00000  3.00000");
    for (const auto &[label, connected] :
         {std::pair{"S2     O        0.00000  0.00000  0.00000  0.78957  0.50000   0   0   0",
                    "   1   0   0"},
          std::pair{"S3     O        0.00000  0.00000  0.00000  0.78957  0.50000   0   0   0",
                    "   1   2   0"},
          std::pair{"S4     O        0.00000  0.00000  0.00000  0.78957  1.00000   0   0   0",
                    "   1   2   3"}}) {
        const std::string line = label;
        out = replaced(out, line, line.substr(0, line.size() - 12) + connected);
    }
    return out;
}

// Every number of the file given digits in its last two places and two more past what it
// holds, beyond what the dialogs' cells show and what kstr writes; zeros on lines of values
// too. Comments, the title, lines with a slash (paths, operators) and the zeros of lines of
// whole numbers (codewords, flags written as reals) stay.
std::string with_more_digits(const std::string &text) {
    static const std::regex number(R"((^|[ ,(])(-?[0-9]+)\.([0-9]+)(?=$|[ ,)]))");
    std::string out;
    bool title = true;
    for (const auto &line : lkrn_test::lines_of(text)) {
        if (title || line.empty() || line[0] == '!' || line.find('/') != std::string::npos) {
            title = false;
            out += line + "\n";
            continue;
        }
        bool whole = true;
        for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m)
            whole = whole && (*m)[3].str().find_first_not_of('0') == std::string::npos;
        std::string edited;
        auto at = line.cbegin();
        for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m) {
            const auto &integral = (*m)[2];
            std::string decimals = (*m)[3].str();
            const bool zero = std::stod(integral.str() + "." + decimals) == 0.0;
            edited.append(at, integral.second);
            edited += ".";
            if (zero && (whole || decimals.size() <= 2)) {
                edited += decimals;
            } else {
                if (decimals.size() >= 3)
                    decimals.replace(decimals.size() - 2, 2, "37");
                edited += decimals + "37";
            }
            at = (*m)[3].second;
        }
        edited.append(at, line.cend());
        out += edited + "\n";
    }
    return out;
}

// The Brindley factor and the surface-roughness terms of a phase with a line of special
// controls, to the four decimals kstr writes and past the three the dialog shows.
std::string with_four_decimal_contribution(const std::string &text) {
    return replaced(text, " 1.0000  0.0000  0.0000  0.0000", " 0.8125  0.0000  0.0125  0.0375");
}

// The two patterns weighed a third and two thirds, to more decimals than the weight field shows.
std::string with_thirds_weights(const std::string &text) {
    return replaced(text, "W_PAT   1.000 1.000", "W_PAT   0.3333333 0.6666667");
}

// MnO's propagation vector given to seven decimals, as kstr writes it.
std::string with_seven_decimals(const std::string &text) {
    return replaced(text, "   0.5000000   0.5000000   0.5000000",
                    "   0.3333333   0.1428571   0.5000000");
}

// The same vector with its opposite added (Nvk negative).
std::string with_minus_k_seven_decimals(const std::string &text) {
    return with_seven_decimals(replaced(text, "283.7496   1   0", "283.7496  -1   0"));
}

// MnO with 60 propagation vectors, each a line of components and one of codes.
std::string with_60_vectors(const std::string &text) {
    std::string out = replaced(text, "283.7496   1   0", "283.7496  60   0");
    std::string vectors;
    for (int k = 2; k <= 60; ++k)
        vectors += lkrn_runtime::write_fmt("(3f12.7,10x,a,i2)",
                                           {0.5f, 0.0078125f * k, 0.5f, "Propagation Vector ", k}) +
                   "\n    0.000000    0.000000    0.000000\n";
    const std::string first = "   0.5000000          Propagation Vector  1\n"
                              "    0.000000    0.000000    0.000000\n";
    return replaced(out, first, first + vectors);
}

// The TLS block of the sulphate with further parameters after its 21, N in all.
template <int N> std::string with_further(const std::string &text) {
    std::string out = replaced(text, "   5   0   0   4   0   0  21",
                               "   5   0   0   4   0   0" + lkrn_runtime::write_fmt("(i4)", {N}));
    std::string more;
    for (int k = 22; k <= N; ++k)
        more += lkrn_runtime::write_fmt("(a,i3.3,a,f9.5,f9.2)",
                                        {"P", k, "_RGB1     ", 0.0001f * k, 0.0f}) +
                "\n";
    const std::string last = "S32_RGB1          0.00000     0.00\n";
    return replaced(out, last, last + more);
}

// The last further parameter's value, typed.
Typed last_further_value() {
    const int row = w::WGridInfoRows(v::Fur_Grid);
    w::WGridPutCellString(v::Fur_Grid, 2, row, "0.7777");
    return {{"Phase_Param_Table(1," + lkrn_runtime::int_text(t::Fixed_Phase_Slots + row) + ",1)",
             0.7777f}};
}

// PbSO4's symmetry-mode phase with 600 polarisation vectors and 520 modes.
std::string with_600_vectors_520_modes(const std::string &text) {
    std::string out =
        replaced(text, "   5   0   0   6   0   0   1", "   5   0   0   6   0   0 520");
    std::string vectors =
        "V_MODES  600\n! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n";
    for (int k = 1; k <= 600; ++k)
        vectors += lkrn_runtime::write_fmt("(i4,2x,a,3f10.6,f12.6)",
                                           {1 + (k - 1) % 520,
                                            k % 2 ? "Pb      GM1+        " : "S       GM1+        ",
                                            0.00001f * k, 0.0f, 0.0f, 1.0f}) +
                   "\n";
    out = replaced(
        out,
        "V_MODES    2\n! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n"
        "   1  Pb      GM1+          0.010000  0.000000  0.000000    1.000000\n"
        "   1  S       GM1+          0.000000  0.000000  0.010000    1.000000\n",
        vectors);
    std::string modes = "A_MODES  520\n";
    for (int k = 1; k <= 520; ++k)
        modes +=
            lkrn_runtime::write_fmt("(6x,a,i3.3,14x,f10.6,4x,f10.6)", {"A", k, 0.001f * k, 0.0f}) +
            "\n";
    return replaced(out, "A_MODES    1\n      A1                  0.000000      0.000000\n", modes);
}

// The last mode's amplitude, typed.
Typed last_mode_amplitude() {
    w::WGridPutCellString(v::Sm_Mode_Grid, 2, 520, "0.4321");
    return {{"Phase_Param_Table(1," + lkrn_runtime::int_text(t::Fixed_Phase_Slots + 520) + ",1)",
             0.4321f}};
}

// A line of codewords: whole numbers written with decimals, one of them a parameter's
// (10 or more).
bool is_code_line(const std::string &line) {
    std::istringstream in(line);
    std::string word;
    bool any = false, coded = false;
    while (in >> word) {
        const std::size_t dot = word.find('.');
        if (dot == std::string::npos || word.find_first_not_of("0", dot + 1) != std::string::npos)
            return false;
        any = true;
        coded = coded || std::abs(std::stof(word)) >= 10.0f;
    }
    return any && coded;
}

// PbSO4 as the 16 phases the model holds: the phase block again 15 times, each copy named
// apart and refining nothing.
std::string with_16_phases(const std::string &text) {
    const std::size_t from = text.find("!-------------------------------------------------------"
                                       "------------------------\n!  Data for PHASE");
    const std::size_t to = text.find("!  2Th1/TOF1");
    if (from == std::string::npos || to == std::string::npos) {
        ADD_FAILURE() << "no phase block";
        return text;
    }
    const std::string block = text.substr(from, to - from);
    std::string copies;
    for (int k = 2; k <= 16; ++k) {
        std::string copy =
            replaced(block, "\nPbSO4\n", "\nPbSO4_" + lkrn_runtime::int_text(k) + "\n");
        std::string fixed;
        std::size_t at = 0;
        for (std::size_t end; (end = copy.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = copy.substr(at, end - at);
            fixed += (is_code_line(line) ? zeroed_codes(line) : line) + "\n";
        }
        copies += fixed;
    }
    const std::string head = replaced(text.substr(0, to), "   1   0   1   0   0   0   0",
                                      "  16   0   1   0   0   0   0");
    return head + copies + text.substr(to);
}

// The last atom's X of the atoms dialog, typed.
Typed last_atom_x() {
    const int row = w::WGridInfoRows(v::At_Grid);
    w::WGridPutCellString(v::At_Grid, 3, row, "0.12345");
    return {{"Atom_Param_Table(" + lkrn_runtime::int_text(row) + ",1,0)", 0.12345f}};
}

// The atoms dialog of phase 1's atom model, from its button on the phase's page.
// The orientation angle theta of the first rigid group, typed.
Typed group_theta() {
    w::WGridPutCellString(v::Rb_Block_Grid, 9, 1, "5.00000");
    return {{"Atom_Param_Table(2,7,0)", 5.0f}};
}

constexpr Route Atoms_Of(int dialog) {
    return {v::Btn_Refinement, v::Refinement_Info_Dialog, v::Refinement_Phase_Pages[0],
            v::Ref_Atoms, dialog};
}

constexpr Route Kvectors = {v::Btn_Refinement, v::Refinement_Info_Dialog,
                            v::Refinement_Phase_Pages[0], v::Ref_Kvectors, v::Kvectors_Dialog};

constexpr Route Further = {v::Btn_Refinement, v::Refinement_Info_Dialog,
                           v::Refinement_Phase_Pages[0], v::Ref_Further, v::Further_Info_Dialog};

const std::vector<Case> Cases = {
    // The atoms dialogs at their limits: more atoms in one phase than a grid of 500 rows shows.
    {"atoms_816",
     "tests/data/pbso4_supercells/pbso4x_p1_17x2x1.pcr",
     {"examples/pbso4x"},
     0,
     Atoms_Of(v::Atoms_Info_Dialog)},
    {"atoms_816_last_x",
     "tests/data/pbso4_supercells/pbso4x_p1_17x2x1.pcr",
     {"examples/pbso4x"},
     0,
     Atoms_Of(v::Atoms_Info_Dialog),
     last_atom_x},
    {"atoms_neutron_600", "examples/pbso4n/pbso4n.pcr", {}, 595, Atoms_Of(v::Atoms_Info_Dialog)},
    {"atoms_tof_600", "examples/lab6tof/lab6tof.pcr", {}, 598, Atoms_Of(v::Atoms_Info_Dialog)},
    {"atoms_single_crystal_600",
     "tests/data/single_crystal/nacl.pcr",
     {},
     598,
     Atoms_Of(v::Atoms_Info_Dialog)},
    {"nuclear_magnetic_atoms_600",
     "examples/lamno3n/lamno3n.pcr",
     {},
     596,
     Atoms_Of(v::Nuclear_Magnetic_Atoms_Info_Dialog)},
    // The rigid groups' position and orientation belong to their first atom; the other
    // atoms keep their own columns (a Z-matrix's bonds among them).
    {"rigid_body_atoms",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog)},
    {"rigid_body_tls",
     "tests/data/rigid_bodies/pbso4n_tls.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog)},
    {"rigid_body_z_matrix",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog),
     nullptr,
     as_z_matrix},
    {"rigid_body_theta",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog),
     group_theta},
    {"rigid_body_atoms_600",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     595,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog)},
    // The propagation vectors as kstr writes them (seven decimals), and as many as it holds.
    {"kvectors_seven_decimals",
     "tests/data/curvista/mno_mic.pcr",
     {},
     0,
     Kvectors,
     nullptr,
     with_seven_decimals},
    {"kvectors_minus_k_seven_decimals",
     "tests/data/curvista/mno_mic.pcr",
     {},
     0,
     Kvectors,
     nullptr,
     with_minus_k_seven_decimals},
    {"kvectors_60", "tests/data/curvista/mno_mic.pcr", {}, 0, Kvectors, nullptr, with_60_vectors},
    // The further parameters of a rigid-body phase, as many as kstr reads.
    {"further_150",
     "tests/data/rigid_bodies/pbso4n_tls.pcr",
     {"examples/pbso4n"},
     0,
     Further,
     nullptr,
     with_further<150>},
    {"further_999",
     "tests/data/rigid_bodies/pbso4n_tls.pcr",
     {"examples/pbso4n"},
     0,
     Further,
     nullptr,
     with_further<999>},
    {"further_150_last_value",
     "tests/data/rigid_bodies/pbso4n_tls.pcr",
     {"examples/pbso4n"},
     0,
     Further,
     last_further_value,
     with_further<150>},
    {"symmetry_modes_600_vectors_520_modes",
     "tests/data/editor_dialogs/pbso4n_modes.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Symmetry_Modes_Atoms_Info_Dialog),
     nullptr,
     with_600_vectors_520_modes},
    {"symmetry_modes_520_last_amplitude",
     "tests/data/editor_dialogs/pbso4n_modes.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Symmetry_Modes_Atoms_Info_Dialog),
     last_mode_amplitude,
     with_600_vectors_520_modes},
    {"contribution_four_decimals",
     "tests/data/symmetry_modes/srtio3_tilt.pcr",
     {},
     0,
     {v::Btn_Phases, v::Phases_Info_Dialog, v::Phases_Info_Dialog, v::Ph_Contribution,
      v::Contribution_Info_Dialog},
     nullptr,
     with_four_decimal_contribution},
    {"patterns_weights_in_thirds",
     "examples/pbso4nx/pbso4nx.pcr",
     {},
     0,
     {v::Btn_Patterns, 0, 0, 0, v::Patterns_Info_Dialog},
     nullptr,
     with_thirds_weights},
    {"patterns_weights_in_thirds_tof_banks",
     "tests/data/data_files/lab6tof_two_banks.pcr",
     {},
     0,
     {v::Btn_Patterns, 0, 0, 0, v::Patterns_Info_Dialog},
     nullptr,
     with_thirds_weights},
    {"patterns_weights_in_thirds_single_crystal_powder",
     "tests/data/single_crystal/pbso4x_nacl_joint.pcr",
     {},
     0,
     {v::Btn_Patterns, 0, 0, 0, v::Patterns_Info_Dialog},
     nullptr,
     with_thirds_weights},
    {"symmetry_modes_atoms_600",
     "tests/data/editor_dialogs/pbso4n_modes.pcr",
     {"examples/pbso4n"},
     595,
     Atoms_Of(v::Symmetry_Modes_Atoms_Info_Dialog)},
};

// The section dialogs a route may open, for the routes whose dialog depends on the file.
constexpr int Section_Dialogs[] = {v::Atoms_Info_Dialog,
                                   v::Magnetic_Atoms_Info_Dialog,
                                   v::Conical_Atoms_Info_Dialog,
                                   v::Nuclear_Magnetic_Atoms_Info_Dialog,
                                   v::Magnetic_Sets_Atoms_Info_Dialog,
                                   v::Rigid_Body_Atoms_Info_Dialog,
                                   v::Symmetry_Modes_Atoms_Info_Dialog,
                                   v::Profile_Info_Dialog,
                                   v::Intensities_Info_Dialog,
                                   v::Background_Points_Info_Dialog,
                                   v::Background_Definition_Info_Dialog};

bool click(int dialog, int button) {
    auto *b = qobject_cast<QPushButton *>(w::detail::field_widget(dialog, button));
    if (b)
        b->click();
    return b != nullptr;
}

// Every dialog a button leads to, accepted with nothing typed, on a file of each data kind.
struct Named_Route {
    const char *name;
    Route route;
};
constexpr int Patterns = v::Patterns_Info_Dialog, Phases = v::Phases_Info_Dialog,
              Refinement = v::Refinement_Info_Dialog;
constexpr int Pattern_1_Page = v::Refinement_Pattern_Pages[0],
              Phase_1_Page = v::Refinement_Phase_Pages[0];
const std::vector<Named_Route> Routes = {
    {"general", {v::Btn_General, 0, 0, 0, v::General_Info_Dialog}},
    {"patterns", {v::Btn_Patterns, 0, 0, 0, Patterns}},
    {"profile_data",
     {v::Btn_Patterns, Patterns, Patterns, v::Pat_Profile, v::Profile_Data_Dialog_Number}},
    {"pattern_background",
     {v::Btn_Patterns, Patterns, Patterns, v::Pat_Background, v::Background_Info_Dialog}},
    {"excluded_regions",
     {v::Btn_Patterns, Patterns, Patterns, v::Pat_Excluded, v::Excluded_Regions_Dialog}},
    {"geometry", {v::Btn_Patterns, Patterns, Patterns, v::Pat_Geometry, v::Geometry_Info_Dialog}},
    {"scattering_sets",
     {v::Btn_Patterns, Patterns, Patterns, v::Pat_Scattering, v::Scattering_Sets_Dialog_Number}},
    {"phases", {v::Btn_Phases, 0, 0, 0, Phases}},
    {"contribution",
     {v::Btn_Phases, Phases, Phases, v::Ph_Contribution, v::Contribution_Info_Dialog}},
    {"symmetry", {v::Btn_Phases, Phases, Phases, v::Ph_Symmetry, v::Symmetry_Info_Dialog}},
    {"refinement", {v::Btn_Refinement, 0, 0, 0, Refinement}},
    {"background", {v::Btn_Refinement, Refinement, Pattern_1_Page, v::Ref_Background, 0}},
    {"instrumental",
     {v::Btn_Refinement, Refinement, Pattern_1_Page, v::Ref_Instrumental,
      v::Instrumental_Info_Dialog}},
    {"microabsorption",
     {v::Btn_Refinement, Refinement, Pattern_1_Page, v::Ref_Microabsorption,
      v::Microabsorption_Info_Dialog}},
    {"atoms", {v::Btn_Refinement, Refinement, Phase_1_Page, v::Ref_Atoms, 0}},
    {"kvectors",
     {v::Btn_Refinement, Refinement, Phase_1_Page, v::Ref_Kvectors, v::Kvectors_Dialog}},
    {"profile", {v::Btn_Refinement, Refinement, Phase_1_Page, v::Ref_Profile, 0}},
    {"microstructure",
     {v::Btn_Refinement, Refinement, Phase_1_Page, v::Ref_Microstructure,
      v::Microstructure_Info_Dialog}},
    {"hkl_shifts",
     {v::Btn_Refinement, Refinement, Phase_1_Page, v::Ref_Hkl_Shifts, v::Shift_Info_Dialog}},
    {"further",
     {v::Btn_Refinement, Refinement, Phase_1_Page, v::Ref_Further, v::Further_Info_Dialog}},
    {"constraints", {v::Btn_Constraints, 0, 0, 0, v::Constraints_Info_Dialog}},
    {"restraints", {v::Btn_Restraints, 0, 0, 0, v::Restraints_Info_Dialog}},
    {"output", {v::Btn_Output, 0, 0, 0, v::Output_Info_Dialog}},
};

// The magnetic phase's indented name opening with the mark of a comment, which the reader
// takes for the name all the same.
std::string with_marked_name(const std::string &text) {
    return replaced(text, "\n  LaMnO3 magnetic\n", "\n  ! LaMnO3 magnetic\n");
}

struct Kind_File {
    const char *name, *pcr;
    std::vector<const char *> beside;
    std::string (*edit)(const std::string &) = nullptr;
};
const std::vector<Kind_File> Kind_Files = {
    {"cw_neutron", "examples/pbso4n/pbso4n.pcr", {}},
    {"cw_xray", "examples/pbso4x/pbso4x.pcr", {}},
    {"tof", "examples/lab6tof/lab6tof.pcr", {}},
    {"magnetic", "examples/lamno3n/lamno3n.pcr", {}},
    {"magnetic_two_phases", "examples/lamno3n/lamno3n_two_phases.pcr", {}},
    {"magnetic_lcmo", "tests/data/magnetic/lcmo.pcr", {}},
    {"integrated", "tests/data/single_crystal/nacl.pcr", {}},
    {"multi_pattern", "examples/pbso4nx/pbso4nx.pcr", {}},
    {"rigid_body", "tests/data/rigid_bodies/pbso4n_rigid.pcr", {"examples/pbso4n"}},
    {"sixteen_phases", "examples/pbso4x/pbso4x.pcr", {}, with_16_phases},
    {"rigid_body_tls", "tests/data/rigid_bodies/pbso4n_tls.pcr", {"examples/pbso4n"}},
    {"symmetry_modes", "tests/data/editor_dialogs/pbso4n_modes.pcr", {"examples/pbso4n"}},
    {"annealing", "tests/data/global_opt/pbso4_anneal.pcr", {}},
    {"background_points", "tests/data/engine/pbso4x_bac.pcr", {}},
    {"vectors", "tests/data/editor_dialogs/pbso4n_vectors.pcr", {"examples/pbso4n"}},
    {"magnetic_first",
     "tests/data/editor_dialogs/lamno3n_magnetic_first.pcr",
     {"examples/lamno3n"}},
    {"indented_names",
     "tests/data/editor_dialogs/lamno3n_indented_names.pcr",
     {"examples/lamno3n"},
     with_marked_name},
};

// The dialogs whose fields show fewer decimals than a file may hold, on the files where they
// have such values to keep: a background origin, geometry corrections, plot ranges, a TOF bank's
// angle, the size, strain and shift vectors, the distance lines, the operators' phases, the
// polarisation vectors of symmetry modes, excluded regions, the limits of parameters.
const std::vector<std::pair<const char *, std::vector<const char *>>> Digit_Routes = {
    {"pattern_background",
     {"cw_neutron", "cw_xray", "magnetic", "multi_pattern", "background_points", "rigid_body"}},
    {"geometry",
     {"cw_neutron", "cw_xray", "magnetic", "multi_pattern", "background_points", "rigid_body"}},
    {"output",
     {"cw_neutron", "cw_xray", "magnetic", "multi_pattern", "background_points", "rigid_body"}},
    {"instrumental", {"tof"}},
    {"microstructure", {"vectors"}},
    {"hkl_shifts", {"vectors"}},
    {"output", {"vectors"}},
    {"symmetry", {"magnetic_first", "magnetic_two_phases"}},
    {"atoms", {"symmetry_modes"}},
    {"excluded_regions", {"tof", "cw_neutron", "multi_pattern"}},
    {"restraints", {"annealing"}},
};

std::vector<Case> every_dialog() {
    std::vector<Case> out;
    for (const auto &f : Kind_Files)
        for (const auto &r : Routes)
            out.push_back(
                {std::string(r.name) + "_" + f.name, f.pcr, f.beside, 0, r.route, nullptr, f.edit});
    for (const auto &[route, files] : Digit_Routes)
        for (const char *file : files)
            for (const auto &f : Kind_Files)
                for (const auto &r : Routes)
                    if (std::string(f.name) == file && std::string(r.name) == route)
                        out.push_back({std::string(route) + "_" + file + "_more_digits", f.pcr,
                                       f.beside, 0, r.route, nullptr, with_more_digits});
    return out;
}

class Dialog_Round_Trip : public lkrn_test_support::Dialog_Test,
                          public testing::WithParamInterface<Case> {
protected:
    void open_case() {
        const Case &c = GetParam();
        for (const char *b : c.beside)
            copy_folder(Checkout / b);
        copy_folder((Checkout / c.pcr).parent_path());
        const std::string code = fs::path(c.pcr).stem().string();
        std::string text = lkrn_test_support::read_text(dir / (code + ".pcr"));
        if (c.edit)
            text = c.edit(text);
        if (c.extra_atoms > 0)
            text = with_more_atoms(text, c.extra_atoms);
        lkrn_test_support::write_text(dir / (code + ".pcr"), text);
        start({code});
        ASSERT_EQ(v::Shell_State.Current_Code, code);
    }
    void copy_folder(const fs::path &from) {
        for (const auto &e : fs::directory_iterator(from))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir / e.path().filename(),
                              fs::copy_options::overwrite_existing);
    }
    // The dialog the route opened, or 0.
    static int opened(const Route &r) {
        if (r.dialog != 0)
            return w::detail::dialog_widget(r.dialog) ? r.dialog : 0;
        for (int d : Section_Dialogs)
            if (w::detail::dialog_widget(d))
                return d;
        return 0;
    }
    // Once the dialog shows: what the case types, then OK; a dialog that stays open (it
    // refused what it read) is cancelled and fails the test. then runs after it closed.
    void accept_later(bool section, std::function<void()> then) {
        QTimer::singleShot(30, [this, section, then] {
            const Route &r = GetParam().route;
            const int d = section ? opened(r) : r.parent;
            if (section)
                dialog = d;
            if (d != 0) {
                w::WDialogSelect(d);
                if (section && GetParam().type)
                    typed = GetParam().type();
                EXPECT_TRUE(click(d, 1)) << "no OK in dialog " << d;
            }
            QTimer::singleShot(30, [d, then] {
                if (d != 0 && w::detail::dialog_widget(d)) {
                    ADD_FAILURE() << "dialog " << d << " stayed open";
                    click(d, 2);
                }
                if (then)
                    then();
            });
        });
    }
    Typed typed;
    int dialog = 0; // the dialog opened
};

// The model as the snapshot of kstr's reader takes it, with the excluded regions, the fields
// of the phases' distance and bond-valence lines and their symmetry lines as read.
lkrn_test::Pcr_Snapshot full_snapshot() {
    lkrn_test::Pcr_Snapshot s = lkrn_test::take_snapshot();
    for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p)
        for (int k = 0; k < std::clamp(t::Nex(p), 0, t::Max_Excluded_Regions); ++k)
            for (float v : {t::Excluded_Low(p)[static_cast<std::size_t>(k)],
                            t::Excluded_High(p)[static_cast<std::size_t>(k)]}) {
                s.reals.push_back(v);
                s.real_names.push_back("excluded region(" + lkrn_runtime::int_text(p) + ")");
            }
    for (int j = 1; j <= std::min(t::Nph, t::Max_Phases); ++j) {
        const auto &h = t::Phase_Header(j);
        for (float v : {h.Max_dst, h.Max_Angle, h.Tolerance}) {
            s.reals.push_back(v);
            s.real_names.push_back("distance lines(" + lkrn_runtime::int_text(j) + ")");
        }
        for (int v : {h.N_cations, h.N_anions}) {
            s.ints.push_back(v);
            s.int_names.push_back("distance lines(" + lkrn_runtime::int_text(j) + ")");
        }
        // The dialog clears the marker to blanks; the file holds it trimmed.
        s.texts.push_back(lkrn_text::trimmed(h.Bv_Calc));
        s.texts.insert(s.texts.end(), h.Cation_Names.begin(), h.Cation_Names.end());
        s.texts.insert(s.texts.end(), h.Anion_Names.begin(), h.Anion_Names.end());
        const auto &lines = t::Phase_Symmetry(j).Symmetry_Lines;
        s.texts.insert(s.texts.end(), lines.begin(), lines.end());
    }
    return s;
}

// Every value, codeword, integer and text the same, to the last bit.
void expect_exactly_same(const lkrn_test::Pcr_Snapshot &a, const lkrn_test::Pcr_Snapshot &b) {
    ASSERT_EQ(a.values.size(), b.values.size());
    ASSERT_EQ(a.ints.size(), b.ints.size());
    ASSERT_EQ(a.reals.size(), b.reals.size());
    ASSERT_EQ(a.texts.size(), b.texts.size());
    int reported = 0;
    for (std::size_t k = 0; k < a.values.size() && reported < 10; ++k)
        if (a.values[k] != b.values[k] || a.codes[k] != b.codes[k]) {
            ADD_FAILURE() << std::setprecision(9) << a.where[k] << ": " << a.values[k] << "/"
                          << a.codes[k] << " became " << b.values[k] << "/" << b.codes[k];
            ++reported;
        }
    for (std::size_t k = 0; k < a.ints.size(); ++k)
        EXPECT_EQ(a.ints[k], b.ints[k]) << a.int_names[k] << " #" << k;
    for (std::size_t k = 0; k < a.reals.size(); ++k)
        EXPECT_EQ(a.reals[k], b.reals[k]) << std::setprecision(9) << a.real_names[k] << " #" << k;
    for (std::size_t k = 0; k < a.texts.size(); ++k)
        EXPECT_EQ(a.texts[k], b.texts[k]) << " text #" << k;
}

// The snapshot with the values typed put in.
lkrn_test::Pcr_Snapshot with_typed(lkrn_test::Pcr_Snapshot s, const Typed &typed) {
    for (const auto &[name, value] : typed) {
        bool found = false;
        for (std::size_t k = 0; k < s.where.size(); ++k)
            if (s.where[k] == name) {
                s.values[k] = value;
                found = true;
            }
        EXPECT_TRUE(found) << name;
    }
    return s;
}

// What a file gives without a dialog: the model read, the model and the text saved from it.
struct Without_Dialog {
    lkrn_test::Pcr_Snapshot read, saved;
    std::string saved_text;
};

// The same for every dialog of a file: made by the first case of the file that a process runs
// (it saves the file and opens what it saved, the longest of a case) and only read after it.
// The key is all a case reads: the file's path, the folders beside it and its text.
std::map<std::string, Without_Dialog> &without_dialog() {
    static std::map<std::string, Without_Dialog> made;
    return made;
}

// OK leaves the model as it was but for what was typed, to the last digit the file holds;
// the file saved then is the file the editor saves without the dialog, but for what was typed.
TEST_P(Dialog_Round_Trip, SavedFileGivesWhatTheDialogWasGivenAndNothingElseChanged) {
    const Route &c = GetParam().route;
    open_case();
    ASSERT_FALSE(HasFailure());
    const std::string code = fs::path(GetParam().pcr).stem().string();
    const fs::path file = dir / (code + ".pcr");
    const std::string text = lkrn_test_support::read_text(file);
    std::string key = GetParam().pcr;
    for (const char *b : GetParam().beside)
        key += std::string("\n") + b;
    key += "\n\n" + text;
    const auto known = without_dialog().find(key);
    if (known != without_dialog().end()) {
        SCOPED_TRACE("the file opened as the first case of it opened it");
        expect_exactly_same(known->second.read, full_snapshot());
    } else {
        Without_Dialog plain;
        plain.read = full_snapshot();
        save_and_reopen();
        plain.saved = full_snapshot();
        plain.saved_text = lkrn_test_support::read_text(file);
        lkrn_test_support::write_text(file, text);
        ASSERT_TRUE(command(v::Cmd_Reload));
        expect_exactly_same(plain.read, full_snapshot());
        if (HasFailure())
            return;
        without_dialog().emplace(key, std::move(plain));
    }
    ASSERT_FALSE(HasFailure());
    const Without_Dialog &plain = without_dialog().at(key);
    const lkrn_test::Pcr_Snapshot &read = plain.read;
    const lkrn_test::Pcr_Snapshot &saved = plain.saved;
    const std::string &saved_text = plain.saved_text;
    if (c.parent == 0) {
        accept_later(true, {});
    } else {
        QTimer::singleShot(30, [this, &c] {
            accept_later(true, [this] { accept_later(false, {}); });
            EXPECT_TRUE(click(c.holder, c.button)) << "no button " << c.button;
        });
    }
    v::Main_Button(c.main_button);
    // A case that types needs its dialog; the others may find the button disabled.
    if (GetParam().type)
        ASSERT_NE(dialog, 0);
    {
        SCOPED_TRACE("the model after OK");
        expect_exactly_same(with_typed(read, typed), full_snapshot());
    }
    save_and_reopen();
    {
        SCOPED_TRACE("the saved file read again");
        expect_exactly_same(with_typed(saved, typed), full_snapshot());
    }
    if (typed.empty())
        EXPECT_EQ(lkrn_test_support::read_text(file), saved_text);
}

// The convergence and relaxation factors, which kstr writes with up to four decimals and the
// refinement dialog shows with two, come back from an OK with nothing typed as the file holds
// them; the snapshot of the model leaves them out.
struct Factors_Case {
    const char *name, *pcr, *line;
};
class Refinement_Factors : public lkrn_test_support::Dialog_Test,
                           public testing::WithParamInterface<Factors_Case> {};

TEST_P(Refinement_Factors, UneditedFactorsKeepTheirDecimals) {
    const Factors_Case &c = GetParam();
    for (const auto &e : fs::directory_iterator((Checkout / c.pcr).parent_path()))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir / e.path().filename(),
                          fs::copy_options::overwrite_existing);
    const std::string code = fs::path(c.pcr).stem().string();
    const fs::path file = dir / (code + ".pcr");
    lkrn_test_support::write_text(
        file, replaced(lkrn_test_support::read_text(file), c.line,
                       std::string(c.line).substr(0, 3) + "  0.125 0.875 0.625 0.375 0.755"));
    start({code});
    ASSERT_EQ(v::Shell_State.Current_Code, code);
    QTimer::singleShot(30, [] {
        EXPECT_TRUE(click(v::Refinement_Info_Dialog, 1));
        QTimer::singleShot(30, [] {
            if (w::detail::dialog_widget(v::Refinement_Info_Dialog)) {
                ADD_FAILURE() << "the dialog stayed open";
                click(v::Refinement_Info_Dialog, 2);
            }
        });
    });
    v::Main_Button(v::Btn_Refinement);
    save_and_reopen();
    EXPECT_FLOAT_EQ(t::Eps, 0.125f);
    EXPECT_FLOAT_EQ(t::R_at, 0.875f);
    EXPECT_FLOAT_EQ(t::R_an, 0.625f);
    EXPECT_FLOAT_EQ(t::R_pr, 0.375f);
    EXPECT_FLOAT_EQ(t::R_gl, 0.755f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Refinement_Factors,
    testing::Values(Factors_Case{"cw_neutron", "examples/pbso4n/pbso4n.pcr",
                                 " 30  0.10  1.00  1.00  1.00  1.00"},
                    Factors_Case{"tof", "examples/lab6tof/lab6tof.pcr",
                                 " 20  0.10  1.00  1.00  1.00  1.00"},
                    Factors_Case{"integrated", "tests/data/single_crystal/nacl.pcr",
                                 " 20  0.01  1.00  1.00  1.00  1.00"},
                    Factors_Case{"multi_pattern", "examples/pbso4nx/pbso4nx.pcr",
                                 " 30  0.10  1.00  1.00  1.00  1.00"}),
    [](const testing::TestParamInfo<Factors_Case> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Dialogs, Dialog_Round_Trip, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Every_Dialog, Dialog_Round_Trip, testing::ValuesIn(every_dialog()),
                         [](const testing::TestParamInfo<Case> &i) { return i.param.name; });

} // namespace
