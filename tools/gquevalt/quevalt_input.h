// The input of quevalt as gquevalt keeps it: the record, its .lkf reader and writer, the
// values of New, the checks made before a save or a run and the import of a CIF. No window
// here: the form (quevalt_form.cpp) moves the record in and out of dialog 101.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/structure_files/structure_files.h"

namespace lkrn_gquevalt {

struct Quevalt_Input {
    std::string title;
    std::string space_group;
    // The file's SYMM lines: a group that no symbol names (a CIF's operators in another
    // origin), written back while the space group stays blank.
    std::vector<std::string> operators;
    // The file's GEN lines, which give the group before any SYMM line: written back before
    // them while the space group stays blank.
    std::vector<std::string> generators;
    std::string cell;
    int atom_count = 0;
    std::vector<std::string> atoms;
    // The U_IJ, B_IJ or BETA line that followed an atom's line, as the file gave it (empty:
    // none): the atom's displacement tensor, which no field shows, written back after it.
    std::vector<std::string> atom_aniso;
    int distances = 0;
    int restraints = 0;
    std::string restraints_file;
    std::string restraint_limits;
    std::string distance_limits;
    std::string tolerance;
    int soft_bvs = 0;
    int map_kind = 0; // 1 bond-valence map, 2 energy landscape, 3 none, 0 not set
    std::string map_text;
    int output_kind = 0; // 1 no ASCII map, 2 x,y,z,energy, 3 Denscope, 0 not set
    int parameter_count = 0;
    std::vector<std::string> parameters;
    int command_count = 0;
    std::vector<std::string> commands;
    // Instruction lines quevalt reads that the form has no field for (BVELPAR, VDIST), as
    // the file gave them: written back after the form's lines, so that a save loses none.
    std::vector<std::string> kept_lines;
    int parameters_present = 0; // -1 once a count above 0 was seen
    int commands_present = 0;
    lkrn_structure_files::File_List_Type file_lines;
};

// The structures the reader returned with the last read.
struct Quevalt_Structure {
    lkrn_structure_files::Cell_Type cell;
    lkrn_structure_files::Space_Group_Type spg;
    lkrn_structure_files::Atom_List_Type atoms;
};

inline Quevalt_Input Quevalt_Data;
inline Quevalt_Structure Quevalt_Read;

// The values of New; the map and output kinds and the two present flags are kept.
void Reset_Quevalt_Record(Quevalt_Input &in);

// Reads a .lkf into the record, which then holds that file's job alone (fields the file does
// not mention take their New values, no map and no ASCII map). On a reader failure or a file
// without atoms the message comes back, the record is left as it was and 0 is returned.
// Returns the number of atoms the structure reader found.
int Read_Quevalt_LKF(std::string_view file, Quevalt_Input &in, Quevalt_Structure &st,
                     std::string &message);

// The file's lines, as Write_Quevalt_LKF writes them.
std::vector<std::string> Quevalt_LKF_Lines(const Quevalt_Input &in);
// Writes the file through write-then-replace; a message naming it when that fails.
bool Write_Quevalt_LKF(std::string_view file, const Quevalt_Input &in, std::string &message);

// The messages of the failed checks of a record taken from the form (empty: all passed).
std::vector<std::string> Check_Quevalt_Record(std::string_view code, const Quevalt_Input &in);

// Reads code.cif (in the working folder; its extension in any case) and writes code_lkf.lkf;
// false with a message on a failure (nothing is then written).
bool Import_CIF_File(std::string_view code, std::string &message);

} // namespace lkrn_gquevalt
