/*
 * Reads the space-group symbol and symmetry operators of one phase, checks them and writes them
 * back. Read_Pcr_Space_Group takes the symbol line and sends the phase either to
 * read_magnetic_block or to Read_Pcr_Mag_Symmetry, which collects the operators with their
 * matrices and basis functions. Rotations are kept as signed rows of a shared rotation table, in
 * vectors that run parallel by kept operator: Rot_Index, Translation, Mag_Matrix and Dep_Matrix.
 * Lattice data and basis functions pass through state shared by the phases, so phases are read one
 * at a time and in order. Errors are recorded as text and end the reading of the phase.
 */
#include "engine/control_file/pcr_symmetry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codes/symmetry_constraints.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_symmetry {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
namespace ms = lkrn_magnetic_symmetry;
using cs::Rot3;
using cs::Vec3f;
using Symmetry_Op = cs::Symmetry_Operator_Type;
using lkrn_pcr_lines::Read_Data_Line;
using lkrn_pcr_lines::Read_Raw_Line;

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}
void fail(const std::string &text) {
    lkrn_pcr_lines::Set_Pcr_Failure(text, 0);
}
// Sets the code 100 itself and adds to the failure text, where fail hands over to Set_Pcr_Failure.
// With the list full the text is dropped, but the code is still set, so the read still counts as
// failed.
void append_message(const std::string &text) {
    auto &st = su::FindFMT_State;
    st.error_code = 100;
    auto &m = st.message_lines;
    if (m.line_count < static_cast<int>(m.lines.size()))
        m.lines[static_cast<std::size_t>(m.line_count++)] = lkrn_text::trim_right(text);
}
std::string phase2(const char *text, int j) {
    return rt::write_fmt("(a,i2)", {text, j});
}
// The sign of Jbt does not matter here. The writer uses this test for the wording after the
// symbol, not to decide what is read.
bool moment_kind_of(int jbt) {
    return std::abs(jbt) == 1 || std::abs(jbt) == 5;
}

// Kinds whose operators carry matrices or basis functions for the moments. read_header_line sets
// MagMat to 0 for the rest, and the operator reader and the writer ask this same test, so a new
// kind has to be added here to have its matrices read and written.
bool magnetic_kind(int jbt) {
    const int a = std::abs(jbt);
    return a == 1 || a == 5 || a == 10 || a == 15;
}
// The symmetry lines of a phase are kept for the writer.
bool store_line(int j, const std::string &line) {
    auto &lines = t::Phase_Symmetry(j).Symmetry_Lines;
    // Tested before the line is added, so a refused line leaves the list as it was.
    if (static_cast<int>(lines.size()) >= t::Max_Symmetry_Lines) {
        fail(rt::write_fmt("(a,i3,a,i0)", {" => Phase#", j, ": more symmetry lines than ",
                                           t::Max_Symmetry_Lines}));
        return false;
    }
    // Whole, as the reader took it: a line of twelve basis functions in reals is longer
    // than 256 characters, and a cut one could not be read again.
    lines.emplace_back(lkrn_text::trim_right(line.substr(0, lkrn_pcr_lines::Line_Length)));
    return true;
}
// The next text line of the symmetry block, "!" lines in column 1 skipped;
// adjust: left-adjusted first. False at an end of file.
bool read_text_line(int j, std::string &line, bool adjust) {
    // Lines reach the caller through store_line, so what is read here is what the writer prints
    // later. A "!" line is skipped without being stored; a blank line is not skipped.
    for (;;) {
        if (Read_Raw_Line(line) != 0) {
            fail(phase2(" Error reading the symmetry lines of phase ", j));
            return false;
        }
        // Left-adjusting comes before the "!" test, so with adjust an indented "!" line is a
        // comment as well, and the stored line is the adjusted one.
        if (adjust)
            line = lkrn_text::trim_left(line);
        if (!line.empty() && line[0] == '!')
            continue;
        return store_line(j, line);
    }
}

Rot3 scaled(const Rot3 &r, int s) {
    Rot3 m = r;
    for (auto &row : m.e)
        for (auto &v : row)
            v *= s;
    return m;
}

// Hexagonal axes use rows 25 to 36 of the table, the others rows 1 to 24. The result carries a
// sign: the writer rebuilds a negative one as the table row times -1. Numbers are comparable only
// when found with the same hexa.
int rotation_index(const Rot3 &r, bool hexa) {
    return hexa ? cs::searchop(r, 25, 36) : cs::searchop(r, 1, 24);
}

// A magnetic or displacement matrix: its row over all 36 entries.
int matrix_index(const Rot3 &r, bool report) {
    // 0 means that no row matches. Reading is not stopped for it: with report the library's
    // message is shown, and the entry keeps the index 0.
    const int k = cs::searchop(r, 1, 36);
    if (k == 0 && report)
        lkrn_front_end::Write_Message(cs::ERR_Symm_Mess);
    return k;
}

// Everything read for one operator before it is kept or dropped.
struct Operator_Read {
    Rot3 rot{};
    Vec3f tr{};
    // Eight places each, which is why read_header_line refuses MagMat or DepMat above 8 before any
    // operator is read.
    std::array<t::Matrix_Entry_Type, 8> mag{}, dep{};
    std::vector<float> basis_re, basis_im; // comp x fn x rep
};

// n must be at most 8. A line holds the nine entries row by row and then the phase, which is kept
// beside the table index of the matrix.
bool read_numeric_matrices(int n, std::array<t::Matrix_Entry_Type, 8> &out, bool report) {
    std::string line;
    for (int m = 0; m < n; ++m) {
        Rot3 r{};
        float ph = 0.0f;
        if (!Read_Data_Line(line, "IIIIIIIIIF",
                            {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1],
                             r[2][2], ph}))
            return false;
        out[static_cast<std::size_t>(m)] = {matrix_index(r, report), ph};
    }
    return true;
}

bool read_text_matrices(int j, int n, std::array<t::Matrix_Entry_Type, 8> &out, bool report) {
    std::string line;
    for (int m = 0; m < n; ++m) {
        if (!read_text_line(j, line, false))
            return false;
        float ph = 0.0f;
        // The phase is cut off first, then ",0" is added as the item that read_msymm takes for
        // time reversal. What it returns in time_rev is not used, so a reversal of the moment has
        // to be in the signs of the matrix itself.
        const std::string matrix = Split_Matrix_Phase(line, ph);
        Rot3 r{};
        int time_rev = 0;
        cs::read_msymm(matrix + ",0", r, time_rev);
        out[static_cast<std::size_t>(m)] = {matrix_index(r, report), ph};
    }
    return true;
}

bool read_basis_lines(int j, int ireps, int nbas, Operator_Read &op) {
    // 36 places for each of nine representations, 3 components by 12 functions, whatever nbas is.
    // Places of functions past nbas stay 0 and are copied as such by keep_basis.
    const std::size_t per_rep = 3 * 12;
    op.basis_re.assign(per_rep * 9, 0.0f);
    op.basis_im.assign(per_rep * 9, 0.0f);
    std::string line;
    for (int r = 0; r < std::abs(ireps); ++r) {
        // A negative ireps asks for a line of real parts and then a line of imaginary parts for
        // each representation. ireps = -2 reads four lines; ireps = 2 reads two, and the imaginary
        // parts stay 0.
        for (int part = 0; part < (ireps < 0 ? 2 : 1); ++part) {
            if (!read_text_line(j, line, false))
                return false;
            std::vector<float> v(static_cast<std::size_t>(3 * nbas), 0.0f);
            // The first four characters are passed over and not read as numbers. The length test
            // gives a shorter line an empty rest, where substr would throw.
            const std::string_view rest =
                line.size() > 4 ? std::string_view(line).substr(4) : std::string_view();
            if (rt::read_list_all(rest, {v}) != 0) {
                fail(phase2(part == 0 ? " Error Reading BASR! ...less Basis Functions than asked. "
                                        "Phase: "
                                      : " Error Reading BASI! ...less Basis Functions than asked. "
                                        "Phase: ",
                            j));
                return false;
            }
            auto &dst = part == 0 ? op.basis_re : op.basis_im;
            // The numbers run over components first, then functions. With 2 functions, six numbers
            // go to places 0 to 5 of the representation's block, and places 6 to 8 of the third
            // function stay 0.
            for (std::size_t k = 0; k < v.size(); ++k)
                dst[per_rep * static_cast<std::size_t>(r) + k] = v[k];
        }
    }
    return true;
}

// A Shubnikov operator line: the operator and its single magnetic matrix.
bool read_shubnikov(int j, const std::string &stored, Operator_Read &op) {
    std::string line = stored;
    // The search starts at 1 because read_text_line has already skipped lines that begin with "!".
    if (const auto bang = line.find('!', 1); bang != std::string::npos)
        line.resize(bang);
    std::array<std::string, 10> words;
    int nw = 0;
    su::getword(line, words, nw);
    const std::string trimmed(lkrn_text::trim(line));
    // words[0] is the label of the line. With two words the time sign is attached to the operator;
    // with three or four the third word gives it, as a number or through the moment part. A fourth
    // word is accepted and not used.
    if (nw < 2 || nw > 4) {
        fail(rt::write_fmt("(a,a,a,i2)",
                           {" Error in Shubnikov operator: ", trimmed, ", for phase: ", j}));
        return false;
    }
    int s = 0;
    std::string opword = words[1];
    const auto time_sign_fail = [&] {
        fail(rt::write_fmt("(a,a,a,i2)",
                           {" Error Reading the time inversion part of the operator: ", trimmed,
                            "  for phase: ", j}));
        return false;
    };
    std::string magpart;
    if (nw == 2) {
        // "x,y,z,-1" is divided at the last comma into the operator "x,y,z" and s = -1.
        const auto comma = opword.rfind(',');
        if (comma == std::string::npos ||
            rt::read_list(std::string_view(opword).substr(comma + 1), {s}) != 0)
            return time_sign_fail();
        opword.resize(comma);
    } else {
        const std::string &w3 = words[2];
        // The moment part may be written with u,v,w or with mx,my,mz. The loop below turns
        // "mx,my,-mz" into "u,v,-w", so read_msymm sees one form. On both ways s stays 0, which
        // does no harm because a filled magpart is used instead of s.
        if (w3.find_first_of("uU") != std::string::npos) {
            magpart = w3 + ",0.0";
        } else if (w3.find("mx") != std::string::npos || w3.find("MX") != std::string::npos) {
            std::string u;
            for (char c : w3) {
                if (c == 'm' || c == 'M' || c == ' ')
                    continue;
                if (c == 'x' || c == 'X')
                    c = 'u';
                else if (c == 'y' || c == 'Y')
                    c = 'v';
                else if (c == 'z' || c == 'Z')
                    c = 'w';
                u += c;
            }
            magpart = u + ",0.0";
        } else if (rt::read_list(w3, {s}) != 0) {
            return time_sign_fail();
        }
    }
    cs::read_xsym(opword, 1, op.rot, &op.tr);
    if (cs::ERR_Symm) {
        fail(rt::write_fmt("(a,a,a,i2)",
                           {" Error in Shubnikov operator: ", trimmed, ", for phase: ", j}));
        return false;
    }
    Rot3 mag{};
    if (!magpart.empty()) {
        int time_rev = 0;
        cs::read_msymm(magpart, mag, time_rev);
    } else {
        // A moment is an axial vector: it turns with det(R) times R, and the time sign s reverses
        // it. For the inversion, with determinant -1, s = 1 gives the identity, so the moment is
        // unchanged, and s = -1 gives minus the identity.
        mag = scaled(op.rot, s * lkrn_math_3d::determ_a_i(op.rot));
    }
    // One matrix with phase 0 for each operator, in step with the MagMat = 1 that read_header_line
    // sets for Isy 2.
    op.mag[0] = {matrix_index(mag, true), 0.0f};
    return true;
}

// The numbers of a data line, up to a comment.
int values_on_line(std::string_view line) {
    // Without a "!" find gives npos and the whole line stays. A number is counted where a run of
    // other characters begins after a separator or at the start, so "1, 0  1" counts 3.
    // read_header_line uses this for the indicators: N_Bas = 12 with nine on the line asks for
    // three more on the next, while twelve on one line need no second read.
    line = line.substr(0, line.find('!'));
    int n = 0;
    bool in = false;
    for (const char c : line) {
        const bool sep = c == ' ' || c == ',' || c == '\t';
        if (!sep && !in)
            ++n;
        in = !sep;
    }
    return n;
}

// The counts line has one of three layouts, chosen by Jbt and Isy. Afterwards the operator readers
// can rely on MagMat being 0 for a kind without moments, on DepMat being 0 unless |Jbt| is 15, and
// on neither being larger than its array. The order matters: Isy 2 sets MagMat to 1 before a kind
// without moments clears it.
bool read_header_line(int j) {
    auto &h = t::Phase_Header(j);
    auto &s = t::Phase_Symmetry(j);
    std::string line;
    int ireps = 0;
    if (std::abs(h.Jbt) == 15) {
        if (!Read_Data_Line(line, "iiiii", {s.Nsym, s.Cen, s.Laue, s.DepMat, s.MagMat}))
            return false;
    } else if (h.Isy == -2) {
        if (!Read_Data_Line(line, "iiiii", {s.Nsym, s.Cen, s.Laue, ireps, s.N_Bas}))
            return false;
        // Ireps keeps its sign in MagMat, since read_basis_lines tells from it whether imaginary
        // parts follow. Where it serves as a count its magnitude is taken.
        s.MagMat = ireps;
        if (s.N_Bas < 0 || s.N_Bas > 12) {
            fail(rt::write_fmt("(a,i3,a)", {" => Phase#", j, ": N_Bas above 12 basis functions"}));
            return false;
        }
        // Functions 10-12 are kept in the tables; an atom holds nine coefficients,
        // so they enter the moments with a zero one.
        if (!Read_Data_Line(line, "iiiiiiiiiiii", {std::span<int>(s.Basis_Indicator)}))
            return false;
        // The basis-function program writes the indicators nine to a line.
        if (s.N_Bas > 9 && values_on_line(line) == 9 &&
            !Read_Data_Line(line, std::string(static_cast<std::size_t>(s.N_Bas - 9), 'i'),
                            {std::span<int>(s.Basis_Indicator)
                                 .subspan(9, static_cast<std::size_t>(s.N_Bas - 9))}))
            return false;
        // Places past N_Bas are cleared, whatever the line held there.
        for (int k = s.N_Bas; k < 12; ++k)
            s.Basis_Indicator[static_cast<std::size_t>(k)] = 0;
    } else if (!Read_Data_Line(line, "iiii", {s.Nsym, s.Cen, s.Laue, s.MagMat})) {
        return false;
    }
    // The centre counts in the structure-factor normalisation, squared.
    if (s.Cen != 1 && s.Cen != 2) {
        fail(rt::write_fmt("(a,i3,a,i0,a)",
                           {" => Phase#", j, ": Cen = ", s.Cen, " is neither 1 nor 2"}));
        return false;
    }
    if (h.Isy == 2)
        s.MagMat = 1;
    const bool magnetic = magnetic_kind(h.Jbt);
    // Taken in magnitude below: a count beyond the nine places is refused first.
    if (magnetic && h.Isy == -2 && (s.MagMat < -9 || s.MagMat > 9)) {
        fail(rt::write_fmt("(a,i3)", {" Too many irreducible representations. Phase: ", j}));
        return false;
    }
    if (magnetic && h.Isy == -2) {
        // The basis table has nine places for representations, shared by the phases. The places
        // taken by earlier phases are added up: if phase 1 uses 2, phase 2 with Ireps = -3 gets
        // Basis_Place 2 and fills places 3 to 5. The sum is right only when phases 1 to j-1 have
        // been read already.
        int used = 0;
        for (int q = 1; q < j; ++q)
            if (t::Phase_Header(q).Isy == -2 && magnetic_kind(t::Phase_Header(q).Jbt))
                used += std::abs(t::Phase_Symmetry(q).MagMat);
        s.Basis_Place = used;
        if (used + std::abs(s.MagMat) > 9) {
            fail(rt::write_fmt("(a,i3)", {" Too many irreducible representations. Phase: ", j}));
            return false;
        }
    }
    // The counts are cleared before the limits are tested, so a number left on the line of a phase
    // that does not use it is not refused.
    if (!magnetic)
        s.MagMat = 0;
    if (std::abs(h.Jbt) != 15)
        s.DepMat = 0;
    if (s.MagMat > 8) {
        fail(phase2(" Too many magnetic rotation matrices in phase ", j));
        return false;
    }
    if (s.DepMat > 8) {
        fail(phase2(" Too many atomic shifts rotation matrices in phase ", j));
        return false;
    }
    if (s.Nsym < 0 || s.Nsym > t::Max_Operators) {
        fail(rt::write_fmt("(a,i3,a,i0,a)",
                           {" => Phase#", j, ": Nsym = ", s.Nsym, " outside 0..384 operators"}));
        return false;
    }
    return true;
}

// One listed operator with what it carries; false on a failure.
bool read_listed_operator(int j, int i, Operator_Read &op) {
    const auto &h = t::Phase_Header(j);
    auto &s = t::Phase_Symmetry(j);
    const bool magnetic = magnetic_kind(h.Jbt);
    const bool modulated = std::abs(h.Jbt) == 15;
    std::string line;
    // With Isy 1 the operator comes as numbers, each row of the matrix followed by its
    // translation. Displacement matrices come before magnetic ones, the order in which
    // write_numeric_operators prints them.
    if (h.Isy == 1) {
        Rot3 &r = op.rot;
        if (!Read_Data_Line(line, "iiifiiifiiif",
                            {r[0][0], r[0][1], r[0][2], op.tr[0], r[1][0], r[1][1], r[1][2],
                             op.tr[1], r[2][0], r[2][1], r[2][2], op.tr[2]}))
            return false;
        if (modulated && !read_numeric_matrices(s.DepMat, op.dep, false))
            return false;
        return !magnetic || read_numeric_matrices(s.MagMat, op.mag, true);
    }
    if (!read_text_line(j, line, true))
        return false;
    // The first operator line decides for the list: GEN there makes the lines generators. The flag
    // is not known before this line has been read, so Read_Pcr_Mag_Symmetry has to ask for it anew
    // after each operator.
    if (i == 1 && (line.compare(0, 3, "GEN") == 0 || line.compare(0, 3, "gen") == 0))
        s.Generators = true;
    if (h.Isy == 2)
        return read_shubnikov(j, line, op);
    // The label takes the first five characters, as "GENR " does, and what follows a "!" is a
    // comment. The stored line still holds both.
    std::string_view text = line.size() > 5 ? std::string_view(line).substr(5) : std::string_view();
    text = text.substr(0, text.find('!'));
    // Cleared first, so that an earlier error is not taken for one of this line. It is cleared
    // again below, once the message has been copied into fault, so that it does not reach a later
    // check.
    cs::init_err_symm();
    cs::read_xsym(text, 1, op.rot, &op.tr);
    // Read on, such a line would be another operator, or none, of the list.
    std::string fault =
        cs::ERR_Symm ? lkrn_text::trimmed(cs::ERR_Symm_Mess) : cs::operator_text_fault(text);
    // An integer matrix with another determinant, such as 0 or 2, has no integer inverse. It
    // cannot map the lattice onto itself, so it belongs to no space group.
    if (fault.empty() && std::abs(lkrn_math_3d::determ_a_i(op.rot)) != 1)
        fault = "determinant not +1 or -1";
    cs::init_err_symm();
    if (!fault.empty()) {
        fail(rt::write_fmt("(a,i3,a,a)",
                           {" => Phase#", j, ": ",
                            " Wrong operator (" + fault + "): " + lkrn_text::trimmed(line)}));
        return false;
    }
    // Basis functions take the place of the magnetic matrices: with Isy -2 the operator line is
    // followed by its basis lines, and no matrix is read.
    if (h.Isy == -2 && magnetic)
        return read_basis_lines(j, s.MagMat, s.N_Bas, op);
    if (modulated && !read_text_matrices(j, s.DepMat, op.dep, false))
        return false;
    return !magnetic || read_text_matrices(j, s.MagMat, op.mag, true);
}

// kept is the operator's place among those kept, counted from 1, and not its number in the file.
// The caller takes it from the length of Rot_Index, so the operator must have been added there
// first.
void keep_basis(int j, int kept, const Operator_Read &op) {
    auto &b = t::Basis_Functions;
    if (op.basis_re.empty())
        return;
    // Allocated by the first phase that has functions. Later phases must not clear it, since they
    // fill other places of the same table.
    if (b.re.empty()) {
        b.re.assign(b.Entries, 0.0f);
        b.im.assign(b.Entries, 0.0f);
    }
    const auto &s = t::Phase_Symmetry(j);
    for (int r = 1; r <= std::abs(s.MagMat); ++r)
        for (int fn = 1; fn <= 12; ++fn)
            for (int c = 1; c <= 3; ++c) {
                // The place that read_basis_lines filled: component 2 of function 3 in
                // representation 2 is 1 + 6 + 36 = 43.
                const std::size_t from =
                    static_cast<std::size_t>((c - 1) + 3 * (fn - 1) + 36 * (r - 1));
                const std::size_t to = b.index(c, fn, s.Basis_Place + r, kept);
                b.re[to] = op.basis_re[from];
                b.im[to] = op.basis_im[from];
            }
}

// Time-reversal signs of a magnetic phase built from its symbol.
bool read_time_reversal(int j) {
    auto &s = t::Phase_Symmetry(j);
    // One sign for each operator, and one more for the centre when there is one. The test below
    // holds n to 25, the number of signs on the line.
    const int n = s.NumOps + (s.Cen != 1 ? 1 : 0);
    if (n > 25) {
        fail(rt::write_fmt("(a,i3,a)", {" => Phase#", j, ": more than 25 time-reversal signs"}));
        return false;
    }
    s.MagMat = 1;
    std::string line;
    s.TR.fill(0);
    if (!Read_Data_Line(line, std::string(25, 'i'), {std::span<int>(s.TR)}))
        return false;
    // Zero is the value set before the read, so a sign that was not given shows up here. The test
    // covers the first n; the rest of the 25 may stay 0.
    for (int k = 0; k < n; ++k)
        if (s.TR[static_cast<std::size_t>(k)] == 0) {
            fail(rt::write_fmt("(a,i2,a)", {" Error Reading time reversal symbols! ...please "
                                            "provide +1 or -1 for the first ",
                                            n, " symmetry operators"}));
            return false;
        }
    const int nops = s.NumOps;
    s.Mag_Matrix.resize(static_cast<std::size_t>(nops) * (s.Cen != 1 ? 2 : 1));
    // The sign of the rotation's own row is dropped and the time-reversal sign takes its place:
    // row 5 or -5 with the sign -1 gives -5, and with the sign 1 gives 5.
    for (int i = 0; i < nops; ++i)
        s.Mag_Matrix[static_cast<std::size_t>(i)][0] = {
            s.TR[static_cast<std::size_t>(i)] * std::abs(s.Rot_Index[static_cast<std::size_t>(i)]),
            0.0f};
    // The last sign belongs to the centre. When it is -1, the second half of the list holds the
    // operators combined with the centre, each the negative of its partner nops places before: 5
    // there becomes -5 here.
    if (s.Cen != 1 && s.TR[static_cast<std::size_t>(n - 1)] == -1)
        for (int i = 0; i < nops; ++i)
            s.Mag_Matrix[static_cast<std::size_t>(nops + i)][0] = {
                -s.Mag_Matrix[static_cast<std::size_t>(i)][0].index, 0.0f};
    return true;
}

// Compares with the operators already kept that have the same rotation. Counting c from 1 leaves
// out the null translation, so a plain repeat is not reported. With the centring (1/2,1/2,1/2) a
// kept (1/2,0,0) gives (1,1/2,1/2), brought back to (0,1/2,1/2), and a new operator with that
// translation is a duplicate.
bool duplicate_by_centring(const t::Phase_Symmetry_Type &s, int index, const Vec3f &tr) {
    for (std::size_t k = 0; k < s.Rot_Index.size(); ++k) {
        if (s.Rot_Index[k] != index)
            continue;
        for (int c = 1; c < cs::Lat_Count; ++c) {
            float sum = 0.0f;
            for (std::size_t x = 0; x < 3; ++x) {
                float v = s.Translation[k][x] + cs::Lat_Vectors[static_cast<std::size_t>(c)][x];
                if (v >= 1.0f)
                    v -= 1.0f;
                sum += std::abs(v - tr[x]);
            }
            if (sum < 1.0E-4f)
                return true;
        }
    }
    return false;
}

// A listed operator that the phase keeps, with its number in the list.
struct Kept_Operator {
    Rot3 rot{};
    Vec3f tr{};
    // Counted from 1 over the list as given, copies that were folded away included, so messages
    // name the operator as the user would count it. For generated groups it is the place in the
    // generated list.
    int listed = 0;
    std::string text;
};

// What the header and the symbol add to the listed operators: the lattice's centring
// translations (the null one first) and, when the centre counts in the factor of F, the
// inversion at the origin.
struct Implied_Operators {
    std::vector<Vec3f> centring;
    char letter = 'P';
    // Set for Cen = 2 without magnetic matrices. With matrices the factor leaves the centre out,
    // so the inversion is not implied and both partners have to be listed.
    bool inversion = false;
};

// The difference is measured from the nearest whole number: 0.6667 and -0.3333 differ by 1 and
// count as the same. The tolerance of 0.001 lets 0.333 pass for 1/3.
bool same_modulo_cell(const Vec3f &a, const Vec3f &b) {
    for (std::size_t k = 0; k < 3; ++k) {
        const float d = a[k] - b[k];
        if (std::abs(d - std::round(d)) > 1.0E-3f)
            return false;
    }
    return true;
}

Vec3f into_cell(Vec3f t) {
    for (std::size_t k = 0; k < 3; ++k) {
        // -0.25 becomes 0.75. A value that rounding left just under 1, such as 0.99995, becomes 0,
        // so it does not turn into a translation in the operator's text.
        t[k] -= std::floor(t[k]);
        if (t[k] > 0.9999f)
            t[k] = 0.0f;
    }
    return t;
}

// The kept operator that (r, t) is, or copies through what the header implies; -1 when none.
// repeat tells that it is the kept operator itself.
int kept_equivalent(const std::vector<Kept_Operator> &kept, const Implied_Operators &implied,
                    const Rot3 &r, const Vec3f &t, bool &repeat) {
    repeat = false;
    // The centre at the origin turns a kept (R, t) into (-R, -t), so when r is -R the translation
    // is compared with a centring vector minus the kept one. With a kept (R, (1/2,0,0)) and a
    // primitive lattice, (-R, (1/2,0,0)) is a copy, because -1/2 and 1/2 differ by one cell.
    const Rot3 minus = scaled(r, -1);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const bool direct = kept[k].rot == r;
        if (!direct && !(implied.inversion && kept[k].rot == minus))
            continue;
        for (std::size_t c = 0; c < implied.centring.size(); ++c)
            if (same_modulo_cell(direct ? kept[k].tr + implied.centring[c]
                                        : implied.centring[c] - kept[k].tr,
                                 t)) {
                // centring[0] is the null translation, so repeat means the same operator up to
                // whole cells. The caller refuses a repeat, while it folds away the other copies.
                repeat = direct && c == 0;
                return static_cast<int>(k);
            }
    }
    return -1;
}

std::string listed_ref(const Kept_Operator &op) {
    return "operator " + rt::int_text(op.listed) + " (" + op.text + ")";
}

// The kept operators with what the header implies must make a group in which each operator
// comes once: then the sums over the kept ones, times the factor, are the sums over the group.
std::string group_fault(const std::vector<Kept_Operator> &kept, const Implied_Operators &implied) {
    // The first rule that fails gives the text, and an empty string means that the operators make
    // a group. repeat is there because kept_equivalent needs it; its value is not used.
    bool repeat = false;
    if (kept_equivalent(kept, implied, Rot3::identity(), Vec3f{0, 0, 0}, repeat) < 0)
        return "no identity operator (x,y,z)";
    // An operator has to carry each centring vector to a lattice vector. The rotated vector is
    // looked up as a pure translation, that is with the identity rotation; c = 0 is left out
    // because a null vector stays null.
    for (const Kept_Operator &a : kept)
        for (std::size_t c = 1; c < implied.centring.size(); ++c)
            if (kept_equivalent(kept, implied, Rot3::identity(), a.rot * implied.centring[c],
                                repeat) < 0)
                return listed_ref(a) + " does not keep the lattice " + implied.letter +
                       " of the symbol";
    // With the centre at the origin a (R, t) needs its (-R, t) too: 2t a lattice vector.
    if (implied.inversion)
        for (const Kept_Operator &a : kept)
            if (kept_equivalent(kept, implied, scaled(a.rot, -1), a.tr, repeat) < 0)
                return listed_ref(a) + " puts the centre off the origin (Cen = 2)";
    // Both orders of each pair are tried, since operators need not commute. For a finite set of
    // invertible operators closure is enough: the inverses are then among the products.
    for (const Kept_Operator &a : kept)
        for (const Kept_Operator &b : kept) {
            // a after b: x goes to Ra(Rb x + tb) + ta, so the rotation is Ra Rb and the
            // translation Ra tb + ta. Whole cells and centring in t are taken out by
            // kept_equivalent.
            const Vec3f t = a.rot * b.tr + a.tr;
            if (kept_equivalent(kept, implied, a.rot * b.rot, t, repeat) < 0)
                return "the product of operators " + rt::int_text(a.listed) + " and " +
                       rt::int_text(b.listed) + " is not in the list";
        }
    return {};
}

// The group record, the sums and the writers take the first operator for the identity: a
// list that gives it further down has it moved first, with its matrices and basis functions.
void identity_first(int j, bool hexa, bool basis, std::vector<Kept_Operator> &kept,
                    std::vector<std::string> &symbols) {
    auto &s = t::Phase_Symmetry(j);
    // Looked up with the same hexa as the entries of Rot_Index, so that the two numbers can be
    // compared.
    const int id = rotation_index(Rot3::identity(), hexa);
    std::size_t k = 0;
    const auto integral = [](const Vec3f &v) {
        return std::all_of(v.begin(), v.end(),
                           [](float c) { return std::fabs(c - std::round(c)) < 1.0e-4f; });
    };
    // The identity with a whole-cell translation counts as well. If it is already first or not in
    // the list, nothing is moved; for a whole list group_fault then reports that it is missing.
    while (k < s.Rot_Index.size() && !(s.Rot_Index[k] == id && integral(s.Translation[k])))
        ++k;
    if (k == 0 || k == s.Rot_Index.size())
        return;
    // Brings entry k to the front and keeps the order of those before it: with k = 2, a b c d
    // becomes c a b d. The size test covers a list that was not filled, as kept is for Shubnikov
    // lines.
    const auto front = [k](auto &v) {
        if (k < v.size())
            std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k),
                        v.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    };
    front(s.Rot_Index);
    front(s.Translation);
    front(s.Mag_Matrix);
    front(s.Dep_Matrix);
    front(kept);
    // symbols holds folded copies too, so its places agree with those of the vectors only when the
    // lengths are equal.
    if (symbols.size() == s.Rot_Index.size())
        front(symbols);
    auto &b = t::Basis_Functions;
    if (!basis || b.re.empty())
        return;
    // The basis table counts operators from 1, so entry k of the vectors is operator k + 1 there.
    // Places belonging to other phases are not touched, as rep starts after Basis_Place.
    const int op = static_cast<int>(k) + 1;
    for (int r = 1; r <= std::abs(s.MagMat); ++r)
        for (int fn = 1; fn <= 12; ++fn)
            for (int c = 1; c <= 3; ++c) {
                const int rep = s.Basis_Place + r;
                const float re = b.re[b.index(c, fn, rep, op)];
                const float im = b.im[b.index(c, fn, rep, op)];
                // Going downwards copies operator o - 1 before its own place is overwritten; the
                // identity's values were saved in re and im.
                for (int o = op; o > 1; --o) {
                    b.re[b.index(c, fn, rep, o)] = b.re[b.index(c, fn, rep, o - 1)];
                    b.im[b.index(c, fn, rep, o)] = b.im[b.index(c, fn, rep, o - 1)];
                }
                b.re[b.index(c, fn, rep, 1)] = re;
                b.im[b.index(c, fn, rep, 1)] = im;
            }
}

// The whole group in the order of a group built from its symbol: the kept operators, their
// inversion partners, then the centring copies of both.
std::vector<std::string> whole_group(const std::vector<Kept_Operator> &kept,
                                     const Implied_Operators &implied) {
    std::vector<Symmetry_Op> ops;
    for (const Kept_Operator &k : kept)
        ops.push_back({k.rot, k.tr});
    if (implied.inversion)
        for (const Kept_Operator &k : kept)
            ops.push_back({scaled(k.rot, -1), -k.tr});
    // Fixed before copies are added, so each centring vector is applied to the kept operators and
    // their partners and not to other copies. Four kept operators with a centre make 8, and a
    // body-centred lattice brings them to 16.
    const std::size_t base = ops.size();
    for (std::size_t c = 1; c < implied.centring.size(); ++c)
        for (std::size_t k = 0; k < base; ++k)
            ops.push_back({ops[k].Rot, ops[k].Tr + implied.centring[c]});
    std::vector<std::string> texts;
    texts.reserve(ops.size());
    // The sums of translations may lie outside the cell, as 1/2 + 1/2 does, so they are brought
    // back before the text is made.
    for (const Symmetry_Op &o : ops)
        texts.push_back(cs::get_symsymbi(o.Rot, into_cell(o.Tr)));
    return texts;
}

} // namespace

std::string Split_Matrix_Phase(std::string_view text, float &phase) {
    phase = 0.0f;
    std::string s(lkrn_text::trim(text));
    int commas = 0;
    for (char c : s)
        commas += c == ',' ? 1 : 0;
    // "x,y,z" has two commas and is all matrix, with the phase 0. "u,v,w,0.25" has three and gives
    // "u,v,w" with the phase 0.25. A last item that cannot be read counts as phase 0 but is cut
    // off all the same.
    if (commas < 3)
        return s;
    const auto last = s.rfind(',');
    if (rt::read_list(std::string_view(s).substr(last + 1), {phase}) != 0)
        phase = 0.0f;
    return s.substr(0, last);
}

std::string Clean_Symbol(std::string_view field) {
    // What follows "<" is a note, like the one the writer prints after the symbol: "P 21/c
    // <--Space group symbol" ends as "P 21/c". Without a "<" the whole field stays.
    std::string s(field.substr(0, field.find('<')));
    // A tab in the field (a file edited by hand) is a blank, as between the values of a line.
    std::replace(s.begin(), s.end(), '\t', ' ');
    s = lkrn_text::trim(s);
    // Each pass removes one blank of the first pair found, so longer runs shrink to a single blank
    // and "P  n   m a" becomes "P n m a".
    for (auto k = s.find("  "); k != std::string::npos; k = s.find("  "))
        s.erase(k, 1);
    return s;
}

// Takes the operators from the group record (Isy 0) or from the file, keeps those the sums run
// over and fills the parallel vectors. For Isy 0 the record must have been built from the symbol
// before. A failure is recorded and ends the function with the phase partly filled, so the caller
// has to look at FindFMT_State.
void Read_Pcr_Mag_Symmetry(int j, std::string_view symbol, int) {
    const auto &h = t::Phase_Header(j);
    auto &s = t::Phase_Symmetry(j);
    // Shared by the phases, so it is reset before anything can fail; a bad header would otherwise
    // leave the number of the phase before.
    t::Lattice_Points = 1;
    const bool magnetic = magnetic_kind(h.Jbt);
    bool hexa = false;
    Implied_Operators implied;
    if (h.Isy == 0) {
        const auto &g = s.Space_Group;
        s.Laue = cs::get_laue_num(g.Laue_Class);
        s.Cen = g.Centre_Kind > 0 ? g.Centre_Kind : 1;
        s.Nsym = std::min(g.Multiplicity, static_cast<int>(g.SymOp.size()));
        t::Phase_Latsym(h, s, symbol);
        t::Lattice_Points = cs::Lat_Count;
        // For a centrosymmetric F lattice cl is 2 x 4 = 8, so Sf_Factor is 8 and Sf_Factor_Int is
        // 64. The loop below leaves out what this factor stands for: copies through the centring
        // and operators with a negative row.
        const int cl = s.Cen * t::Lattice_Points;
        s.Sf_Factor_Int = cl * cl;
        s.Sf_Factor = static_cast<float>(cl);
        hexa = g.Hexagonal;
    } else {
        if (!read_header_line(j))
            return;
        s.NumOps = s.Nsym;
        // latsym leaves the lattice of the symbol in the library's shared Lat_Count, Lat_Vectors
        // and Lat_Symbol. They are copied into implied at once, so the group checks do not depend
        // on what later library calls leave there.
        cs::latsym(symbol);
        t::Lattice_Points = cs::Lat_Count;
        implied.centring.assign(cs::Lat_Vectors.begin(),
                                cs::Lat_Vectors.begin() + std::max(cs::Lat_Count, 1));
        implied.letter = cs::Lat_Symbol;
        // Without magnetic matrices the factor counts the lattice and the centre, and
        // Lattice_Points goes back to 1 once it has been used. With matrices the centre stays out
        // of the factor, so listed (R, t) and (-R, -t) are both kept and summed.
        if (s.MagMat == 0) {
            const int cl = s.Cen * t::Lattice_Points;
            s.Sf_Factor_Int = cl * cl;
            s.Sf_Factor = static_cast<float>(cl);
            t::Lattice_Points = 1;
            implied.inversion = s.Cen == 2;
        } else {
            s.Sf_Factor_Int = t::Lattice_Points * t::Lattice_Points;
            s.Sf_Factor = static_cast<float>(t::Lattice_Points);
        }
        // For listed operators the Laue number of the header, 8 to 12, selects the hexagonal rows;
        // for Isy 0 the group record tells it. A wrong number here sends the rotations to the
        // wrong part of the table.
        hexa = s.Laue > 7 && s.Laue <= 12;
    }
    s.Rot_Index.clear();
    s.Translation.clear();
    s.Mag_Matrix.clear();
    s.Dep_Matrix.clear();
    std::vector<std::string> symbols;
    // A whole list of operators (not generators, not Shubnikov lines) is taken as the group
    // it makes with the symbol's lattice: the factor of F counts the centring translations
    // and the centre, so a listed copy through them would be summed twice.
    std::vector<Kept_Operator> kept;
    // A function and not a constant, because s.Generators may be set while the first operator is
    // read.
    const auto whole_list = [&] { return h.Isy != 0 && h.Isy != 2 && !s.Generators; };
    for (int i = 1; i <= s.Nsym; ++i) {
        Operator_Read op;
        // An operator may store several lines, its own and those of its matrices or basis
        // functions, so the count from before the read is the mark to cut back to.
        const std::size_t lines_before = s.Symmetry_Lines.size();
        if (h.Isy == 0) {
            op.rot = s.Space_Group.SymOp[ix(i)].Rot;
            op.tr = s.Space_Group.SymOp[ix(i)].Tr;
        } else {
            if (!read_listed_operator(j, i, op))
                return;
            // One text for each operator read, folded ones included, so symbols.back() is the
            // current one. Generators need the complete list further down.
            symbols.push_back(cs::get_symsymbi(op.rot, op.tr));
        }
        const int index = rotation_index(op.rot, hexa);
        if (whole_list()) {
            bool repeat = false;
            const int k = kept_equivalent(kept, implied, op.rot, op.tr, repeat);
            if (repeat) {
                fail(rt::write_fmt("(a,i3,a,a)",
                                   {" => Phase#", j, ": ",
                                    " The operators given do not form a group: operator " +
                                        rt::int_text(i) + " (" +
                                        lkrn_text::trimmed(symbols.back()) + ") repeats " +
                                        listed_ref(kept[static_cast<std::size_t>(k)])}));
                return;
            }
            if (k >= 0) {
                // The lines of a folded copy go with it: the list written back is the kept one.
                s.Symmetry_Lines.resize(lines_before);
                continue;
            }
        } else if (i > 1 && t::Lattice_Points != 1 && h.Isy != 2 &&
                   duplicate_by_centring(s, index, op.tr)) {
            continue;
        }
        // Tested before the vectors grow. Operators past the limit are dropped with a message, and
        // the loop goes on reading so that the file position stays in step.
        if (static_cast<int>(s.Rot_Index.size()) == t::Max_Operators) {
            lkrn_front_end::Write_Message(" Warning!!, symmetry op. are possibly wrong!");
            lkrn_front_end::Write_Message(" Please, supply your own symmetry operators");
            continue;
        }
        if (h.Isy == 0 && s.Cen == 2 && index < 0)
            continue; // the centre generates these
        if (whole_list())
            kept.push_back({op.rot, op.tr, i, lkrn_text::trimmed(symbols.back())});
        s.Rot_Index.push_back(index);
        s.Translation.push_back(op.tr);
        s.Mag_Matrix.push_back(op.mag);
        s.Dep_Matrix.push_back(op.dep);
        keep_basis(j, static_cast<int>(s.Rot_Index.size()), op);
    }
    // Done before the group is checked and built, since whole_group follows the order of kept.
    // Generators stay as listed: their products replace them below.
    if (h.Isy != 0 && !s.Generators)
        identity_first(j, hexa, h.Isy == -2 && magnetic, kept, symbols);
    if (whole_list()) {
        const std::string fault = group_fault(kept, implied);
        if (!fault.empty()) {
            fail(rt::write_fmt(
                "(a,i3,a,a)",
                {" => Phase#", j, ": ", " The operators given do not form a group: " + fault}));
            return;
        }
        // The sums run over the kept operators, the group record holds them first.
        s.Nsym = static_cast<int>(kept.size());
        // group has the full number of operators while Nsym stays at the kept ones. With 4 kept, a
        // centre and a body-centred lattice, Nsym is 4 and the record is built from 16 texts.
        const std::vector<std::string> group = whole_group(kept, implied);
        cs::Set_SpaceGroup(std::string(1, implied.letter), s.Space_Group, &group,
                           static_cast<int>(group.size()), std::string_view("FIX"));
        if (cs::ERR_Symm) {
            fail(rt::write_fmt("(a,i3,a,a)", {" => Phase#", j, ": ", cs::ERR_Symm_Mess}));
            return;
        }
        s.User_Operators = true;
    } else if (h.Isy != 0) {
        const bool gen = s.Generators;
        // Reached by Shubnikov lines, which are taken as listed, and by generators, which the
        // library multiplies out. The word in the last argument tells it which.
        cs::Set_SpaceGroup(symbol, s.Space_Group, &symbols, s.Nsym,
                           std::string_view(gen ? "GEN" : "FIX"));
        if (cs::ERR_Symm) {
            fail(rt::write_fmt("(a,i3,a,a)", {" => Phase#", j, ": ", cs::ERR_Symm_Mess}));
            return;
        }
        s.User_Operators = !gen;
        // The magnetic or displacement matrices of the products are not built from the
        // generators': summed over the generators alone, such a phase had wrong intensities.
        if (gen && h.Isy != 2 && (s.MagMat != 0 || std::abs(h.Jbt) == 15)) {
            fail(rt::write_fmt("(a,i3,a,a)",
                               {" => Phase#", j, ": ",
                                " Generator lines (GENR) give nuclear groups only: list every "
                                "operator with its magnetic or displacement matrices"}));
            return;
        }
        // Generator lines stand for the group they generate: the sums run over it, as over
        // a whole list, not over the generators alone. The lines are kept as written.
        if (gen && h.Isy != 2) {
            std::vector<Kept_Operator> closed;
            const int n =
                std::min(s.Space_Group.Multiplicity, static_cast<int>(s.Space_Group.SymOp.size()));
            for (int k = 0; k < n; ++k) {
                const auto &o = s.Space_Group.SymOp[static_cast<std::size_t>(k)];
                bool repeat = false;
                if (kept_equivalent(closed, implied, o.Rot, o.Tr, repeat) < 0)
                    closed.push_back(
                        {o.Rot, o.Tr, k + 1, lkrn_text::trimmed(cs::get_symsymbi(o.Rot, o.Tr))});
            }
            // Being generated is not enough: the reduced list must also close when the centring
            // and the centre from the symbol and the header are added, since the factor counts
            // both.
            const std::string fault = group_fault(closed, implied);
            if (!fault.empty()) {
                fail(rt::write_fmt("(a,i3,a,a)",
                                   {" => Phase#", j, ": ",
                                    " The operators generated do not form a group: " + fault}));
                return;
            }
            s.Rot_Index.clear();
            s.Translation.clear();
            // One empty entry for each operator keeps the four vectors the same length. Empty is
            // enough, because a phase that needs matrices was refused above.
            s.Mag_Matrix.assign(closed.size(), {});
            s.Dep_Matrix.assign(closed.size(), {});
            for (const Kept_Operator &k : closed) {
                s.Rot_Index.push_back(rotation_index(k.rot, hexa));
                s.Translation.push_back(k.tr);
            }
            s.Nsym = static_cast<int>(closed.size());
            const std::vector<std::string> group = whole_group(closed, implied);
            // Built again from the reduced list, so that the first operators of the record are
            // those in Rot_Index, in the same order.
            cs::Set_SpaceGroup(std::string(1, implied.letter), s.Space_Group, &group,
                               static_cast<int>(group.size()), std::string_view("FIX"));
            if (cs::ERR_Symm) {
                fail(rt::write_fmt("(a,i3,a,a)", {" => Phase#", j, ": ", cs::ERR_Symm_Mess}));
                return;
            }
        }
    }
    // The number left after folding and dropping, which may be below the count in the file. The
    // writer prints this one.
    s.NumOps = static_cast<int>(s.Rot_Index.size());
    // The signs are matched to the kept operators one by one, so NumOps and Rot_Index must be
    // final before they are read.
    if ((std::abs(h.Jbt) == 10 || std::abs(h.Jbt) == 15) && h.Isy == 0 && s.Mag_Flag == 1)
        read_time_reversal(j);
    (void)magnetic;
}

namespace {

// Reflection files of a profile-matching phase may name the group on their
// second line, between a colon and a semicolon.
void symbol_from_reflection_files(int j, std::string &symbol) {
    const auto &cmd = t::Phase_Commands(j);
    for (const auto &name : cmd.File_Hkl) {
        if (lkrn_text::trim(name).empty())
            continue;
        const int lun = rt::free_unit();
        rt::Open_Options opt;
        opt.status = rt::Status::Old;
        opt.action = rt::Action::Read;
        // A file that cannot be opened ends the search. One that has fewer than two records, or no
        // ":" and ";" pair on the second, is passed over.
        if (lun < 0 || rt::open_unit(lun, std::string(lkrn_text::trim(name)), opt) != 0) {
            lkrn_front_end::Stop_Warning(" => Error opening the file " +
                                             std::string(lkrn_text::trim(name)) +
                                             " when checking space group",
                                         1);
            return;
        }
        std::string l1, l2;
        rt::read_record(lun, l1);
        const int ios = rt::read_record(lun, l2);
        rt::close_unit(lun);
        if (ios != 0)
            continue;
        const auto colon = l2.find(':');
        // The ";" is looked for after the ":", and a missing ":" gives npos for both, so one test
        // covers both marks. From "data : P n m a ; cell" the text between is " P n m a ".
        const auto semi = colon == std::string::npos ? colon : l2.find(';', colon);
        if (semi == std::string::npos)
            continue;
        const std::string between = l2.substr(colon + 1, semi - colon - 1);
        // The symbol is kept when the file's text contains it; otherwise that text, cut to 20
        // characters, replaces it. symbol is changed in place, so a later file is compared with
        // what an earlier one gave.
        if (between.find(lkrn_text::trim(symbol)) == std::string::npos)
            symbol = lkrn_text::trim_right(lkrn_text::fit(lkrn_text::trim_left(between), 20));
    }
}

void group_from_magnetic(t::Phase_Symmetry_Type &s) {
    const auto &m = s.Magnetic_Group;
    auto &g = s.Space_Group;
    // Starting from an empty record keeps fields that are not filled below from holding values of
    // an earlier group.
    g = cs::Space_Group_Type{};
    // The group's number, BNS "n.m" or OG "n.m.k" as the symbol line gives it: n.
    const std::string &number = m.BNS_number.empty() ? m.OG_number : m.BNS_number;
    // Set first, for a text that holds no number. "62.448" and "62.7.509" both give 62, the part
    // before the first point.
    g.Number = 0;
    rt::read_list(number.substr(0, number.find('.')), {g.Number});
    g.HM_Symbol = lkrn_text::trim_right(lkrn_text::fit(m.BNS_symbol, 20));
    g.Hall_Symbol = lkrn_text::trim_right(lkrn_text::fit(m.BNS_symbol, 16));
    g.Gen_Hall_Symbol = lkrn_text::trim_right(lkrn_text::fit(m.BNS_symbol, 90));
    g.Crystal_System = m.CrystalSys;
    g.Bravais_Symbol = m.BNS_symbol.substr(0, std::min<std::size_t>(2, m.BNS_symbol.size()));
    g.Latt_trans = m.Latt_trans;
    // A translation that goes with time reversal moves the atoms like any other, so for the
    // nuclear structure it is a centring vector too.
    g.Latt_trans.insert(g.Latt_trans.end(), m.aLatt_trans.begin(), m.aLatt_trans.end());
    g.Num_Centring = static_cast<int>(g.Latt_trans.size());
    g.Bravais_Text = m.BNS_symbol;
    g.Centre_Text = m.Centre;
    g.Centre_Kind = m.Centred;
    g.Centre_Coords = m.Centre_coord;
    g.Num_Reduced_Ops = m.NumOps;
    g.Multiplicity = m.Multip;
    g.SymOp = m.SymOp;
    // The operators' own texts (x,y,z): every writer and listing of the nuclear structure
    // takes them, and the moment parts (u,v,w) are none.
    g.SymopSymb.clear();
    for (const auto &sym : m.SymopSymb)
        g.SymopSymb.push_back(sym.substr(0, std::min<std::size_t>(40, sym.size())));
}

// The magnetic space-group block, up to the atom header line.
bool read_magnetic_block(int j) {
    auto &s = t::Phase_Symmetry(j);
    std::string line;
    // The caller has already stored the symbol line; this adds the lines after it. The line that
    // contains "Atom", in this spelling and in any column, ends the block: it is consumed and not
    // stored.
    for (;;) {
        if (Read_Raw_Line(line) != 0) {
            fail(phase2(" Error reading the magnetic space group block of phase ", j));
            return false;
        }
        if (line.find("Atom") != std::string::npos)
            break;
        if (!store_line(j, line))
            return false;
    }
    ms::Init_Err_MagSym(); // the reader leaves an earlier error standing
    // The reader is given all the stored lines, from the symbol line on, so Symmetry_Lines must
    // hold this phase's block and nothing else.
    ms::Read_Magnetic_Space_Group(s.Symmetry_Lines, 1, static_cast<int>(s.Symmetry_Lines.size()),
                                  s.Magnetic_Group, "PCR", std::string_view("uvw"));
    if (ms::ERR_MagSym) {
        append_message(ms::ERR_MagSym_Mess);
        return false;
    }
    const auto &m = s.Magnetic_Group;
    // The automatic codes tie the moments by this group.
    lkrn_symmetry_constraints::Phase_Magnetic_Symmetry[static_cast<std::size_t>(j - 1)] =
        lkrn_symmetry_constraints::Moment_Symmetry_Of(m);
    s.Cen = m.Centred;
    t::Lattice_Points = m.Num_Lat + m.Num_aLat;
    s.Sf_Factor = static_cast<float>(s.Cen * t::Lattice_Points);
    s.Sf_Factor_Int = t::Lattice_Points;
    group_from_magnetic(s);
    return true;
}

} // namespace

void Read_Pcr_Space_Group(int j) {
    auto &h = t::Phase_Header(j);
    auto &s = t::Phase_Symmetry(j);
    // store_line appends, so without this a phase that is read again would add to its former
    // lines.
    s.Symmetry_Lines.clear();
    std::string line;
    for (;;) {
        if (Read_Raw_Line(line) != 0) {
            append_message(phase2("  Error reading the space group symbol of phase ", j));
            return;
        }
        line = lkrn_text::trim_left(line);
        if (line.empty() || line[0] != '!')
            break;
    }
    // A phase of both kinds with Isy 2 reads the magnetic block, whatever the
    // sign of Jbt: the negative kind would otherwise end with no symmetry.
    const bool magnetic_block = h.Isy == 2 && std::abs(h.Jbt) == 10;
    // The block's reader needs the symbol line as its first line, and the writer prints such a
    // phase from the stored lines alone.
    if (magnetic_block && !store_line(j, line))
        return;
    // Two fixed fields: columns 1 to 20 hold the symbol, 21 to 30 may hold the word that announces
    // time-reversal signs. fit brings the line to 30 characters, so both substr calls are in range
    // for a short line.
    const std::string field = lkrn_text::fit(line, 30);
    std::string symbol = Clean_Symbol(field.substr(0, 20));
    const std::string mag_word = field.substr(20, 10);
    const bool hall = su::u_case(line.substr(0, std::min<std::size_t>(4, line.size()))) == "HALL";
    if (hall) // a Hall symbol may fill the line, up to a "<"
        symbol = Clean_Symbol(line.substr(4));
    // Has to come before the symbol is stored and the group is built, because the reflection files
    // may replace it. The error code is tested right after, since a file that did not open leaves
    // no value to return.
    if (std::abs(h.Jbt) == 3) {
        symbol_from_reflection_files(j, symbol);
        if (su::FindFMT_State.error_code != 0)
            return;
    }
    // Set anew at each read, so a phase that had time-reversal signs before does not keep the
    // flag.
    s.Mag_Flag = 0;
    if (std::abs(h.Jbt) == 2) {
        t::Ias = 1;
        if (t::Dum == 0)
            t::Dum = 1;
    } else if (!magnetic_block && (std::abs(h.Jbt) == 10 || std::abs(h.Jbt) == 15)) {
        // The "<--Magnetic Space group symbol" key of a block's symbol line is no time-reversal
        // word, wherever a shorter symbol puts it: taken for one, it made the reflections
        // those of an empty Laue class, and no reflection was generated.
        const auto k = mag_word.find("Mag");
        if (k != std::string::npos && k < 8)
            s.Mag_Flag = 1;
    }
    s.Spg_Symbol = symbol;
    // Spg_Kind tells the writer how the symbol was given: 1 prints it after the word HALL, and 2
    // marks a phase whose operators are listed in the file.
    if (h.Isy == 0) {
        s.Spg_Kind = hall ? 1 : 0;
        if (hall)
            cs::Set_SpaceGroup(symbol, s.Space_Group, nullptr, std::nullopt,
                               std::string_view("HAL"));
        else
            cs::Set_SpaceGroup(symbol, s.Space_Group);
        if (cs::ERR_Symm) {
            // The line read as the symbol: after a block of the wrong length it is not the
            // symbol line the user wrote, and the text alone does not say where it is.
            lkrn_pcr_lines::Set_Pcr_Failure(
                rt::write_fmt("(a,i3,a,a,a)", {" => Phase#", j, ": space group \"", symbol,
                                               "\": " + cs::ERR_Symm_Mess}),
                su::FindFMT_State.line_number);
            return;
        }
        // A first value, the size of the whole group; Read_Pcr_Mag_Symmetry replaces it with the
        // number of operators kept.
        s.NumOps = s.Space_Group.Multiplicity;
    } else if (magnetic_block) {
        // The block sets its own factors and group record, so neither the starting values below
        // nor the operator list applies. A failure is already in FindFMT_State, so the result is
        // not passed on.
        read_magnetic_block(j);
        return;
    } else if (h.Isy != 2) {
        s.Spg_Kind = 2;
    }
    // Starting values, which stand if the reading of the operators stops at the header; otherwise
    // the call below sets the lattice and centre factors over them.
    s.Sf_Factor_Int = 1;
    s.Sf_Factor = 1.0f;
    Read_Pcr_Mag_Symmetry(j, symbol);
}

namespace {

// A kept matrix entry: the signed row of the rotation table and the phase.
void write_matrix_entry(int unit, const t::Matrix_Entry_Type &m) {
    // Index 0 stands for no table row, so there is nothing to rebuild and no line is printed.
    if (m.index == 0)
        return;
    // Index -5 prints row 5 of the table with all its signs changed.
    const Rot3 r = scaled(cs::Rot_Table[ix(std::abs(m.index))], m.index < 0 ? -1 : 1);
    lkrn_pcr_records::Write_Record(
        unit, "(9i4,f12.6)",
        {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2], m.phase});
}

void write_numeric_operators(int unit, int j) {
    const auto &h = t::Phase_Header(j);
    const auto &s = t::Phase_Symmetry(j);
    if (s.NumOps <= 0)
        return;
    lkrn_pcr_records::Write_Record(
        unit, "(a,a)",
        {"!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3"});
    if (s.MagMat != 0)
        lkrn_pcr_records::Write_Text(unit, "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
    if (s.DepMat != 0)
        lkrn_pcr_records::Write_Text(unit, "!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
    // The smaller of the two counts keeps the loop inside the vectors if NumOps is larger than
    // what they hold.
    const int n = std::min(s.NumOps, static_cast<int>(s.Rot_Index.size()));
    for (int i = 1; i <= n; ++i) {
        const int index = s.Rot_Index[ix(i)];
        const Rot3 r = scaled(cs::Rot_Table[ix(std::abs(index))], index < 0 ? -1 : 1);
        const auto &tr = s.Translation[ix(i)];
        lkrn_pcr_records::Write_Record(unit, "(3(3i4,f12.6))",
                                       {r[0][0], r[0][1], r[0][2], tr[0], r[1][0], r[1][1], r[1][2],
                                        tr[1], r[2][0], r[2][1], r[2][2], tr[2]});
        // Displacement matrices before magnetic ones, as read_listed_operator expects them. The
        // size tests allow for phases whose matrix vectors are shorter than Rot_Index.
        if (std::abs(h.Jbt) == 15 && ix(i) < s.Dep_Matrix.size())
            for (int k = 0; k < std::min(s.DepMat, 8); ++k)
                write_matrix_entry(unit, s.Dep_Matrix[ix(i)][static_cast<std::size_t>(k)]);
        if (magnetic_kind(h.Jbt) && ix(i) < s.Mag_Matrix.size())
            for (int k = 0; k < std::min(s.MagMat, 8); ++k)
                write_matrix_entry(unit, s.Mag_Matrix[ix(i)][static_cast<std::size_t>(k)]);
    }
}

// The three layouts are those of read_header_line and have to change together with it. The count
// is NumOps, not the Nsym of the file, so it agrees with the operators that are written after it.
void write_symmetry_header(int unit, int j) {
    const auto &h = t::Phase_Header(j);
    const auto &s = t::Phase_Symmetry(j);
    if (std::abs(h.Jbt) == 15) {
        lkrn_pcr_records::Write_Text(unit, "!Nsym Cen Laue DepMat MagMat");
        lkrn_pcr_records::Write_Record(unit, "(5i4)",
                                       {s.NumOps, s.Cen, s.Laue, s.DepMat, s.MagMat});
    } else if (h.Isy == -2) {
        lkrn_pcr_records::Write_Text(unit, "! Nsym   Cen  Laue Ireps N_Bas");
        lkrn_pcr_records::Write_Record(unit, "(5i6)", {s.NumOps, s.Cen, s.Laue, s.MagMat, s.N_Bas});
        lkrn_pcr_records::Write_Text(unit, "! Real(0)-Imaginary(1) indicator for Ci");
        rt::OutList ind;
        // Up to twelve indicators go on one line, which the reader accepts as well as nine
        // followed by a second line.
        for (int k = 0; k < std::min(s.N_Bas, 12); ++k)
            ind.add(s.Basis_Indicator[static_cast<std::size_t>(k)]);
        lkrn_pcr_records::Write_Record(unit, "(12i3)", ind);
    } else {
        // Generator lines are written back as read: their count, not the group's.
        const int lines = s.Generators && h.Isy != 1 && s.MagMat == 0
                              ? static_cast<int>(s.Symmetry_Lines.size())
                              : s.NumOps;
        lkrn_pcr_records::Write_Text(unit, "!Nsym Cen Laue MagMat");
        lkrn_pcr_records::Write_Record(unit, "(4i4)", {lines, s.Cen, s.Laue, s.MagMat});
    }
}

} // namespace

void Write_Pcr_Space_Group(int unit, int j) {
    const auto &h = t::Phase_Header(j);
    const auto &s = t::Phase_Symmetry(j);
    const bool magnetic_block = h.Isy == 2 && std::abs(h.Jbt) == 10;
    // The stored lines hold the whole block, the symbol line first, so nothing else is printed for
    // such a phase.
    if (magnetic_block) {
        for (const auto &line : s.Symmetry_Lines)
            lkrn_pcr_records::Write_Text(unit, lkrn_text::fit(line, 256));
        return;
    }
    if (h.Isy == 2 && h.Jbt == -10)
        return; // nothing was kept for such a phase
    // The symbol fills 20 columns and the text after it puts "Mag" in columns 22 to 24.
    // Read_Pcr_Space_Group looks for that word in columns 21 to 30 and sets Mag_Flag again, so the
    // wording must keep it there.
    if (s.Mag_Flag == 1) {
        lkrn_pcr_records::Write_Record(
            unit, "(a20,a)", {lkrn_text::fit(s.Spg_Symbol, 20), " Magnetic symmetry below"});
    } else if (s.Spg_Kind == 1) {
        // The whole Hall symbol: the reader takes the line up to a "<".
        lkrn_pcr_records::Write_Text(unit, "HALL " + std::string(lkrn_text::trim(s.Spg_Symbol)));
    } else {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Record(unit,
                                       moment_kind_of(h.Jbt)
                                           ? "(a20,'     <--Space group symbol for hkl generation')"
                                           : "(a20,'     <--Space group symbol')",
                                       {lkrn_text::fit(s.Spg_Symbol, 20)});
    }
    // The operators follow from the symbol, so the time-reversal signs are all that may have to be
    // printed after it.
    if (h.Isy == 0) {
        if ((std::abs(h.Jbt) == 10 || std::abs(h.Jbt) == 15) && s.Mag_Flag == 1) {
            lkrn_pcr_records::Write_Text(unit, "! Time Reversal Operations on Crystal Space Group");
            // The same count as in read_time_reversal: 4 operators with a centre print 5 signs,
            // the last one for the centre.
            const int n = std::min(s.NumOps + (s.Cen != 1 ? 1 : 0), 25);
            rt::OutList signs;
            for (int k = 0; k < n; ++k)
                signs.add(s.TR[static_cast<std::size_t>(k)]);
            lkrn_pcr_records::Write_Record(unit, "(25i3)", signs);
        }
        return;
    }
    write_symmetry_header(unit, j);
    if (h.Isy == 1) {
        write_numeric_operators(unit, j);
        return;
    }
    lkrn_pcr_records::Write_Text(unit, "!");
    // Text operators go out as stored, with their matrix and basis lines between them, and are not
    // rebuilt from the tables. Copies folded away on reading are no longer among them, in
    // agreement with the count in the header.
    for (const auto &line : s.Symmetry_Lines)
        lkrn_pcr_records::Write_Text(unit, lkrn_text::trim(line));
    lkrn_pcr_records::Write_Text(unit, "!");
}

} // namespace lkrn_pcr_symmetry
