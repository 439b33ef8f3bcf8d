/*
 * Turns a file name and a mode word into a parsed structure, or into a table of the blocks that a
 * file holds. The two reading functions fetch their text through working_lines, from the caller's
 * list or from disk, and hand it to the reader that reader_of picks; the molecular one then
 * gathers the atoms into the crystal. The locating functions go straight to the file and fill
 * parallel tables of names and 1-based, inclusive line ranges. Failures travel through the shared
 * ERR_Form state, which these functions clear on entry, so callers test it afterwards.
 */
#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// Width for the readers other than the CIF one. It limits the working copy only, not the list
// handed back to the caller.
constexpr std::size_t Reader_Line = 132;
// A CIF line may be 2048 characters long: a row cut at the readers' 132 lost its last values,
// and the reader then took the next row's words for them.
constexpr std::size_t Cif_Line = 2048;
constexpr std::size_t Cif_Block_Line = 150;
constexpr std::size_t Pcr_Phase_Line = 80;

enum class Reader { cif, pcr, shx, lkf };

// The reader by the mode's first three characters; "ins" and "res" are the
// SHELX extensions that callers pass.
Reader reader_of(std::optional<std::string_view> mode) {
    // Three characters count and case does not, so "CIF" and "cifx" pick the same reader. An
    // absent mode becomes an empty text, which matches no test and ends at the LKF reader.
    std::string m = mode ? lkrn_text::lower(mode->substr(0, std::min<std::size_t>(3, mode->size())))
                         : std::string();
    if (m == "cif")
        return Reader::cif;
    if (m == "pcr")
        return Reader::pcr;
    if (m == "shx" || m == "ins" || m == "res")
        return Reader::shx;
    return Reader::lkf;
}

std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(n, s.size())));
}

// The file's lines in full, or nothing (empty) for an empty or missing file.
std::vector<std::string> file_lines(std::string_view filename) {
    const std::string name(trim_right(filename));
    int n = 0;
    // The counting pass comes first because its result sizes the vector that reading_lines fills.
    su::number_lines(name, n);
    if (n <= 0)
        return {};
    std::vector<std::string> l(static_cast<std::size_t>(n));
    su::reading_lines(name, n, l);
    return l;
}

// Working lines for the readers, width characters at most, from the caller's list when it
// holds lines, else from the file (then also handed back in the list). False when the file
// has nothing. A keyword file's tabs come back as blanks: the programs that read their own
// keywords from the list part words at blanks ("DMAX<tab>2.2", "VARY<tab>X_Pb" were refused).
bool working_lines(std::string_view filename, File_List_Type *list, std::vector<std::string> &work,
                   std::size_t width, bool tabs_blank) {
    work.clear();
    // A list that already holds lines wins and the file is not opened. Its lines are taken as they
    // stand, apart from the cut to width.
    if (list && list->nlines > 0) {
        // nlines and the vector's length are separate values in the caller's hands; the smaller
        // one keeps the loop inside the vector.
        const std::size_t n = std::min(static_cast<std::size_t>(list->nlines), list->line.size());
        work.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            work.push_back(cut(list->line[i], width));
        return true;
    }
    std::vector<std::string> raw = file_lines(filename);
    // Done on raw, before the two copies are made, so that the working lines and the list handed
    // back agree.
    if (tabs_blank)
        for (std::string &l : raw)
            std::replace(l.begin(), l.end(), '\t', ' ');
    if (raw.empty()) {
        const std::string name(trim_right(filename));
        // An empty result has several causes, tested in this order: a missing file, one that
        // cannot be read, and only then one without lines.
        detail::set_error("The file " + name +
                          (!lkrn_runtime::file_exists(name)     ? " was not found"
                           : !lkrn_runtime::file_readable(name) ? " cannot be opened"
                                                                : " contains nothing"));
        ERR_Form_Place.file = name;
        return false;
    }
    work.reserve(raw.size());
    for (const std::string &l : raw)
        work.push_back(cut(l, width));
    if (list) {
        // Later readers of the same list need the whole line, not the readers' 132.
        list->line.clear();
        list->line.reserve(raw.size());
        for (const std::string &l : raw)
            list->line.push_back(lkrn_text::fit(l, File_List_Line_Length));
        // With nlines above 0, a later call with this list takes the branch at the top and does
        // not read the file again.
        list->nlines = static_cast<int>(raw.size());
    }
    return true;
}

void clear_blocks(int &n, std::span<std::string> names, std::span<Block_Range> ranges) {
    // An end of 0 marks a range that is not closed yet; Locate_Cif_Blocks tests for it after its
    // loop.
    n = 0;
    for (std::string &s : names)
        s.clear();
    for (Block_Range &r : ranges)
        r = {0, 0};
}

// A further block that the caller's tables cannot hold.
bool room_for(int n, std::span<std::string> names, std::span<Block_Range> ranges) {
    // Names and ranges are filled in step, so the shorter table sets the limit. n counts the
    // blocks already stored: with room for 2, n = 1 passes and n = 2 sets the error.
    const std::size_t room = std::min(names.size(), ranges.size());
    if (static_cast<std::size_t>(n) < room)
        return true;
    detail::set_error(" => Too many blocks for the caller's table: room for " +
                      lkrn_runtime::int_text(static_cast<int>(room)));
    return false;
}

} // namespace

void Read_Structure_File(std::string_view filename, Cell_Type &cell, Space_Group_Type &spg,
                         Atom_List_Type &atoms, std::optional<std::string_view> mode,
                         std::optional<int> phase, Job_Info_Type *info, File_List_Type *list,
                         std::optional<char> frame) {
    if (info)
        *info = Job_Info_Type{};
    // Cleared before anything can fail, so an early return leaves no atoms or group of an earlier
    // read behind. The cell is not reset here.
    atoms = Atom_List_Type{};
    spg = Space_Group_Type{};
    init_err_form();
    std::vector<std::string> work;
    if (!working_lines(filename, list, work,
                       reader_of(mode) == Reader::cif ? Cif_Line : Reader_Line,
                       reader_of(mode) == Reader::lkf))
        return;
    const int n = static_cast<int>(work.size());
    // The SHELX reader takes no phase, and info goes to the LKF reader alone; for the other modes
    // it keeps the defaults set above.
    switch (reader_of(mode)) {
    case Reader::cif:
        Read_Cif_Structure(work, n, cell, spg, atoms, frame, phase, trim_right(filename));
        break;
    case Reader::pcr:
        Read_Pcr_Structure(work, n, cell, spg, atoms, frame, phase);
        break;
    case Reader::shx:
        Read_Shelx_Structure(work, n, cell, spg, atoms, frame);
        break;
    case Reader::lkf:
        Read_LKF_Structure(work, n, cell, spg, atoms, frame, phase, info);
        break;
    }
}

void Read_Structure_File_Mol(std::string_view filename, Molecular_Crystal_Type &crystal,
                             std::optional<std::string_view> mode, std::optional<int> phase,
                             Job_Info_Type *info, File_List_Type *list, std::optional<char> frame) {
    crystal = Molecular_Crystal_Type{};
    if (info)
        *info = Job_Info_Type{};
    init_err_form();
    // The readers fill this local list; its atoms reach the crystal only after the error check
    // further down.
    Atom_List_Type atoms;
    std::vector<std::string> work;
    if (!working_lines(filename, list, work,
                       reader_of(mode) == Reader::cif ? Cif_Line : Reader_Line,
                       reader_of(mode) == Reader::lkf))
        return;
    const int n = static_cast<int>(work.size());
    switch (reader_of(mode)) {
    case Reader::cif:
        Read_Cif_Structure(work, n, crystal.cell, crystal.spg, atoms, frame, phase,
                           trim_right(filename));
        break;
    case Reader::pcr:
        Read_Pcr_Structure(work, n, crystal.cell, crystal.spg, atoms, frame, phase);
        break;
    case Reader::shx:
        Read_Shelx_Structure(work, n, crystal.cell, crystal.spg, atoms, frame);
        break;
    case Reader::lkf:
        Read_LKF_Structure(work, n, crystal.cell, crystal.spg, atoms, frame, phase, info);
        // Only this mode makes a second pass over the same lines, after the first has been given
        // the crystal's cell and group to fill.
        Read_LKF_Molecular_Crystal(work, n, crystal, phase);
        break;
    }
    if (ERR_Form)
        return;
    crystal.n_free = atoms.Natoms;
    // Natoms can be smaller than the vector, because a list may be allocated for more atoms than
    // were read. The bound also keeps the end iterator valid if Natoms is the larger.
    crystal.atm.assign(
        atoms.Atom.begin(),
        atoms.Atom.begin() +
            std::min<std::ptrdiff_t>(atoms.Natoms, static_cast<std::ptrdiff_t>(atoms.Atom.size())));
    // Without three positive cell lengths the molecules keep the In_Crystal value they already
    // have.
    if (crystal.cell.cell[0] > 0.0f && crystal.cell.cell[1] > 0.0f && crystal.cell.cell[2] > 0.0f)
        for (lkrn_molecules::Molecule_Type &m : crystal.mol)
            m.In_Crystal = true;
}

void Locate_Cif_Blocks(std::string_view filename, int &n, std::span<std::string> names,
                       std::span<Block_Range> ranges) {
    init_err_form();
    clear_blocks(n, names, ranges);
    const std::vector<std::string> raw = file_lines(filename);
    if (raw.empty()) {
        detail::set_error("No lines were readen for " + std::string(trim_right(filename)) + " !!");
        return;
    }
    const int nl = static_cast<int>(raw.size());
    for (int i = 1; i <= nl; ++i) {
        const std::string line = cut(raw[static_cast<std::size_t>(i - 1)], Cif_Block_Line);
        std::string_view l = trim_left(line);
        // The blank test stands first because l[0] needs a character to look at. A data_global
        // heading opens no block, so its lines stay in the range of the block above, if there is
        // one.
        if (lkrn_text::trim(l).empty() || l[0] == '#' || l.find("data_global") != l.npos)
            continue;
        if (l.compare(0, 5, "data_") != 0)
            continue;
        if (!room_for(n, names, ranges))
            return;
        ++n;
        ranges[static_cast<std::size_t>(n - 1)][0] = i;
        names[static_cast<std::size_t>(n - 1)] = std::string(trim_right(l.substr(5)));
        if (n >= 2)
            ranges[static_cast<std::size_t>(n - 2)][1] = i - 1;
    }
    if (n > 0 && ranges[static_cast<std::size_t>(n - 1)][1] == 0)
        ranges[static_cast<std::size_t>(n - 1)][1] = nl;
}

void Locate_Pcr_Phases(std::string_view filename, int &n, std::span<std::string> names,
                       std::span<Block_Range> ranges) {
    init_err_form();
    clear_blocks(n, names, ranges);
    const std::vector<std::string> raw = file_lines(filename);
    if (raw.empty()) {
        detail::set_error("No lines were readen for " + std::string(trim_right(filename)) + " !!");
        return;
    }
    std::vector<std::string> work;
    work.reserve(raw.size());
    for (const std::string &l : detail::tabs_as_blanks(raw))
        work.push_back(cut(l, Pcr_Phase_Line));
    const int nl = static_cast<int>(work.size());
    // Every range starts as the whole file. The last phase has no successor to close it and keeps
    // nl as its end, so this must come before the starts are filled in.
    for (Block_Range &r : ranges)
        r = {1, nl};
    std::vector<int> starts;
    std::vector<std::string> found;
    const std::size_t room = std::min(names.size(), ranges.size());
    // Passing room as the limit keeps starts within the caller's tables, while nph is the count
    // the file states and may be larger.
    const int nph = detail::pcr_phases(work, Pcr_Phase_Line, starts, &found, room);
    if (nph <= 0) {
        detail::set_error(" No Phase information was found in this PCR file. Please, check it! ");
        return;
    }
    if (static_cast<std::size_t>(nph) > room) {
        // Called for its message: with n equal to room the test inside cannot pass.
        room_for(static_cast<int>(room), names, ranges);
        return;
    }
    n = nph;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        ranges[k][0] = starts[k];
        names[k] = found[k];
    }
    // Fewer headings than the stated count is an error, but n and the phases found so far are
    // already in the tables.
    if (static_cast<int>(starts.size()) != nph) {
        detail::set_error(" Locating Phases failed in this PCR. Please, check it!");
        return;
    }
    // Each phase ends on the line before the next one starts: starts at 10 and 50 in a file of 120
    // lines give 10..49 and 50..120.
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        ranges[k][1] = ranges[k + 1][0] - 1;
}

void Locate_Structure_Blocks(std::string_view filename, int &n, std::span<std::string> names,
                             std::span<Block_Range> ranges) {
    init_err_form();
    clear_blocks(n, names, ranges);
    const std::string name(trim_right(filename));
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        detail::set_error("No extension was found in the name of the file!");
        return;
    }
    // The text after the last dot decides, cut to three characters and in any case, so "run.1.cif"
    // goes to the CIF search.
    const std::string ext = lkrn_text::upper(cut(name.substr(dot + 1), 3));
    if (ext == "CIF")
        Locate_Cif_Blocks(filename, n, names, ranges);
    else if (ext == "PCR")
        Locate_Pcr_Phases(filename, n, names, ranges);
    else
        detail::set_error("Extension for this file not valid!");
}

// Looks for the decimal text with the fewest decimals that getnum turns into exactly v, and
// returns what read_list makes of that same text. The two conversions may differ in the last bits,
// which is the difference this removes. When no text qualifies, v comes back unchanged.
float value_as_given(float v) {
    if (!std::isfinite(v) || v == 0.0f)
        return v;
    // getnum reports through this shared state; it is put back at the end so that the trial reads
    // don't disturb an error the caller still holds.
    const bool held_error = su::ERR_String;
    const std::string held_message = su::ERR_String_Mess;
    float given = v;
    // For v = 0.25, no decimals leaves no non-zero digit and is skipped, one decimal reads back as
    // another number, and "0.25" matches at d = 2.
    for (int d = 0; d <= 12; ++d) {
        const std::string number(lkrn_text::trim(
            lkrn_runtime::write_fmt("(f40." + lkrn_runtime::int_text(d) + ")", {v})));
        const std::size_t lead = number.find_first_of("123456789");
        if (lead == std::string::npos)
            continue;
        // Counts digits from the first non-zero one, so "0.0123" has 3 figures and "100.5" has 4;
        // the point is not counted.
        const auto figures =
            std::count_if(number.begin() + static_cast<std::ptrdiff_t>(lead), number.end(),
                          [](char c) { return c >= '0' && c <= '9'; });
        // A further decimal only adds figures, so the search can stop here. An eight-digit whole
        // number stops at once and is returned as given.
        if (figures > 7)
            break;
        std::array<float, 1> read{};
        std::array<int, 1> iv{};
        int n = 0;
        su::getnum(number, read, iv, n);
        float nearest = 0.0f;
        if (n == 1 && !su::ERR_String && read[0] == v &&
            lkrn_runtime::read_list(number, {nearest}) == 0) {
            given = nearest;
            break;
        }
    }
    su::ERR_String = held_error;
    su::ERR_String_Mess = held_message;
    return given;
}

} // namespace lkrn_structure_files
