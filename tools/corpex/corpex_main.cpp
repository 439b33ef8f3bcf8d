#include "tools/corpex/corpex.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "library/foundation/messages.h"
#include "library/foundation/string_util.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"

namespace lkrn_corpex {

namespace {

namespace rt = lkrn_runtime;
namespace mo = lkrn_molecules;

constexpr int Console = 6;
constexpr int Keyboard = 5;
const std::string Hyphens = "  " + std::string(70, '-');
// Why the structure file gave no molecule, for the console line that names it, and the
// line of the file it names (0 for the whole file).
std::string Read_Failure;
int Read_Failure_Line = 0;
// Whether the reason was already written with the file and the line.
bool Read_Failure_Told = false;
constexpr const char *No_Molecule = " => No molecule is loaded!... program interrupted!";

void put(std::string_view s) {
    rt::write_record(Console, s);
}

std::string answer() {
    std::string line;
    if (rt::read_record(Keyboard, line) != 0)
        line.clear();
    return lkrn_text::trimmed(line);
}

// The next line of the structure file, cut to its length and left-adjusted in small letters;
// false at the end of the file.
// A record of the structure file with its tabs made blanks: the molecule blocks and the
// list-directed reads take a tab as a blank, and a keyword indented or followed by a tab
// would be passed over (the molecules left in P 1 or without their cell or frame).
std::string untabbed_record(std::string record) {
    record.resize(std::min(record.size(), Line_Length));
    std::replace(record.begin(), record.end(), '\t', ' ');
    return record;
}

bool next_lowered(std::string &lowered) {
    std::string record;
    if (rt::read_record(Input_Unit, record) != 0)
        return false;
    record = untabbed_record(std::move(record));
    lowered = lkrn_string_utilities::l_case(lkrn_text::trim_left(record));
    return true;
}

// The lines after molecule n's block up to the next "mole" line: its first valid XYZ_FRAME.
void scan_frame(int n) {
    const auto i = static_cast<std::size_t>(n - 1);
    std::string line;
    while (next_lowered(line)) {
        if (line.starts_with("xyz_frame")) {
            std::array<float, 9> p{};
            // Passed over as before, but said: the molecule would be reported as given none.
            if (rt::read_list_all(std::string_view(line).substr(9), {std::span<float>(p)}) != 0) {
                lkrn_console_messages::write_file_failure(
                    Input_File_Name, static_cast<int>(rt::unit_record(Input_Unit).value_or(0)),
                    "the XYZ_FRAME line does not give nine numbers and is passed over");
                continue;
            }
            Xyz_Frame_P1[i] = Vec3{p[0], p[1], p[2]};
            Xyz_Frame_P2[i] = Vec3{p[3], p[4], p[5]};
            Xyz_Frame_P3[i] = Vec3{p[6], p[7], p[8]};
            Xyz_Frame_Given[i] = true;
            return;
        }
        if (line.starts_with("mole")) {
            rt::backspace_unit(Input_Unit);
            return;
        }
    }
}

// Every "cel" line of the file; the last valid one wins, a rejected cell ends the scan.
// False, with the reason and the line, for a cell of numbers that are not finite or whose
// volume is none: every frame and coordinate written would be NaN.
bool scan_cell() {
    std::string line;
    for (int number = 1; next_lowered(line); ++number) {
        if (!line.starts_with("cel"))
            continue;
        std::array<float, 6> c{};
        const std::string_view tail = line.size() > 4 ? std::string_view(line).substr(4) : "";
        // Passed over as before, but said: a later cell line that does not read leaves the
        // molecules in the cell of an earlier one.
        if (rt::read_list_all(tail, {std::span<float>(c)}) != 0) {
            lkrn_console_messages::write_file_failure(
                Input_File_Name, number,
                "the cell line does not give six numbers and is passed over");
            continue;
        }
        if (!rt::all_finite({std::span<float>(c)})) {
            Read_Failure = rt::non_finite_reason(rt::non_finite_item(tail));
            Read_Failure_Line = number;
            return false;
        }
        // Built aside: a rejected cell must not replace the valid one of an earlier line.
        lkrn_crystal_metrics::Cell_Type cell;
        lkrn_crystal_metrics::init_err_crys();
        lkrn_crystal_metrics::set_crystal_cell(Vec3{c[0], c[1], c[2]}, Vec3{c[3], c[4], c[5]}, cell,
                                               'A');
        if (lkrn_crystal_metrics::ERR_Crys) {
            lkrn_console_messages::write_file_failure(
                Input_File_Name, number,
                lkrn_text::trimmed(lkrn_crystal_metrics::ERR_Crys_Mess) +
                    ": this cell line and the cell lines after it are passed over");
            return true;
        }
        if (!(std::isfinite(cell.CellVol) && cell.CellVol > 0.0f && std::isfinite(cell.RCellVol) &&
              cell.RCellVol > 0.0f)) {
            Read_Failure = "the cell has no finite volume";
            Read_Failure_Line = number;
            return false;
        }
        Crystal_Cell = cell;
        Cell_Given = true;
    }
    return true;
}

// The group of the file's "Spgr" (or "Spaceg") line, read as the LKF reader reads it; P 1,
// with the occupancies as the molecules give them, when there is none.
bool scan_group() {
    rt::rewind_unit(Input_Unit);
    std::vector<std::string> lines;
    for (std::string record; rt::read_record(Input_Unit, record) == 0;)
        lines.push_back(untabbed_record(std::move(record)));
    std::string symbol;
    lkrn_structure_files::Read_LKF_Spg_Symbol(lines, 1, static_cast<int>(lines.size()), symbol);
    lkrn_structure_files::init_err_form();
    if (lkrn_text::trim(symbol).empty())
        return true;
    namespace cs = lkrn_crystallographic_symmetry;
    cs::init_err_symm();
    cs::Set_SpaceGroup(lkrn_text::trim(symbol), Crystal_Group);
    if (cs::ERR_Symm) {
        const int n = static_cast<int>(lines.size());
        int at = lkrn_structure_files::lkf_keyword_line(lines, 1, n, "spgr");
        if (at == 0)
            at = lkrn_structure_files::lkf_keyword_line(lines, 1, n, "spaceg");
        put(" => The space group \"" + lkrn_text::trimmed(symbol) + "\" of " + Input_File_Name +
            ", line " + rt::int_text(at) +
            ", is not understood: " + lkrn_text::trimmed(cs::ERR_Symm_Mess));
        return false;
    }
    Group_Given = true;
    return true;
}

// The banner that opens the output file and the screen summary.
void Write_Banner(int unit) {
    rt::write_record(unit, Hyphens);
    rt::write_record(unit,
                     "  PROGRAM CORPEX: Conversion of molecules to rigid bodies for Kestrand");
    rt::write_record(unit, Hyphens);
    rt::write_record(unit,
                     std::string(18, ' ') + "(Latkern developers, Latkern Lab, December 2026)");
    rt::write_record(unit, std::string(18, ' '));
}

void write_summary() {
    Write_Banner(Console);
    put(rt::write_fmt("(a,i2)", {" => Number of molecules read: ", N_Molecules}));
    for (int n = 1; n <= N_Molecules; ++n) {
        const Molecule_Type &m = Molecule_List[static_cast<std::size_t>(n - 1)];
        put(rt::write_fmt("(a,i2,a,a)", {"        Name of molecule #", n, ": ",
                                         lkrn_text::trimmed(m.Molecule_Name)}));
        put("        Type of coordinates : " + std::string(1, m.Coordinates_Type));
    }
    if (!Cell_Given)
        put(" => No cell given in the file: molecules with an XYZ_Frame cannot be oriented");
}

} // namespace

void Reset_Corpex() {
    Input_File_Name.clear();
    Output_File_Name.clear();
    File_Names_Error = false;
    for (Molecule_Type &m : Molecule_List)
        mo::Reset_Molecule(m);
    N_Molecules = 0;
    Xyz_Frame_P1 = Xyz_Frame_P2 = Xyz_Frame_P3 = {};
    Xyz_Frame_Given = {};
    Cell_Given = false;
    Crystal_Cell = {};
    Group_Given = false;
    Crystal_Group = {};
    for (Molecule_Type *m : {&Mol_Fractional, &Mol_Spherical, &Mol_Cartesian, &Mol_Zmatrix})
        mo::Reset_Molecule(*m);
    Failed_Kind = Kind_None;
}

// Names are taken whole: a cut one reads or writes another file.
void Get_File_Names(const std::vector<std::string> &words) {
    Input_File_Name.clear();
    Output_File_Name.clear();
    File_Names_Error = false;
    if (words.empty()) {
        rt::write_no_advance(Console, " =>  Input Data File (.lkf ): ");
        Input_File_Name = answer();
        rt::write_no_advance(Console, " => Output Data File (.tpcr): ");
        Output_File_Name = answer();
    } else if (words.size() <= 2) {
        Input_File_Name = lkrn_text::trimmed(words[0]);
        if (words.size() == 2)
            Output_File_Name = lkrn_text::trimmed(words[1]);
    } else {
        File_Names_Error = true;
        return;
    }
    if (Input_File_Name.empty()) {
        File_Names_Error = true;
        return;
    }
    // Only a point of the file's own name is an extension: one of a folder (../, run.1/) is not,
    // and the output stays in the folder named.
    if (rt::extension_point(Input_File_Name) == std::string::npos)
        Input_File_Name += ".lkf";
    if (Output_File_Name.empty())
        Output_File_Name = Input_File_Name;
    if (const std::size_t dot = rt::extension_point(Output_File_Name); dot != std::string::npos)
        Output_File_Name = Output_File_Name.substr(0, dot + 1) + "tpcr";
    else
        Output_File_Name += ".tpcr";
}

// The text of a molecule reader that met the end of the file: no more molecules.
constexpr std::string_view Molecule_Not_Found = "Molecule not found in file! ";

// The line of the first "mole" keyword after line `after` of the structure file.
long mole_line_after(long after) {
    rt::rewind_unit(Input_Unit);
    std::string line;
    for (long number = 1; next_lowered(line); ++number)
        if (number > after && line.starts_with("mole"))
            return number;
    return 0;
}

bool read_molecule() {
    if (rt::open_unit(Input_Unit, Input_File_Name, {rt::Status::Old, rt::Action::Read}) != 0) {
        Read_Failure = rt::file_exists(Input_File_Name) ? "the structure file cannot be opened"
                                                        : "the structure file is not found";
        return false;
    }
    // The old output stays until a run has written the new one whole; what a killed run
    // left beside it goes.
    rt::remove_stale_replacements(Output_File_Name);
    if (rt::open_unit_replacing(Output_Unit, Output_File_Name) != 0) {
        put(" => The output file " + Output_File_Name + " cannot be created");
        return false;
    }
    for (int n = 1;; ++n) {
        if (n > Max_Molecules) {
            // The first ten are read; one more is not left out without a word.
            Molecule_Type more;
            const long before = rt::unit_record(Input_Unit).value_or(0);
            mo::Read_Molecule_Unit(Input_Unit, more);
            if (!mo::ERR_Molec)
                lkrn_console_messages::write_file_failure(
                    Input_File_Name, static_cast<int>(mole_line_after(before)),
                    "molecule " + rt::int_text(n) + " (\"" +
                        lkrn_text::trimmed(more.Molecule_Name) + "\"): at most " +
                        rt::int_text(Max_Molecules) +
                        " molecules can be converted: the molecules after the tenth are left out");
            N_Molecules = Max_Molecules;
            break;
        }
        N_Molecules = n;
        mo::Read_Molecule_Unit(Input_Unit, Molecule_List[static_cast<std::size_t>(n - 1)]);
        if (mo::ERR_Molec) {
            // The end of the molecules, or one that cannot be read: the reading ends there,
            // and the molecules read before it are converted.
            const std::string why = lkrn_text::trimmed(mo::ERR_Molec_Mess);
            if (n == 1 || why != lkrn_text::trimmed(Molecule_Not_Found)) {
                Read_Failure = why;
                if (why != lkrn_text::trimmed(Molecule_Not_Found))
                    Read_Failure_Line = static_cast<int>(rt::unit_record(Input_Unit).value_or(0));
                // The reader's message once, after the file and the line it stopped at.
                put("  Error in read_molecule: " + lkrn_console_messages::file_failure_text(
                                                       Input_File_Name, Read_Failure_Line, why));
                Read_Failure_Told = true;
            }
            N_Molecules = n - 1;
            break;
        }
        scan_frame(n);
    }
    mo::init_err_molec();
    rt::rewind_unit(Input_Unit);
    if (!scan_cell()) {
        rt::close_unit(Input_Unit);
        N_Molecules = 0;
        return false;
    }
    const bool group_read = scan_group();
    rt::close_unit(Input_Unit);
    return group_read;
}

void Close_Files(bool keep_output) {
    rt::close_unit(Input_Unit);
    rt::close_unit(Output_Unit, keep_output);
}

int corpex_main(const std::vector<std::string> &args) {
    Reset_Corpex();
    Read_Failure.clear();
    Read_Failure_Line = 0;
    Read_Failure_Told = false;
    Get_File_Names(args);
    if (!File_Names_Error && rt::same_file(Input_File_Name, Output_File_Name)) {
        lkrn_console_messages::write_file_failure(
            Input_File_Name, 0,
            "the run would write its output over this input: nothing is written");
        return 1;
    }
    bool read = File_Names_Error;
    try {
        read = read || read_molecule();
    } catch (const rt::Program_Stop &) {
        // A structure file that is no text stops the run: no half-written output is left.
        Close_Files(false);
        throw;
    }
    if (!read) {
        if (!Read_Failure.empty() && !Read_Failure_Told)
            lkrn_console_messages::write_file_failure(Input_File_Name, Read_Failure_Line,
                                                      Read_Failure);
        Close_Files(false);
        return 1;
    }
    if (N_Molecules == 0) {
        put(No_Molecule);
        if (!File_Names_Error && !Read_Failure_Told)
            lkrn_console_messages::write_file_failure(
                Input_File_Name, Read_Failure_Line,
                Read_Failure.empty() ? "no molecule in the file" : Read_Failure);
        Close_Files(false);
        return 1;
    }
    Write_Banner(Output_Unit);
    rt::write_record(Output_Unit, "  Information about the unit cell and reference frames: ");
    write_summary();
    const int converted = Convert_Molecules();
    // The output is named only once it was written whole; a lost one is named by the
    // program's end.
    const bool written = rt::close_unit(Output_Unit) == 0;
    if (written)
        put(" => Program finished ... see output file: " + lkrn_text::trimmed(Output_File_Name));
    Close_Files(true);
    // The output then holds only the error lines of each molecule.
    if (converted == 0) {
        lkrn_console_messages::write_file_failure(Input_File_Name, 0,
                                                  "no molecule could be converted");
        return 1;
    }
    return 0;
}

} // namespace lkrn_corpex
