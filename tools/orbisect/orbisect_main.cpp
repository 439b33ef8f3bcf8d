/*
 * Drives a run from the command line to the output files. orbisect_main resets the shared state,
 * finds and opens the input, and hands over to Orbisect_Run, which loads all lines and then acts
 * on the keywords in the order they stand. KVEC is the turning point: it needs a group from SPGR
 * or GEN before it, produces the irreps of G_k, and drops sites defined earlier. After the
 * keywords, orbisect_main works through the sites one by one. Success and failure both leave by
 * throwing Program_Stop, with status 0 or 1.
 */
#include "tools/orbisect/orbisect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/foundation/math_gen.h"
#include "library/foundation/messages.h"
#include "library/foundation/string_util.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;

namespace {

constexpr int Console = 6;
constexpr int Keyboard = 5;
constexpr std::size_t Line_Length = 2530;

void screen(std::string_view text) {
    rt::write_record(Console, text);
}

void both(std::string_view text) {
    screen(text);
    rt::write_record(Unit_Listing, text);
}

std::string trimmed(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    const std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(s.size(), n)));
}

// Columns from..to (1-based) of a line, left-adjusted and trimmed.
std::string columns(std::string_view line, std::size_t from, std::size_t to = Line_Length) {
    // A line that ends before the first column gives an empty text, not an error. For "SPGR P n m
    // a", column 6 is the P, the first one after the keyword and its blank.
    if (line.size() < from)
        return {};
    return trimmed(line.substr(from - 1, to - from + 1));
}

void screen_banner() {
    const std::string plus = "   " + std::string(51, '+');
    screen("");
    screen("");
    screen("");
    screen(plus);
    screen("   +++ PROGRAM:Orbisect (Version 1.00, December 2026)+++");
    screen("   +++    Latkern diffraction suite developers     +++");
    screen(plus);
    screen("");
    screen("");
}

void listing_banner() {
    const int u = Unit_Listing;
    const std::string plus = "   " + std::string(53, '+');
    rt::write_record(u, "");
    rt::write_record(u, "");
    rt::write_record(u, plus);
    rt::write_record(u, "   +++ PROGRAM:Orbisect (Version 1.10, December 2026)+++");
    rt::write_record(u, "   +++     Latkern diffraction suite developers      +++");
    rt::write_record(u, plus);
    rt::write_record(u, "");
    rt::write_record(u, "  The calculation of the IRREPS of the little group is based in ");
    rt::write_record(u, "  Zak's procedure, as in the program KAREP (E. Hovestreydt, I. Aroyo, "
                        "S. Sattler and H. Wondratschek, J. Appl. Cryst. 25, 544 (1992))");
    rt::write_record(u, "  The program is based on the crystallographic library Latkern");
    rt::write_record(u, "  Orbisect, version 1.10, by the Latkern diffraction suite developers");
    rt::write_record(u, "");
}

std::string code_from(const std::vector<std::string> &args) {
    std::string code;
    if (!args.empty() && !trimmed(args.front()).empty()) {
        // Names are taken whole: a cut one reads or writes another file.
        code = args.front();
    } else {
        // Reached when there is no argument or only a blank one. A failed read leaves the code
        // empty.
        rt::write_no_advance(Console, " => Code of the Input file (XX for XX.opr or XX.smb): ");
        if (rt::read_record(Keyboard, code) != 0)
            code.clear();
    }
    // Whatever follows an exclamation mark is a comment, in an argument as well as in a typed
    // answer.
    const std::size_t bang = code.find('!');
    if (bang != std::string::npos)
        code.erase(bang);
    return trimmed(code);
}

[[noreturn]] void missing_input(const std::string &code) {
    stop_run("  => Error opening the input file of code: " + code);
}

void open_input() {
    // A dot of a folder of the path begins no extension: gorbisect gives whole paths.
    const std::size_t slash = input_code.rfind('/');
    // Looks for the first dot after the last slash: runs.1/ho.smb gives the code runs.1/ho. That
    // code also names the outputs, so they land beside the input.
    const std::size_t dot = input_code.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos) {
        input_file = input_code;
        input_code = input_code.substr(0, dot);
        if (!rt::file_exists(input_file))
            missing_input(input_code);
    } else {
        // Without an extension .lkf is tried first, so it wins when both files exist.
        input_file = input_code + ".lkf";
        if (!rt::file_exists(input_file)) {
            input_file = input_code + ".smb";
            if (!rt::file_exists(input_file))
                missing_input(input_code);
        }
    }
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    const int ier = rt::open_unit(Unit_Input, input_file, opt);
    if (ier != 0) {
        screen("  IER: " + rt::list_directed(ier));
        stop_run(" => Error opening the input file of code: " + input_code);
    }
}

void open_output(int unit, const std::string &file) {
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::Write;
    if (rt::open_unit(unit, file, opt) != 0)
        stop_run(" => Error opening the output file: " + file);
}

void ks_header() {
    const int u = Unit_Ks;
    rt::write_record(u, "   -------------------------------");
    rt::write_record(u, "   Output of OrbISECT for Kestrand");
    rt::write_record(u, "   -------------------------------");
    rt::write_record(u, "   The group of lines starting with the symbol of space groups and ");
    rt::write_record(u, "   finishing with the last keyword BASI, may be pasted into the PCR file");
    rt::write_record(u, "  ");
}

// A run that stops writes nothing: a listing and a block cut at the line at fault would pass
// for results, so the outputs of the run before it stay as they were and its message, with the
// file and the line, is on the console.
void close_all(bool stopped = false) {
    // Only units that are open are closed: a stop can come before the outputs exist, and the input
    // is closed as soon as its lines are in memory.
    for (int u : {Unit_Input, Unit_Listing, Unit_Ks})
        if (rt::unit_opened(u))
            stopped ? rt::close_unit_abandoning(u) : rt::close_unit(u);
}

// Free-format reals of a text; false when fewer than n numbers can be read.
bool read_reals(std::string_view text, std::span<float> v) {
    return rt::read_list_all(text, {rt::In(v)}) == 0;
}

void forget_sites() {
    num_sites = 0;
    site_split_messages.clear();
    atoms_given = too_many_sites = false;
}

// A group given after KVEC has no G_k until a KVEC follows it: the G_k and the sites built so
// far belong to the group before it.
void forget_vector() {
    // With no KVEC so far there is nothing to drop, and the first group of an input passes
    // straight through.
    if (!kvec_given)
        return;
    kvec_given = false;
    forget_sites();
}

void keyword_kvec(const std::string &line) {
    std::array<float, 3> k{};
    // The three components must be readable and pass within_cells before any shared state is
    // changed.
    if (!read_reals(columns(line, 6), k) || !within_cells(k))
        stop_run(" => Error reading " + trimmed(line));
    kvec = snap_kvec({k[0], k[1], k[2]});
    const std::string t = trimmed(line);
    // The label is whatever the last two characters of the line are, so it has to end the line. A
    // one-letter label brings the blank before it along.
    bz_label = t.size() >= 2 ? t.substr(t.size() - 2) : t;
    const int u = Unit_Listing;
    rt::write_unit(u, "(a,3f8.4)", {" => Propagation vector: ", kvec[0], kvec[1], kvec[2]});
    rt::write_record(u, " => BZ-point labelled as " + bz_label);
    if (!generators_known && !spgr_given) {
        rt::write_record(u, " => No information on space group is given, please provide "
                            "SPGR/GEN before KVEC !");
        stop_run(" => No information on space group is given, please provide SPGR/GEN before "
                 "KVEC !");
    }
    // Irreps from a block need that block to stand before KVEC, since the flag is tested here,
    // when the KVEC line is handled.
    if (irreps_from_file) {
        if (full_group_irreps) {
            rt::write_record(u, " => The full representations of the space group are read from "
                                "the input file ");
            rt::write_record(u, "    Normally they have been read from the Physically "
                                "Irreducible Representations database: PIR_data.txt");
            rt::write_record(u, "    (database of physically irreducible representations, as "
                                "supplied with the irreps front end)");
        } else {
            rt::write_record(u, " => The representations of Gk are read from the input file ");
        }
        // A GEN input has no symbol: its generators set the group up.
        List_Read_Irreps(u, kvec, bz_label, spgr_given ? spgr_symbol : generators, input_lines);
    } else {
        rt::write_record(u, " => The representations of Gk will be calculated ");
        // The pointer is passed only if generators are known besides the symbol; otherwise null
        // tells the call that there are none. When both SPGR and GEN were given, the symbol is the
        // text handed over.
        const bool standard = spgr_given && generators_known;
        if (spgr_given)
            Little_Group_Irreps(u, kvec, bz_label, spgr_symbol, false,
                                standard ? &spgr_symbol : nullptr);
        else
            Little_Group_Irreps(u, kvec, bz_label, generators, true, nullptr);
    }
    // Read after the branch above, which sets the space group up from the symbol or the
    // generators.
    site_lattice = std::string(1, space_group.Lattice_Letter);
    // Sites defined before this KVEC were built with the operators of the previous G_k, which
    // are cleared here: analysed under this one they would give basis functions on blank
    // operators, so the sites start anew.
    reset_sublattice_texts();
    forget_sites();
    // Also corrects the phases and fills the characters, so it has to run before any site is
    // analysed.
    Write_Little_Group_Irreps();
    rt::write_record(u, "");
    rt::write_record(u, "");
    rt::write_record(u, " => Alternative evaluation of the propagation vector group. ");
    rt::write_record(u, "    The ordering of the symmetry operators may be different ");
    rt::write_record(u, "    than the sequence numbering given above                 ");
    rt::write_record(u, "    --------------------------------------------------------");
    lkrn_magnetic_symmetry::Set_Group_Of_K(kvec, space_group, group_of_k);
    lkrn_magnetic_symmetry::Write_Group_Of_K(group_of_k, u);
    k_equiv_minus_k = group_of_k.k_equiv_minusk;
    // Set last, once the irreps and group_of_k are both in place; forget_vector and the end of the
    // run rely on it.
    kvec_given = true;
}

// Accepts any symbol, known to the table or not. For an unknown one generators_known stays false
// and KVEC later works from the symbol alone.
void keyword_spgr(const std::string &line) {
    const int u = Unit_Listing;
    forget_vector();
    spgr_symbol = columns(line, 6, 25);
    spgr_given = true;
    generators_known = false;
    group_line = input_line;
    rt::write_record(u, " => Symbol of the space group: " + spgr_symbol);
    // The error flag is shared, so one left over from an earlier lookup would make this symbol
    // look unknown.
    lkrn_symmetry_tables::ERR_SymTables = false;
    std::string gen;
    // A number is not a symbol here: the table would answer group 1 for one out of range.
    lkrn_symmetry_tables::get_generators(spgr_symbol, gen);
    if (!lkrn_symmetry_tables::ERR_SymTables && !spgr_symbol.empty()) {
        generators = cut(trimmed(gen), 120);
        rt::write_record(u, " => The given space group " + spgr_symbol +
                                " is standard, IT generators will be used ");
        rt::write_record(u, " => List of space group generators: " + generators);
        generators_known = true;
    }
}

} // namespace

[[noreturn]] void stop_run(std::string_view message) {
    // Said once: a message that names the file stands alone, any other goes after the file and
    // the line.
    const std::string file = input_file.empty() ? input_code : input_file;
    // Skips any leading run of blanks, equals signs and arrowheads, since the argument is a set of
    // characters: " => Error reading" becomes "Error reading".
    const std::size_t from = message.find_first_not_of(" =>");
    // input_line is 0 outside the keyword loop, and only then can a message stand alone. During
    // the loop the line number is reported with it.
    if (input_line == 0 && !file.empty() && message.find(file) != std::string_view::npos)
        screen(message);
    else
        lkrn_console_messages::write_file_failure(
            file, input_line, from == std::string_view::npos ? message : message.substr(from));
    close_all(true);
    // The text is copied into the exception because message may view a temporary string of the
    // caller, which is gone once the stack unwinds.
    throw rt::Program_Stop(std::string(message), 1);
}

Vec3f snap_kvec(const Vec3f &k) {
    static constexpr std::array<float, 11> special = {1.0f / 2, 1.0f / 3, 2.0f / 3, 1.0f / 4,
                                                      3.0f / 4, 1.0f / 6, 5.0f / 6, 1.0f / 8,
                                                      3.0f / 8, 5.0f / 8, 7.0f / 8};
    Vec3f r = k;
    for (int i = 0; i < 3; ++i)
        for (float f : special)
            if (std::fabs(std::fabs(k[i]) - f) <= 0.001f) {
                r[i] = k[i] < 0 ? -f : f;
                break;
            }
    return r;
}

// Puts the shared state back to its defaults so that nothing of an earlier run in the same process
// leaks in. The file names are not touched here; orbisect_main assigns them right after. A new
// shared variable that a keyword sets needs its default here as well.
void reset_run_state() {
    title.clear();
    spgr_symbol.clear();
    generators.clear();
    bz_label.clear();
    kvec = {};
    k_equiv_minus_k = spgr_given = generators_known = kvec_given = basir_given = false;
    irreps_from_file = full_group_irreps = atoms_given = too_many_sites = false;
    // These two are the defaults that BASIR can switch off.
    keep_positions = true;
    polar_vectors = 1;
    num_sites = 0;
    site_num_sublattices.fill(0);
    for (auto &site : sublattice_labels)
        site.fill(std::string());
    for (auto &site : sublattice_positions)
        site.fill(Vec3f{});
    site_split_messages.clear();
    site_lattice = "P";
    reset_sublattice_texts();
    k_sign_exponents = {};
    num_gk_ops = num_irreps = 0;
    input_lines.clear();
    input_line = group_line = 0;
}

void Orbisect_Run(int line_count) {
    const int u = Unit_Listing;
    rt::write_record(u, "");
    listing_banner();
    // All lines are loaded before any is acted on, because a block keyword reads on into the lines
    // below its own.
    input_lines.clear();
    for (int i = 0; i < line_count; ++i) {
        std::string l;
        // Fewer lines than were counted simply end the reading.
        if (rt::read_record(Unit_Input, l) != 0)
            break;
        // Blanks in front are removed, so fixed columns count from the first character of the text
        // and an indented keyword still works.
        input_lines.push_back(trimmed(cut(l, Line_Length)));
    }
    rt::close_unit(Unit_Input);
    num_sites = 0;
    polar_vectors = 1;
    keep_positions = true;
    lkrn_math_general::set_epsg(0.001f);

    // A first word that is no keyword is passed over without a message. The lines of an irreps
    // block come through here as well, because the loop does not jump past them.
    for (std::size_t n = 0; n < input_lines.size(); ++n) {
        input_line = static_cast<int>(n) + 1;
        const std::string &line = input_lines[n];
        if (line.empty() || line[0] == '!' || line[0] == '#')
            continue;
        // The first word in capitals, so kvec works like KVEC. Thirteen characters are just enough
        // for FULL_GROUP_IR, the longest keyword.
        const std::string key =
            lkrn_string_utilities::u_case(cut(line.substr(0, line.find(' ')), 13));
        if (key == "TITLE") {
            title = cut(columns(line, 6), 132);
            rt::write_record(u, " => Title:" + title);
        } else if (key == "SPGR") {
            keyword_spgr(line);
        } else if (key == "GEN") {
            forget_vector();
            // The generators follow the keyword and its blanks, as the window reads them:
            // taken from column 6, "GEN -x,-y,z;..." lost its first sign and built another
            // group without a word.
            generators = cut(trimmed(line.substr(3)), 120);
            rt::write_record(u, " => List of space group generators: " + generators);
            generators_known = true;
            group_line = input_line;
        } else if (key == "LITTLE_GROUP" || key == "FULL_GROUP_IR") {
            Read_Irreps_Block(input_lines, n, key == "FULL_GROUP_IR");
        } else if (key == "KVEC") {
            keyword_kvec(line);
        } else if (key == "BASIR") {
            // The two words are looked for anywhere in the line, in capitals only. They switch a
            // setting off and nothing in this loop switches it on again, so the effects of several
            // BASIR lines add up.
            if (line.find("AXI") != std::string::npos)
                polar_vectors = 0;
            if (line.find("CEL") != std::string::npos)
                keep_positions = false;
            basir_given = true;
        } else if (key == "ATOM") {
            Atom_Keyword(line);
        } else if (key == "SUBL") {
            Subl_Keyword(input_lines, n);
        }
    }
    // From here on a stop is no longer tied to an input line.
    input_line = 0;
    if (atoms_given)
        Write_Atom_Summary();
}

void orbisect_main(const std::vector<std::string> &args) {
    // Must come first, as everything below fills the state it clears.
    reset_run_state();
    screen_banner();
    input_code = code_from(args);
    open_input();
    output_file = input_code + ".obr";
    // Checked before either output is opened, since both are opened to replace what is there. An
    // input named ho.ks, for example, would be its own output.
    for (const std::string &out : {output_file, input_code + ".ks"})
        if (rt::same_file(input_file, out))
            stop_run(" => The run would write its output over this input: nothing is written");
    // What a killed run left beside its outputs; a run still writing keeps its own.
    rt::remove_stale_replacements_beside(input_code);
    int line_count = 0;
    lkrn_string_utilities::number_lines(input_file, line_count);
    open_output(Unit_Listing, output_file);
    open_output(Unit_Ks, input_code + ".ks");
    ks_header();
    Orbisect_Run(line_count);
    // Without KVEC there are no irreps, so this counts as a failed run, and stop_run abandons the
    // outputs.
    if (!kvec_given) {
        rt::write_record(Unit_Listing,
                         " => Calculation of IRreps omitted ... no KVEC keyword given! ");
        stop_run(" => Calculation of IRreps omitted ... no KVEC keyword given! ");
    }
    if (atoms_given) {
        // Sites are numbered from 1. The four calls share state and depend on their order: the
        // decomposition takes no argument and works on what was built for the site just before it.
        for (int s = 1; s <= num_sites; ++s) {
            Site_Representation(s);
            Decompose_Representation();
            Write_Site_Header(Unit_Listing, s);
            Basis_Functions(s);
        }
    } else {
        both(too_many_sites
                 ? " => Calculation of basis functions omitted ... too many atoms given! "
                 : " => Calculation of basis functions omitted ... no ATOM keywords given! ");
    }
    // A listing that could not be written is named at the program's end, not announced.
    const bool listed = rt::close_unit(Unit_Listing) == 0;
    // The listing was closed on its own above to learn whether that worked; this closes what is
    // still open.
    close_all();
    if (listed)
        screen(" => Normal End ... Results in file: " + output_file);
    // A normal end is thrown too, so code after a call of this function does not run.
    throw rt::Program_Stop("Normal End", 0);
}

} // namespace lkrn_orbisect
