/*
 * Reads and writes the head of one phase block, keeping its values in the shared phase tables of
 * lkrn_engine_tables. Reading runs in file order: name, optional command block, flag lines, checks
 * and defaults, bond-valence lines, then the space-group reader. Each step relies on fields that
 * the steps before it have stored. A step that fails leaves a message in the FindFMT state and
 * returns false, and the caller stops there. Writing follows the same order from the same tables,
 * so that its output can be read again; a few table entries are changed on the way out.
 */
#include "engine/control_file/pcr_phase_header.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/control_file/pcr_header.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/control_file/pcr_symmetry.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_pcr_phase_header {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_pcr_lines::Read_Data_Line;
using lkrn_pcr_lines::Read_Raw_Line;

// Phases, patterns and domains are numbered from 1 while the arrays start at 0. An n of 0 would
// wrap to the largest size_t, so callers must check for an unset slot first.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}
int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
// Only records the message; control goes on, so each caller has to return false itself.
void fail(const std::string &text) {
    lkrn_pcr_lines::Set_Pcr_Failure(text, 0);
}
// The number takes three columns, right-adjusted: phase 2 is appended as two blanks and a 2.
std::string phase_text(const char *text, int j) {
    return rt::write_fmt("(a,i3)", {text, j});
}
// The upper-cased, left-adjusted form the keyword tests look at.
std::string key_form(std::string_view line) {
    return su::u_case(lkrn_text::trim_left(line));
}

// Only a '!' in the first column makes a comment here. An empty line is accepted as an empty name,
// and a line with a blank before its '!' is a name too.
bool read_name(int j) {
    std::string line;
    for (;;) {
        if (Read_Raw_Line(line) != 0) {
            fail(phase_text(" Error reading the phase name in PCR file. Phase: ", j));
            return false;
        }
        if (line.empty() || line[0] != '!')
            break;
    }
    t::Phase_Header(j).Name = lkrn_text::trim_right(lkrn_text::cut_whole(line, 164));
    return true;
}

// Step 2: a "COMMANDS" line opens the block; any other data line is given back.
bool read_command_opening(int j) {
    // The test uses the trimmed form, so unlike in the name step, a comment may be indented and
    // may also start with '#'. An empty line is not skipped: it counts as the first line after the
    // name and is given back.
    std::string line;
    for (;;) {
        if (Read_Raw_Line(line) != 0) {
            fail(phase_text(" Error reading the command lines of Phase: ", j));
            return false;
        }
        const std::string key = key_form(line);
        if (!key.empty() && (key[0] == '!' || key[0] == '#'))
            continue;
        // Compares the first eight characters only, so text after the word does not matter and
        // lower case is accepted.
        if (key.compare(0, 8, "COMMANDS") == 0)
            return Read_Pcr_Commands(j);
        // The line just read is already the first flag line; without giving it back the flag
        // reader would start one line too late.
        lkrn_pcr_lines::Give_Back_Line();
        return true;
    }
}

// Fills the element list from a CONTENT line holding up to 16 pairs of symbol and count. The list
// in the tables is not kept per phase, so the last phase with a readable CONTENT line determines
// it.
void take_content(int j, const std::string &stored) {
    // The pairs are decoded as a data line, but a line that does not decode is
    // no error: the reader's state is left as it was.
    auto &st = su::FindFMT_State;
    lkrn_error::State_Guard guard(st.error_code, st.line_number, st.message_lines);
    // Drops the seven letters of the keyword by position, so the keyword has to start in the first
    // column for the pairs to be cut out correctly.
    std::string line = stored.size() > 7 ? stored.substr(7) : std::string();
    std::string fmt;
    su::FindFMT(0, line, "2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i", fmt);
    if (st.error_code != 0)
        return;
    std::array<std::string, 16> sym{};
    std::array<int, 16> count{};
    std::vector<rt::In> in;
    for (std::size_t k = 0; k < 16; ++k) {
        in.emplace_back(sym[k]);
        in.emplace_back(count[k]);
    }
    if (rt::read_fmt(line, fmt, std::span<const rt::In>(in)) != 0)
        return;
    // The list ends at the first zero count: counts 2, 3, 0, 4 give n = 2, and the fourth pair is
    // ignored.
    int n = 0;
    while (n < 16 && count[static_cast<std::size_t>(n)] != 0)
        ++n;
    if (n > 0) {
        t::Content_Count = n;
        for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
            auto &e = t::Content[k];
            e.Symbol.clear();
            e.Z = 0;
            lkrn_scattering_tables::Get_Chem_Symbol(sym[k], e.Symbol, &e.Z);
            e.Count = count[k];
        }
    }
    // Set as soon as the line decodes, even with n = 0, in which case the shared list keeps its
    // former entries.
    t::Phase_Commands(j).Content_Given = true;
}

// One MAGDOM or MAGDOMT line; false on a failure with its message set.
bool take_magdom(int j, const std::string &stored, const std::string &key) {
    auto &cmd = t::Phase_Commands(j);
    // A phase claims one of the three shared domain sets at its first MAGDOM line and keeps it for
    // the following ones. Slot 0 means that it has none.
    if (cmd.Domain_Set_Slot == 0) {
        if (t::Domain_Sets_Used >= 3)
            return true; // a fourth set has no place: its lines are ignored
        cmd.Domain_Set_Slot = ++t::Domain_Sets_Used;
    }
    auto &set = t::Magnetic_Domain_Set[ix(cmd.Domain_Set_Slot)];
    // Tested before the count is raised, so the domain number d taken below stays within
    // 1..Max_Magnetic_Domains.
    if (set.Num_Domains >= t::Max_Magnetic_Domains) {
        fail(rt::write_fmt("(a,i3,a,i3)", {" Too many magnetic domains in phase: ", j,
                                           " # limited to: ", t::Max_Magnetic_Domains}));
        return false;
    }
    const int d = ++set.Num_Domains;
    auto &rot = set.Rot[ix(d)];
    auto &tr = set.Tr[ix(d)];
    if (key.find("TWIN") != std::string::npos)
        set.Twin = true;
    const std::string upper = su::u_case(stored);
    const bool translated = upper.find("MAGDOMT") != std::string::npos;
    // Skips the keyword and the one character after it: 7 for MAGDOM, 8 for MAGDOMT. In "MAGDOM
    // x,y,z: 0.5 11.0" the operator starts at index 7, the colon is at 12, and op becomes "x,y,z".
    const std::size_t start = upper.find("MAGDOM") + (translated ? 8 : 7);
    const std::size_t colon = stored.find(':');
    std::string op;
    if (colon != std::string::npos && colon > start)
        op = stored.substr(start, std::min<std::size_t>(colon - start, 30));
    // MAGDOMT gives an operator with a translation, which goes to tr. A plain MAGDOM line may
    // carry a phase instead, which has to be split off before the matrix is parsed; its
    // translation is set to zero.
    if (translated) {
        cs::read_xsym(op, 1, rot, &tr);
        set.Translations = true;
    } else {
        float phase = 0.0f;
        const std::string matrix = lkrn_pcr_symmetry::Split_Matrix_Phase(op, phase);
        int time_rev = 0;
        cs::read_msymm(matrix + ",0", rot, time_rev);
        tr = {0, 0, 0};
        // The flag belongs to the whole set and is not cleared here: after one domain with a phase
        // above 0.001, later domains of the set are read as chiral even if their own phase is
        // zero.
        if (phase > 0.001f)
            set.Chirality = true;
    }
    const std::string rest = colon == std::string::npos ? stored : stored.substr(colon + 1);
    auto &pop = set.Pop[ix(d)];
    auto &code = set.Pop_Code[ix(d)];
    // A chiral domain has two populations followed by their two codewords, any other has one of
    // each. The choice depends on the flag, so the operator has to be parsed before this point.
    const int ios = set.Chirality ? rt::read_list(rest, {pop[0], pop[1], code[0], code[1]})
                                  : rt::read_list(rest, {pop[0], code[0]});
    if (ios != 0) {
        fail(phase_text(" Error reading population of magnetic domains. Phase: ", j));
        return false;
    }
    return true;
}

// Acts on keywords found anywhere in the line, in either case. CONTENT and NN_GRID are tested
// independently and let the search go on, a layer keyword ends it, and of the last four only the
// first match in the order of the tests counts. A line without a keyword is accepted unchanged.
bool take_keywords(int j, const std::string &stored) {
    auto &cmd = t::Phase_Commands(j);
    const std::string key = su::u_case(stored);
    if (key.find("CONTENT") != std::string::npos)
        take_content(j, stored);
    if (const auto k = key.find("NN_GRID"); k != std::string::npos) {
        // The position found in the upper-cased copy is used in the stored line; 7 is the length
        // of NN_GRID. The layer keywords below have the same length and are cut the same way.
        if (rt::read_list(std::string_view(stored).substr(k + 7),
                          {cmd.NN_Grid[0], cmd.NN_Grid[1], cmd.NN_Grid[2]}) != 0) {
            fail(phase_text(" Error reading the grid for density map in phase number: ", j));
            return false;
        }
    }
    static constexpr std::array<const char *, 3> layers{"LAYER_A", "LAYER_B", "LAYER_C"};
    for (std::size_t l = 0; l < layers.size(); ++l)
        if (const auto k = key.find(layers[l]); k != std::string::npos) {
            // Index 0 to 2 becomes kind 1 to 3, which leaves 0 free for other use; LAYER_B gives
            // 2.
            cmd.Layer_Kind = static_cast<int>(l) + 1;
            if (rt::read_list(std::string_view(stored).substr(k + 7), {cmd.Layer_Order}) != 0) {
                fail(phase_text(
                    " Error reading the order of the supercell in layered structure. Phase: ", j));
                return false;
            }
            return true;
        }
    if (key.find("MAG_MERGE") != std::string::npos)
        cmd.Mag_Merge = true;
    else if (key.find("EFF_MOMENT") != std::string::npos)
        cmd.Eff_Moment = true;
    else if (key.find("SAVE_MAG_STRF") != std::string::npos)
        cmd.Save_Mag_Strf = true;
    else if (key.find("MAGDOM") != std::string::npos)
        return take_magdom(j, stored, key);
    return true;
}

// Turns a "VARY xyz" mark into "FIX xyz". The old mark is blanked rather than cut out, so that
// text behind it keeps its column.
void fix_mode_name(std::string &name) {
    if (const auto k = name.find("VARY xyz"); k != std::string::npos)
        name.replace(k, 8, 8, ' ');
    // A name that already has the mark is left alone; otherwise every read and write cycle would
    // append another one.
    if (name.find("FIX xyz") != std::string::npos)
        return;
    name = lkrn_text::trim_right(name);
    // A short name is padded so that the mark starts in column 32; a name of 31 characters or more
    // gets it after one blank.
    if (name.size() < 31)
        name = lkrn_text::fit(name, 31) + "FIX xyz";
    else
        name += " FIX xyz";
}

// Returns true when the combination is refused, with the message already set, so the callers turn
// true into a failed read. It applies to |Jbt| 2 with Irf 0 in a pattern whose Job is above 1.
bool intensities_without_atoms(int j, int k) {
    const auto &h = t::Phase_Header(j);
    if (std::abs(h.Jbt) != 2 || t::Phase_Pattern(j, k).Irf != 0 || t::Job(k) <= 1)
        return false;
    std::string first = rt::write_fmt(
        "(a,i2)",
        {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase ",
         j});
    // With a single pattern the pattern number would tell the user nothing, so it is added in the
    // multi-pattern layout only.
    if (!t::Single_Pattern_Layout)
        first += rt::write_fmt("(a,i2)", {" and pattern #", k});
    lkrn_pcr_lines::Set_Pcr_Failure(first, 0);
    auto &m = su::FindFMT_State.message_lines;
    // The second line is put in after Set_Pcr_Failure has stored the first, and the count is
    // raised to 2 so that both are taken as the message.
    m.lines[1] = "  Introduce atoms or, if you have experimental data, just do a Profile Matching "
                 "refinement!!! ";
    m.line_count = 2;
    return true;
}

// Reads the flag lines of either layout. The third value is handed back undecided because its
// meaning depends on Jbt, which comes later on the same line.
bool read_flag_lines(int j, int &third) {
    auto &h = t::Phase_Header(j);
    std::string line;
    if (t::Single_Pattern_Layout) {
        auto &pp = t::Phase_Pattern(j)[0];
        if (!Read_Data_Line(line, "iiifffiiiiifiii",
                            {h.Nat, h.Dis, third, pp.Pr1, pp.Pr2, pp.Pr3, h.Jbt, pp.Irf, h.Isy,
                             h.Str, h.Furth, h.ATZ, h.Nvk, pp.Npr, h.More}))
            return false;
        if (intensities_without_atoms(j, 1) ||
            lkrn_pcr_header::Tof_Shape_On_Constant_Wavelength(1, pp.Npr, line))
            return false;
        pp.Jtyp = t::Job[0];
        if (h.More != 0) {
            if (!Read_Data_Line(line, "iiiiiiffffiiii",
                                {h.Jvi, h.Jdi, h.Hel, h.Sol, h.More_Mom, h.Ter, pp.Brind, pp.Rmua,
                                 pp.Rmub, pp.Rmuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, h.N_Domains}))
                return false;
            // The optional line has a Jtyp field too, and reading it overwrites the value set
            // above. The type of the pattern's Job has to win, so it is set again.
            pp.Jtyp = t::Job[0];
        }
        // This layout has no contribution line; its one pattern is marked as contributing so that
        // code testing Contr treats both layouts alike.
        pp.Contr = 1;
        return true;
    }
    if (!Read_Data_Line(line, "iiiiiiifii",
                        {h.Nat, h.Dis, third, h.Jbt, h.Isy, h.Str, h.Furth, h.ATZ, h.Nvk, h.More}))
        return false;
    if (h.More != 0 &&
        !Read_Data_Line(line, "iiiiiii",
                        {h.Jvi, h.Jdi, h.Hel, h.Sol, h.More_Mom, h.Ter, h.N_Domains}))
        return false;
    // The line has room for 82 entries, but only the first npatt() are used. Entries that the line
    // does not give start from zero here.
    std::array<int, 82> contr{};
    if (!Read_Data_Line(line, std::string(82, 'i'), {std::span<int>(contr)}))
        return false;
    for (int k = 1; k <= npatt(); ++k) {
        auto &pp = t::Phase_Pattern(j, k);
        pp.Contr = contr[ix(k)];
        // A pattern without contribution has no lines of its own in the file. Reading them
        // regardless would take the lines of the next contributing pattern.
        if (pp.Contr == 0)
            continue;
        if (!Read_Data_Line(line, "iiiii", {pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift}))
            return false;
        if (intensities_without_atoms(j, k) ||
            lkrn_pcr_header::Tof_Shape_On_Constant_Wavelength(k, pp.Npr, line))
            return false;
        pp.Jtyp = t::Job(k);
        if (!Read_Data_Line(line, "fffffff",
                            {pp.Pr1, pp.Pr2, pp.Pr3, pp.Brind, pp.Rmua, pp.Rmub, pp.Rmuc}))
            return false;
    }
    return true;
}

// Replaces values left at zero by defaults and brings Irf into line with the kind of run. It
// covers all patterns, also those the phase does not contribute to. The order matters: Irf has to
// be settled before the blocks that test it.
void adjust_pattern_fields(int j) {
    auto &h = t::Phase_Header(j);
    for (int k = 1; k <= npatt(); ++k) {
        auto &pp = t::Phase_Pattern(j, k);
        if (lkrn_run_globals::Integrated_Intensity_Pattern(k))
            pp.Irf = 4;
        if (std::abs(pp.Irf) == 4 || t::Cry == 4)
            t::Irf4_Flag = 1;
        if (std::abs(h.Jbt) == 1 && pp.Irf == -4)
            pp.Irf = 4;
        if (std::abs(pp.Irf) != 4 && t::Cry != 0 && t::Cry != 4)
            pp.Irf = 4;
        // A direction of 0 0 0 is useless, so it falls back to 0 0 1. The sum of magnitudes is
        // tested so that 1 -1 0, whose plain sum is 0, is kept.
        if (std::abs(pp.Pr1) + std::abs(pp.Pr2) + std::abs(pp.Pr3) < 0.01f)
            pp.Pr3 = 1.0f;
        if (h.Sol == 1 && pp.Irf == 1)
            t::Fou(k) = 0;
        if (std::abs(pp.Irf) == 4 || t::Cry == 4) {
            // Sol belongs to the phase, not to the pattern, so clearing it here also holds for the
            // patterns that follow in this loop.
            h.Sol = 0;
            if (std::abs(pp.Irf) == 4 && pp.Rmua < 1.0E-5f)
                pp.Rmua = 1.0f;
            // For integrated intensities the three values are the weight
            // factor, the observation threshold (in sigmas) and the switch
            // of the variance scaling by the last Chi2.
            t::Weight_Factor(k, j) = pp.Rmua;
            t::N_Sigma(k, j) = pp.Rmub;
            t::Sigma_Scaling(k, j) = pp.Rmuc;
        }
        // A missing scale would multiply by zero; any value below the limit, negative ones
        // included, becomes 1.
        if (pp.Brind < 1.0E-15f)
            pp.Brind = 1.0f;
        if (pp.Npr == 0)
            pp.Npr = t::Npr(k);
        if (pp.Jtyp == 0 && h.More == 0)
            pp.Jtyp = t::Job(k);
    }
}

// The atom tables hold 830 atoms of all phases in one sequence.
bool atom_count_fits(int j) {
    // Adds up the atoms of the phases before j, so the phases must be read in ascending order.
    // With 800 atoms before it, a phase may have Nat 30 (830 in all), while 31 is refused.
    int before = 0;
    for (int q = 1; q < j; ++q)
        before += t::Phase_Header(q).Nat;
    const int nat = t::Phase_Header(j).Nat;
    if (nat >= 0 && before + nat <= t::Max_Atoms)
        return true;
    fail(rt::write_fmt("(a,i3,a,i0,a,i0)",
                       {" => Phase#", j, ": Nat = ", nat, " is negative or takes the atoms above ",
                        t::Max_Atoms}));
    return false;
}

// The lines exist in the file only if More is set and Jdi is 3 or 4. For other phases nothing is
// read and the result is true.
bool read_bond_valence(int j) {
    auto &h = t::Phase_Header(j);
    if (h.More == 0 || (h.Jdi != 3 && h.Jdi != 4))
        return true;
    std::string line;
    if (!Read_Data_Line(line, "ff3", {h.Max_dst, h.Max_Angle, h.Bv_Calc}))
        return false;
    // Normalised here so that the comparison below and the one in the writer can test for the
    // plain text BVS.
    h.Bv_Calc = su::u_case(lkrn_text::trim(h.Bv_Calc));
    if (h.Bv_Calc != "BVS")
        return true;
    if (!Read_Data_Line(line, "iif", {h.N_cations, h.N_anions, h.Tolerance}))
        return false;
    // The name arrays are filled up to these counts from 16 read fields, so a larger count would
    // run past the end of them.
    if (h.N_cations < 0 || h.N_cations > 16 || h.N_anions < 0 || h.N_anions > 16) {
        fail(rt::write_fmt("(a,i3,a)", {" => Phase#", j,
                                        ": more than 16 cations or anions in the bond-valence "
                                        "lines"}));
        return false;
    }
    std::array<std::string, 16> names{};
    if (!Read_Data_Line(line, "4444444444444444", {std::span<std::string>(names)}))
        return false;
    for (int k = 0; k < h.N_cations; ++k)
        h.Cation_Names[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k)];
    // Cleared between the two lines, so that a short anion line cannot pick up cation names left
    // from the first.
    names.fill(std::string());
    if (!Read_Data_Line(line, "4444444444444444", {std::span<std::string>(names)}))
        return false;
    for (int k = 0; k < h.N_anions; ++k)
        h.Anion_Names[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k)];
    return true;
}

} // namespace

// Stores the lines up to END and acts on each keyword as it comes. Comment lines are not skipped:
// they are stored, go back to the file and count towards the limit.
bool Read_Pcr_Commands(int j) {
    auto &cmd = t::Phase_Commands(j);
    cmd.Command_Lines.clear();
    std::string line;
    for (;;) {
        if (Read_Raw_Line(line) != 0) {
            fail(phase_text(" Error reading the command lines of Phase: ", j));
            return false;
        }
        line = lkrn_text::trim_right(line.substr(0, 132));
        if (key_form(line).compare(0, 3, "END") == 0)
            break;
        // Checked before the line is added, so a block with exactly Max_Command_Lines lines is
        // accepted when END follows.
        if (static_cast<int>(cmd.Command_Lines.size()) == t::Max_Command_Lines) {
            fail(rt::write_fmt("(2(a,i3))", {" Too many command lines for Phase: ", j,
                                             " # limited to: ", t::Max_Command_Lines}));
            return false;
        }
        cmd.Command_Lines.push_back(line);
        if (!take_keywords(j, line))
            return false;
    }
    // Set only after the whole block has been read; the failing returns above leave the former
    // count, which the writer uses to decide whether there is a block.
    cmd.Command_Count = static_cast<int>(cmd.Command_Lines.size());
    return true;
}

// Takes the pattern number and the file name from each FILE_HKL line. It works on the stored
// lines, so the command block must have been read before.
bool Take_File_Hkl_Commands(int j) {
    auto &cmd = t::Phase_Commands(j);
    for (const auto &stored : cmd.Command_Lines) {
        if (key_form(stored).compare(0, 8, "FILE_HKL") != 0)
            continue;
        const std::string adjusted(lkrn_text::trim(stored));
        int n = 1;
        // The number is optional. "FILE_HKL 2 mag.hkl" gives pattern 2; a line where no integer
        // can be read after the keyword means pattern 1, and n is set again because the failed
        // read may have touched it.
        if (adjusted.size() <= 8 || rt::read_list(std::string_view(adjusted).substr(8), {n}) != 0)
            n = 1;
        if (n < 1 || n > t::Pattern_Limit) {
            fail(rt::write_fmt("(a,i3,a,i0,a,i0)", {" => Phase#", j, ": FILE_HKL names pattern ", n,
                                                    ", outside 1..", t::Pattern_Limit}));
            return false;
        }
        // The file name is whatever follows the last blank, so it cannot contain blanks itself:
        // "FILE_HKL 2 mag.hkl" gives "mag.hkl".
        const auto blank = adjusted.rfind(' ');
        cmd.File_Hkl[ix(n)] = blank == std::string::npos ? adjusted : adjusted.substr(blank + 1);
        // The reflection list of the phase in pattern n (Irf 1-3) is this file.
        lkrn_reflection_tables::Refl_File_Name(j, n) = cmd.File_Hkl[ix(n)];
    }
    return true;
}

void Read_Pcr_Phase_Header(int j, int &nat) {
    // Stays 0 on a failure up to the checks of the counts. A failure in the bond-valence or
    // space-group lines comes after nat is set, so callers have to look at the error state and not
    // at nat.
    nat = 0;
    if (!read_name(j) || !read_command_opening(j))
        return;
    auto &h = t::Phase_Header(j);
    int third = 0;
    if (!read_flag_lines(j, third))
        return;
    if (std::abs(h.Jbt) == 6 && Mark_Mode_Names)
        fix_mode_name(h.Name);
    if (h.Isy == -2 && h.Jbt == -1)
        h.Jbt = 1;
    // Decides where the third flag goes: Mom for |Jbt| 1 and 5, Ang for the rest. The other field
    // is zeroed, so the restraint test below sees only the one that was given.
    if (std::abs(h.Jbt) != 1 && std::abs(h.Jbt) != 5) {
        h.Ang = third;
        h.Mom = 0;
    } else {
        h.Mom = third;
        h.Ang = 0;
    }
    // Has to wait until here, because the command block precedes the flag line that gives Jbt.
    if (std::abs(h.Jbt) == 3 && !Take_File_Hkl_Commands(j))
        return;
    if (!atom_count_fits(j))
        return;
    if (h.N_Domains < 0 || h.N_Domains > 23) {
        fail(rt::write_fmt("(a,i3,a,i0,a)",
                           {" => Phase#", j, ": N_Domains = ", h.N_Domains, " outside 0..23"}));
        return;
    }
    nat = h.Nat;
    adjust_pattern_fields(j);
    if (h.N_Domains != 0)
        t::Domains_Present = true;
    if (h.Dis != 0 || h.Mom != 0 || h.Ang != 0)
        t::Restraints_Present = true;
    // The sign is only a mark in the file. -4 is stored as 4 with mark 'Y', so that later code can
    // use Nvk as a count.
    if (h.Nvk < 0) {
        h.Nvk_Mark = 'Y';
        h.Nvk = -h.Nvk;
    } else {
        h.Nvk_Mark = 'N';
    }
    if (!read_bond_valence(j))
        return;
    lkrn_pcr_symmetry::Read_Pcr_Space_Group(j);
}

namespace {

constexpr std::size_t Separator_Length = 80;

// The leading '!' makes the reader skip the line as a comment ahead of the name; with the dashes
// it is 80 characters long.
std::string separator() {
    return "!" + std::string(Separator_Length - 1, '-');
}

// A MAGDOM line with the refined populations of its domain after the colon. It is a record of
// values like any other, so that a codeword of four figures and a sign (-1001.00) or of five
// does not run into the population before it, and a multiplier keeps the digits that read it
// back (a third written 0.33 would constrain the populations otherwise).
void write_magdom_line(int unit, const std::string &stored, const t::Magnetic_Domain_Set_Type &set,
                       int d) {
    // The caller has made sure that there is a colon. The head up to and including it is written
    // as stored, so the operator keeps its original text.
    const auto colon = stored.find(':');
    const auto &pop = set.Pop[ix(d)];
    const auto &code = set.Pop_Code[ix(d)];
    const std::string head = stored.substr(0, colon + 1);
    rt::OutList items{head};
    std::string fmt;
    std::vector<int> codes;
    if (set.Chirality) {
        items.add(pop[0]).add(pop[1]).add(code[0]).add(code[1]);
        fmt = "(a,2f10.5,2f8.2";
        // Positions of the codewords among the items, counted from 0 with the head as item 0: two
        // populations at 1 and 2 put the codes at 3 and 4. They must follow any change in the
        // order of the items.
        codes = {3, 4};
    } else {
        items.add(pop[0]).add(code[0]);
        fmt = "(a,f10.5,f8.2";
        codes = {2};
    }
    if (set.Twin) {
        items.add("TWIN");
        fmt += ",4x,a";
    }
    lkrn_pcr_records::Write_Record(unit, fmt + ")", items, codes);
}

void write_commands(int unit, int j) {
    auto &cmd = t::Phase_Commands(j);
    if (cmd.Command_Count <= 0)
        return;
    // Stays null for a phase without a domain set, also one whose set found no place; its MAGDOM
    // lines are then written as they were read.
    t::Magnetic_Domain_Set_Type *set = nullptr;
    if (cmd.Domain_Set_Slot >= 1 && cmd.Domain_Set_Slot <= 3) {
        set = &t::Magnetic_Domain_Set[ix(cmd.Domain_Set_Slot)];
        // The last population follows from the others.
        if (set->Num_Domains >= 1)
            set->Pop_Code[ix(set->Num_Domains)][set->Chirality ? 1 : 0] = 0.0f;
    }
    lkrn_pcr_records::Write_Text(unit, "COMMANDS");
    // Counts the MAGDOM lines written so far. The reader numbered the domains in the order of
    // these lines, so the same count finds the populations that belong to each line.
    int d = 0;
    for (const auto &line : cmd.Command_Lines) {
        const std::string key = su::u_case(line);
        if (set != nullptr && key.find("MAGDOM") != std::string::npos &&
            line.find(':') != std::string::npos && d < set->Num_Domains)
            write_magdom_line(unit, line, *set, ++d);
        else
            lkrn_pcr_records::Write_Text(unit, lkrn_text::trim_right(line));
    }
    lkrn_pcr_records::Write_Text(unit, "END COMMANDS");
}

// Must agree with the split of the third flag in Read_Pcr_Phase_Header: it selects which of Mom
// and Ang is written, and the reader has zeroed the other.
bool moment_kind(int jbt) {
    return std::abs(jbt) == 1 || std::abs(jbt) == 5;
}

// A marked phase gets its sign back together with half the stored count: 8 is written as -4. As
// the header reader stores -4 as 4, the round trip relies on the count being doubled in between.
int written_nvk(const t::Phase_Header_Type &h) {
    return h.Nvk_Mark == 'Y' ? -(h.Nvk / 2) : h.Nvk;
}

// Writes the fields in the order in which read_flag_lines takes them; a field moved here has to be
// moved there as well. The second record appears only with More set, which is also when the reader
// expects it.
void write_single_pattern_flags(int unit, int j) {
    const auto &h = t::Phase_Header(j);
    const auto &pp = t::Phase_Pattern(j)[0];
    const bool mom = moment_kind(h.Jbt);
    lkrn_pcr_records::Write_Record(
        unit, "(a,a)",
        {mom ? "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt" : "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt",
         " Irf Isy Str Furth       ATZ    Nvk Npr More"});
    lkrn_pcr_records::Write_Record(unit, "(3i4,3f4.1,5i4,f15.3,3i4)",
                                   {h.Nat, h.Dis, mom ? h.Mom : h.Ang, pp.Pr1, pp.Pr2, pp.Pr3,
                                    h.Jbt, pp.Irf, h.Isy, h.Str, h.Furth, h.ATZ, written_nvk(h),
                                    pp.Npr, h.More});
    lkrn_pcr_records::Write_Text(unit, "!");
    if (h.More == 0)
        return;
    lkrn_pcr_records::Write_Record(unit, "(a,a)",
                                   {"!Jvi Jdi Hel Sol Mom Ter  Brind",
                                    "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains"});
    lkrn_pcr_records::Write_Record(unit, "(6i4,4f8.4,i5,3i7)",
                                   {h.Jvi, h.Jdi, h.Hel, h.Sol, h.More_Mom, h.Ter, pp.Brind,
                                    pp.Rmua, pp.Rmub, pp.Rmuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift,
                                    h.N_Domains});
    lkrn_pcr_records::Write_Text(unit, "!");
}

void write_multi_pattern_flags(int unit, int j) {
    const auto &h = t::Phase_Header(j);
    const bool mom = moment_kind(h.Jbt);
    lkrn_pcr_records::Write_Text(unit,
                                 mom ? "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More"
                                     : "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
    lkrn_pcr_records::Write_Record(unit, "(7i4,f16.4,2i4)",
                                   {h.Nat, h.Dis, mom ? h.Mom : h.Ang, h.Jbt, h.Isy, h.Str, h.Furth,
                                    h.ATZ, written_nvk(h), h.More});
    if (h.More != 0) {
        lkrn_pcr_records::Write_Text(unit, "!Jvi Jdi Hel Sol Mom Ter  N_Domains");
        lkrn_pcr_records::Write_Record(
            unit, "(6i4,i7)", {h.Jvi, h.Jdi, h.Hel, h.Sol, h.More_Mom, h.Ter, h.N_Domains});
    }
    lkrn_pcr_records::Write_Record(
        unit, "(a,i3,a)", {"!Contributions (0/1) of this phase to the", npatt(), " patterns"});
    // One entry for each pattern, zeros included, since the reader uses this line to tell which
    // patterns have lines of their own.
    rt::OutList contr;
    for (int k = 1; k <= npatt(); ++k)
        contr.add(t::Phase_Pattern(j, k).Contr);
    lkrn_pcr_records::Write_Record(unit, "(90i2)", contr);
    for (int k = 1; k <= npatt(); ++k) {
        auto &pp = t::Phase_Pattern(j, k);
        if (pp.Contr == 0)
            continue;
        // Outside an editor save, Irf becomes 2 in the table as well as in the file. An Irf other
        // than 0 also passes the test for intensities without atoms when the file is read again.
        if (std::abs(h.Jbt) == 2 && !lkrn_pcr_records::Editor_Save)
            pp.Irf = 2;
        lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                       {"!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", k});
        lkrn_pcr_records::Write_Record(unit, "(2i4,i5,2i7)",
                                       {pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift});
        lkrn_pcr_records::Write_Record(
            unit, "(a,i3)",
            {"! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", k});
        lkrn_pcr_records::Write_Record(
            unit, "(7f7.3)", {pp.Pr1, pp.Pr2, pp.Pr3, pp.Brind, pp.Rmua, pp.Rmub, pp.Rmuc});
    }
    lkrn_pcr_records::Write_Text(unit, "!");
}

// Uses the same conditions as read_bond_valence, so the lines appear exactly where the reader will
// look for them.
void write_bond_valence(int unit, int j) {
    const auto &h = t::Phase_Header(j);
    if (h.More == 0 || (h.Jdi != 3 && h.Jdi != 4))
        return;
    lkrn_pcr_records::Write_Text(unit, "! Max_dst(dist) (angles)  Bond-Valence Calc.");
    lkrn_pcr_records::Write_Record(unit, "(2f12.4,8x,a3)",
                                   {h.Max_dst, h.Max_Angle, lkrn_text::fit(h.Bv_Calc, 3)});
    if (h.Bv_Calc != "BVS")
        return;
    lkrn_pcr_records::Write_Text(
        unit, "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
    lkrn_pcr_records::Write_Record(unit, "(2(i8,4x),8x,f8.2)",
                                   {h.N_cations, h.N_anions, h.Tolerance});
    // Cations first, then anions, as the reader takes them. The address comparison picks the count
    // that goes with the array.
    for (const auto *names : {&h.Cation_Names, &h.Anion_Names}) {
        const int n = names == &h.Cation_Names ? h.N_cations : h.N_anions;
        rt::OutList items;
        for (int k = 0; k < n; ++k)
            items.add((*names)[static_cast<std::size_t>(k)]);
        lkrn_pcr_records::Write_Record(unit, "(16(a,1x))", items);
    }
    lkrn_pcr_records::Write_Text(unit, "!");
}

} // namespace

void Write_Pcr_Phase_Header(int unit, int j) {
    const std::string sep = separator();
    lkrn_pcr_records::Write_Text(unit, sep);
    // These lines start with '!', so the reader passes over them on its way to the name; the
    // R_Bragg values are information for the user and are not read back.
    for (int k = 1; k <= npatt(); ++k)
        if (t::Pattern_Flag(k) != 0 && t::Phase_Pattern(j, k).Contr != 0)
            lkrn_pcr_records::Write_Record(unit, "(a,i3,a,i3,a,f8.2)",
                                           {"!  Data for PHASE number: ", j,
                                            "  ==> Current R_Bragg for Pattern#", k, ": ",
                                            t::R_Bragg(j, k)});
    lkrn_pcr_records::Write_Text(unit, sep);
    // The name as read, only its trailing blanks dropped: the reader takes a line that opens
    // with a blank for the name even where a comment mark follows the blanks, and would skip
    // it as a comment without them.
    lkrn_pcr_records::Write_Text(unit, lkrn_text::trim_right(t::Phase_Header(j).Name));
    lkrn_pcr_records::Write_Text(unit, "!");
    write_commands(unit, j);
    // The compact layout has no place for contributions or for lines per pattern, so it is used
    // only when there is a single pattern.
    if (npatt() == 1 && t::Single_Pattern_Layout)
        write_single_pattern_flags(unit, j);
    else
        write_multi_pattern_flags(unit, j);
    write_bond_valence(unit, j);
    lkrn_pcr_symmetry::Write_Pcr_Space_Group(unit, j);
}

} // namespace lkrn_pcr_phase_header
