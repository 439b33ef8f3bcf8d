// The input record of gorbisect and its file XX.smb, the input that orbisect reads for the
// code XX: the writer, the reader and where the two differ. No window here: the shell moves
// the record in and out of the dialog and shows the messages these routines hand back.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_gorbisect {

inline constexpr int Max_Smb_Atoms = 10;
// orbisect takes five characters of an atom's label and of a sublattice's name: a shorter
// label would merge sites it tells apart.
inline constexpr std::size_t Smb_Label_Length = 5;

struct Smb_Atom {
    std::string label; // at most Smb_Label_Length characters
    std::array<float, 3> x{};
};

struct Smb_Input {
    std::string title;
    std::string space_group;
    std::string zone_label; // 2 characters
    int polar = 0;
    int cell = 0;
    int sublattice = 0;
    std::array<float, 3> kvec{};
    int full_pir = 0;
    std::array<Smb_Atom, Max_Smb_Atoms> atoms{};
    int natoms = 0;
    std::string file_name;
    std::string code;
    std::string suite_folder;
    char separator = '/';
    // The shell's own fields.
    std::string working_dir;
    int status = 0;
    std::string os_tag = "LINU";
    // Whether PIR_data.txt was read already in this run.
    bool pir_loaded = false;
};

inline Smb_Input Smb_Data;

// What a read or a save has to tell the user: error boxes first, then information.
struct Smb_Messages {
    std::vector<std::string> errors;
    std::vector<std::string> infos;
};

// Writes the block of physically irreducible representations at the unit's current line;
// false when no block was written, with a message when the user must be told why. Given
// the suite folder with its separator, the space group text, k and the loaded state, which
// it may set.
using PIR_Block_Writer =
    std::function<bool(int unit, std::string_view folder, std::string_view space_group,
                       const std::array<float, 3> &k, bool &loaded, std::string &message)>;

// The lines of the file as Save_Smb_File writes them, without the block of representations
// (which goes after the space-group line).
std::vector<std::string> Smb_Lines(const Smb_Input &in);

// Writes code + ".smb" through write-then-replace. False with an error naming the file when
// it cannot be written; the old file is then left as it was.
bool Save_Smb_File(Smb_Input &in, const PIR_Block_Writer &block, Smb_Messages &messages);

// Reads the lines of a file into the record. Atoms past the tenth are dropped with an
// information message.
void Read_Smb_Lines(const std::vector<std::string> &lines, Smb_Input &in, Smb_Messages &messages,
                    std::string_view file = {});

// Empty file name: false, nothing said. A missing file: false with "File not exists".
bool Open_Smb_File(Smb_Input &in, Smb_Messages &messages);

} // namespace lkrn_gorbisect
