// The control file (.red) and the console dialogue.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/messages.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tools/siftora/siftora.h"

namespace lkrn_siftora {

namespace rt = lkrn_runtime;

void stop(const std::vector<std::string> &lines, const Stop_Place &at) {
    // The error is said once with its file: a message that names the file gives way to the
    // line of the place's reason, or stands alone where the place gives none; a message that
    // does not name it is followed by the file and the line, with the place's reason where it
    // gives one.
    const std::string file(lkrn_text::trim(at.file));
    // An empty file name would be found in any text, so it is excluded first.
    const auto names = [&](const std::string &l) {
        return !file.empty() && l.find(file) != std::string::npos;
    };
    const bool named = std::any_of(lines.begin(), lines.end(), names);
    if (!file.empty() && !named && at.reason.empty()) {
        for (const std::string &l : lines)
            rt::write_record(Console, l);
        std::string place = " => " + file;
        if (at.line > 0)
            place += ", line " + rt::int_text(at.line);
        rt::write_record(Console, place);
        throw rt::Program_Stop("", 1);
    }
    // A message that names the file is dropped only when a reason is at hand to replace it;
    // otherwise the error would go unsaid.
    for (const std::string &l : lines)
        if (!(names(l) && !at.reason.empty()))
            rt::write_record(Console, l);
    if (!file.empty() && (!named || !at.reason.empty())) {
        std::string reason = at.reason;
        for (std::size_t i = 0; reason.empty() && i < lines.size(); ++i) {
            const std::size_t from = lines[i].find_first_not_of(" =>");
            if (from != std::string::npos)
                reason = lines[i].substr(from);
        }
        lkrn_console_messages::write_file_failure(file, static_cast<int>(at.line), reason);
    }
    // The run ends by an exception, so callers need no error return and code after a call to stop
    // is not reached. The text is empty because the messages are already on the console.
    throw rt::Program_Stop("", 1);
}

namespace {

// Shorter text is returned as it is, without padding.
std::string cut132(std::string s) {
    if (s.size() > 132)
        s.resize(132);
    return s;
}

// An argument that cannot be read names its item, the line and the file.
[[noreturn]] void bad_argument(const Siftora_Run &R, std::string_view item, long line,
                               std::string_view text) {
    // No message lines are passed, so stop writes only the line built from file, line number and
    // reason. Callers hand over the whole control line, and the report therefore shows the keyword
    // too.
    stop({}, {R.S.Control_File, line,
              "the argument of " + std::string(item) +
                  " cannot be read: " + std::string(lkrn_text::trim(text))});
}

// A number past the range of a real (1e40) reads as infinite: no argument takes it.
bool finite(std::span<const float> v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// The nine values come row by row: v[5] goes to row 1, column 2, counted from 0.
Mat3 matrix_of(const std::array<float, 9> &v) {
    Mat3 m{};
    for (int i = 0; i < 9; ++i)
        m(i / 3, i % 3) = v[i];
    return m;
}

// A singular matrix sends different reflections to one set of indices, which are then
// averaged together.
bool singular(const std::array<float, 9> &m) {
    // The determinant is expanded along the first row in double, so that cancelling terms lose
    // little. The limit is absolute, not relative to the size of the elements: a diagonal of 0.05
    // gives 1.25e-4 and passes, one of 0.04 gives 6.4e-5 and counts as singular.
    const double d = double(m[0]) * (double(m[4]) * m[8] - double(m[5]) * m[7]) -
                     double(m[1]) * (double(m[3]) * m[8] - double(m[5]) * m[6]) +
                     double(m[2]) * (double(m[3]) * m[7] - double(m[4]) * m[6]);
    return std::abs(d) < 1.0e-4;
}

// The error state belongs to the metrics library and is shared, so it is cleared before the call
// and read right after it. The where text names the control file, so stop replaces the message by
// the reason line. Cell_Given is set only once the cell has been accepted.
void set_cell(Siftora_Run &R, const std::array<float, 6> &c, const std::string &where, long line) {
    lkrn_crystal_metrics::init_err_crys();
    lkrn_crystal_metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, R.S.Cell);
    if (lkrn_crystal_metrics::ERR_Crys)
        stop({" => " + std::string(lkrn_text::trim(lkrn_crystal_metrics::ERR_Crys_Mess)) + where},
             {R.S.Control_File, line,
              std::string(lkrn_text::trim(lkrn_crystal_metrics::ERR_Crys_Mess))});
    R.S.Cell_Given = true;
}

// The keyword of a control line: five capitals; the four-letter keywords take any fifth
// character except TWIN, whose "TWIN_" items belong to the twin-law block.
std::string keyword(std::string_view line) {
    // Padding to five characters lets a bare "CELL" at the end of a line match "CELL " in the
    // caller. "wave=1.5" becomes "WAVE ", and "DOMAIN" is cut to "DOMAI". "TWIN_" stays as it is
    // and so does not start a twin block.
    std::string key = lkrn_text::upper(lkrn_text::fit(line, 5));
    static constexpr std::array<std::string_view, 5> four = {"KVEC", "SPGR", "CELL", "WAVE",
                                                             "WARN"};
    for (std::string_view k : four)
        if (key.compare(0, 4, k) == 0)
            return std::string(k) + " ";
    return key;
}

} // namespace

// Expects Unit_Control to be open at its first line. The first three lines are taken by position:
// title, input file, output code. The rest are keyword lines in free order, apart from WAVE before
// TWIN; a repeated keyword overwrites the earlier value, and an unknown one is passed over.
void Read_Control_File(Siftora_Run &R) {
    auto &S = R.S;
    std::string line;
    if (rt::read_record(Unit_Control, line) == 0)
        S.Title = cut132(line);
    auto name_line = [&](std::string &target) {
        // The name is taken whole, past the line's 132 characters: a cut one is another file.
        if (rt::read_record(Unit_Control, line) == 0) {
            // The first six characters are a label and are dropped: "FILE  run1.hkl" gives
            // "run1.hkl". A line of six characters or fewer gives an empty name.
            target = std::string(lkrn_text::trim(line.size() > 6 ? std::string_view(line).substr(6)
                                                                 : std::string_view()));
        }
    };
    name_line(S.Input_File);
    rt::write_record(Console, " => Name of the input file: " + S.Input_File);
    name_line(S.Output_Code);
    rt::write_record(Console, " => Code of the output file: " + S.Output_Code);
    // Holds unless an HKL_T line below replaces it.
    S.Data_Kind = 1;

    while (rt::read_record(Unit_Control, line) == 0) {
        // The record number is taken straight after the read, before a TWIN block can move the
        // unit on. Without a number it is 0, which stop takes as no line to show.
        const long lno = rt::unit_record(Unit_Control).value_or(0);
        // The cut comes before the trim, so leading blanks count towards the 132 characters. Both
        // key and arg are derived from this trimmed text, and arg is a view into line that lasts
        // only until the next read.
        line = std::string(lkrn_text::trim_left(cut132(line)));
        R.Line_Buffer = line;
        if (line.empty() || line[0] == '!')
            continue;
        const std::string key = keyword(line);
        // The argument starts after the five keyword characters, and for TRANS one further on. A
        // line with nothing there gives an empty view.
        const std::string_view arg =
            line.size() > 5 ? std::string_view(line).substr(
                                  key == "TRANS" ? std::min<std::size_t>(6, line.size()) : 5)
                            : std::string_view();
        if (key == "KVEC ") {
            std::array<float, 3> k{};
            if (rt::read_list_all(arg, {std::span<float>(k)}) != 0 || !finite(k))
                stop({" => Error reading the propagation vector"}, {S.Control_File, lno, {}});
            S.K = {k[0], k[1], k[2]};
            S.K_Given = true;
        } else if (key == "TRANS") {
            std::array<float, 9> m{};
            if (rt::read_list_all(arg, {std::span<float>(m)}) != 0 || !finite(m))
                bad_argument(R, "TRANS", lno, line);
            // Tested before the matrix is stored, since re-indexing with it would merge unrelated
            // reflections. The message names the file and a reason is given, so only the reason
            // line appears on the console.
            if (singular(m))
                stop({" => The transformation matrix of line " + rt::int_text(lno) +
                      " of the file " + S.Control_File + " is singular"},
                     {S.Control_File, lno, "the transformation matrix is singular"});
            S.Trans = matrix_of(m);
            S.Trans_Given = true;
        } else if (key == "SCALE") {
            float s = 0.0f;
            if (rt::read_list(arg, {s}) != 0 || !std::isfinite(s))
                bad_argument(R, "SCALE", lno, line);
            // Averages, dubious tests and the powder F all divide by scaled intensities.
            if (!(s > 0.0f))
                stop({" => The scale factor must be positive: line " + rt::int_text(lno) +
                      " of the file " + S.Control_File},
                     {S.Control_File, lno, "the scale factor must be positive"});
            S.Scale = s;
            S.Scale_Given = true;
        } else if (key == "STATI") {
            S.Stati = true;
        } else if (key == "SPGR ") {
            const std::string_view s = lkrn_text::trim(arg);
            // At most 20 characters of the symbol are kept, as in the dialogue. The line number is
            // stored with it so that a later step can point to this line if the symbol is refused.
            S.Spg_Symbol = std::string(s.substr(0, std::min<std::size_t>(20, s.size())));
            S.Spg_Line = lno;
        } else if (key == "EPSIL") {
            float e = 0.0f;
            if (rt::read_list(arg, {e}) != 0 || !std::isfinite(e))
                bad_argument(R, "EPSIL", lno, line);
            S.Epsil = e;
            S.Epsil_Given = true;
        } else if (key == "NFRDL") {
            // Friedel's law is on by default; this keyword can only switch it off.
            S.Friedel = false;
        } else if (key == "CELL ") {
            std::array<float, 6> c{};
            if (rt::read_list_all(arg, {std::span<float>(c)}) != 0 || !finite(c))
                bad_argument(R, "CELL", lno, line);
            set_cell(R, c, ": line " + rt::int_text(lno) + " of the file " + S.Control_File, lno);
            // Edges too long for a real (1e30) leave no volume nor metric: every key would be
            // NaN in the .int file.
            if (!std::isfinite(S.Cell.CellVol) || !(S.Cell.CellVol > 0.0f) ||
                !std::isfinite(S.Cell.RCellVol) || !(S.Cell.RCellVol > 0.0f))
                bad_argument(R, "CELL", lno, line);
        } else if (key == "WAVE ") {
            float w = 0.0f;
            if (rt::read_list(arg, {w}) != 0 || !std::isfinite(w))
                bad_argument(R, "WAVE", lno, line);
            S.Lambda = w;
            S.Wave_Given = true;
        } else if (key == "HKL_T") {
            int k = 0;
            if (rt::read_list(arg, {k}) != 0)
                bad_argument(R, "HKL_T", lno, line);
            // The line number is kept beside the value, as for SPGR, so that a later complaint can
            // name its place.
            S.Data_Kind = k;
            S.Data_Kind_Line = lno;
        } else if (key == "WARN ") {
            float w = 0.0f;
            if (rt::read_list(arg, {w}) != 0 || !std::isfinite(w))
                bad_argument(R, "WARN", lno, line);
            S.Warn = w;
        } else if (key == "POWDE") {
            S.Powder = true;
        } else if (key == "TWIN ") {
            // The twin laws are read from the same unit, so this loop resumes with whatever line
            // follows the block.
            lkrn_twin_laws::Read_Twin_Laws(S.Twin, Unit_Control);
            S.Twin_Given = true;
            // The angle test of the domains needs the wavelength known at this point.
            if (S.Twin.UB_Given)
                S.Twin.Lambda = S.Lambda;
        } else if (key == "DOMAI") {
            S.Domain = true;
        }
    }
}

namespace {

// A failed read, such as the end of the input, gives an empty answer, which callers treat like a
// bare return.
std::string answer_line(std::string_view prompt) {
    rt::write_no_advance(Console, prompt);
    std::string answer;
    if (rt::read_record(Keyboard, answer) != 0)
        return {};
    return answer;
}

// Only the first character counts and blanks are not skipped, so "Yes" agrees while " y" or an
// empty answer means no.
bool yes(std::string_view prompt) {
    const std::string a = answer_line(prompt);
    return !a.empty() && (a[0] == 'y' || a[0] == 'Y');
}

// No place is given, as there is no control file to name: stop writes a blank line and the
// message, then ends the run with status 1.
[[noreturn]] void bad_answer(std::string_view what) {
    stop({"", " => Unreadable answer: " + std::string(what)});
}

} // namespace

// Fills the same settings as the control file, but only names, propagation vector, matrix and data
// kind. The others keep their defaults, for instance Scale 1 and Warn 0.25.
void Read_Dialogue(Siftora_Run &R) {
    auto &S = R.S;
    S.Input_File =
        std::string(lkrn_text::trim(answer_line(" => Give the name of the input file: ")));
    S.Output_Code = std::string(lkrn_text::trim(
        answer_line(" => Give the code of the output file (xx for xx.out,xx.int): ")));
    if (yes(" => Is there a propagation vector?:")) {
        std::array<float, 3> k{};
        rt::write_no_advance(Console, " => Give the propagation vector: ");
        if (rt::read_list_unit(Keyboard, {std::span<float>(k)}) != 0)
            bad_answer("the propagation vector needs three numbers");
        S.K = {k[0], k[1], k[2]};
        S.K_Given = true;
    }
    if (yes(" => Do you want to change the indexation?:")) {
        std::array<float, 9> m{};
        rt::write_no_advance(Console, " => Give the transformation matrix (by rows):");
        if (rt::read_list_unit(Keyboard, {std::span<float>(m)}) != 0)
            bad_answer("the transformation matrix needs nine numbers");
        // The same test as for TRANS, again ahead of storing the matrix.
        if (singular(m))
            bad_answer("the transformation matrix is singular");
        S.Trans = matrix_of(m);
        S.Trans_Given = true;
    }
    rt::write_no_advance(Console, " => Raw data (hkl F2 sigma - 1) or angles also given "
                                  "( hkl F2 sigma twotheta, .. -2): ");
    // The answer goes into a local first, so Data_Kind changes only after a successful read.
    int kind = 0;
    if (rt::read_list_unit(Keyboard, {kind}) != 0)
        bad_answer("the data kind is an integer from 0 to 9");
    S.Data_Kind = kind;
}

void Ask_Space_Group(Siftora_Run &R) {
    const std::string a = std::string(
        lkrn_text::trim(answer_line(" => Give the symbol (H-M,Hall,number) of the space group: ")));
    // An empty answer leaves an empty symbol; a longer one is cut to 20 characters.
    R.S.Spg_Symbol = a.substr(0, std::min<std::size_t>(20, a.size()));
}

void Ask_Friedel(Siftora_Run &R) {
    const std::string a =
        answer_line(" => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): ");
    // The default runs opposite to yes(): only an answer starting with n or N drops the law, and
    // an empty or failed one leaves Friedel as it was.
    if (!a.empty() && (a[0] == 'n' || a[0] == 'N'))
        R.S.Friedel = false;
}

} // namespace lkrn_siftora
