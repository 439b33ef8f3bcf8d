// Symcalix, the symmetry-operations calculator, without its window: the program state (one
// group and one cell), the actions behind its buttons and the texts of its six displays. The
// window (window/) reads the dialog fields, passes their texts here and puts the results back.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_symcalix {

namespace cs = lkrn_crystallographic_symmetry;
namespace cm = lkrn_crystal_metrics;

inline constexpr std::size_t Output_Text_Length = 65500;
inline constexpr int Max_Generators = 10;
inline constexpr std::string_view Standard_Setting = "a,b,c;0,0,0";

// The list options of the radio group: 0 when none is selected.
enum List_Option : int { No_List = 0, Full_List = 1, Reduced_Set = 2, No_Centring = 3 };

struct Symcalix_Data {
    cs::Space_Group_Type group;
    cs::NS_Space_Group_Type transformed_group;
    cm::Cell_Type cell;
    cm::Cell_Type transformed_cell;
    lkrn_vec3::Vec3 cell_lengths{};
    lkrn_vec3::Vec3 cell_angles{};
    std::string symbol_text;
    std::string cell_text;
    std::string setting_text;
    lkrn_vec3::Mat3 setting_matrix{};
    lkrn_vec3::Vec3 origin_shift{};
    std::string generator_text;
    std::array<std::string, Max_Generators> generators{};
    int generator_count = 0;
    int generator_failure = 0;
    bool group_changed = false;
    bool cell_changed = false;
    std::string output_text;
    std::string line_break = "\n";
};

inline Symcalix_Data Symcalix;

// Where the boxes go: the window shows them with Error_Message and Info_Message; until it
// installs its own, they are dropped.
enum class Box_Kind { Error, Info };
inline std::function<void(Box_Kind, const std::string &)> Show_Box;

// The actions. Each takes the text of the field it reads, as the window got it.
// Builds the group from field 1008; false when the field is blank or the symbol fails.
bool Group_From_Symbol(std::string_view symbol_field);
// Splits field 1037 and builds the group from it; sets generator_failure on failure.
void Group_From_Generators(std::string_view generator_field);
// Field 1043: a blank one becomes "a,b,c;0,0,0", which the window puts back.
void Apply_Group_Setting(std::string &setting_field);
void Apply_Cell_Setting(std::string &setting_field);
void Copy_Transformed_Group();
// Fields 1045 and 1048; false when a field is blank or the cell cannot be built.
bool Read_Cell(std::string_view lengths_field, std::string_view angles_field);

// The displays. Each rebuilds output_text; the operator list, the Wyckoff positions and the
// orbit also echo their lines to standard output.
struct Operator_Row {
    std::string label;
    std::string text;
    bool editable = false;
};
struct Group_Fields {
    int number = 0;
    std::string hm_symbol, hall_symbol, general_symbol, crystal_system, laue_class, point_group;
    std::string lattice;
    int reduced_ops = 0;
    int multiplicity = 0;
    std::string centre;
    std::vector<Operator_Row> rows;
};
// Operators listed under a list option, from the front of the group's list.
int Listed_Operators(const cs::Space_Group_Type &group, int option);
Group_Fields Show_Group_Information(int option);
void Show_Symmetry_Operators(int option);
void Show_Cell_Metrics();
void Show_Wyckoff_Positions();
void Show_Systematic_Extinctions();
// Field 1042; false (output text unchanged) when three reals cannot be read from it.
bool Show_Atom_Orbit(std::string_view point_field);

} // namespace lkrn_symcalix
