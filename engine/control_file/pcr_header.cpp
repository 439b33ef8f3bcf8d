/*
 * Reads the head of the control file into the shared engine tables and writes it back from them.
 * Data passes in file order: the title, then the header comments, whose first other line goes to
 * the pattern-count reader, which settles the layout that the job-line reader and the writer both
 * branch on. A line that belongs to the next step is given back, not stored. Readers record a
 * failure and return false; the peak-shape check is the reverse and returns true when it has set
 * one. What the writer emits must stay in step with the order and columns the readers expect.
 */
#include "engine/control_file/pcr_header.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_header {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
using lkrn_pcr_lines::Give_Back_Line;
using lkrn_pcr_lines::Next_Line_Number;
using lkrn_pcr_lines::Read_Raw_Line;
using lkrn_pcr_lines::Set_Pcr_Failure;

// A reference, so assigning to npatt() changes the pattern count of the whole run.
int &npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
// Patterns count from 1 and the tables from 0. idx(n + 1) therefore equals n, which is how the
// span lengths below are formed.
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}

// The column counts from 1. A line that ends before it gives an empty string, so a bare "WGHT" has
// an empty tail at column 5 instead of making substr throw.
std::string tail_from(const std::string &line, std::size_t column) {
    return column <= line.size() ? line.substr(column - 1) : std::string();
}

void set_job_ilo_flag(int p) {
    const int job = t::Job[idx(p)], ilo = t::Ilo[idx(p)];
    t::Job_Ilo_Flag[idx(p)] = job == 1 || job == 3 || ilo == 3 || ilo == -2;
}

bool is_wght_line(const std::string &line) {
    const std::string_view head = std::string_view(line).substr(0, 4);
    return head == "WGHT" || head == "Wght" || head == "wght";
}

// SHELX's short form "WGHT a b": fewer than six coefficients, then nothing or the word; the
// rest of the record keeps the values of allocation. False for any other line.
bool read_short_wght(std::string_view tail, std::array<float, 6> &v, bool &refine) {
    // For " 0.1 0.05 refine" the words are 0.1, 0.05 and refine: n stops at 2, the coefficients
    // become 0.1, 0.05, 0, 0, 0, 1/3 and refine is set.
    std::vector<std::string> words;
    for (std::size_t i = 0; i < tail.size();) {
        // Without a further separator find_first_of gives npos; the minimum turns that into the
        // end of the tail, so the last word is still taken and the loop ends.
        const std::size_t end = std::min(tail.find_first_of(" ,\t", i), tail.size());
        // Neighbouring separators make no empty word, so "0.1,  0.05" is two words.
        if (end > i)
            words.emplace_back(tail.substr(i, end - i));
        i = end + 1;
    }
    std::size_t n = 0;
    v = {0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
    // Stops at the first word that is not a number, and at five at the latest, so the sixth
    // coefficient keeps its 1/3 here.
    while (n < words.size() && n < 5 && rt::read_list(words[n], {v[n]}) == 0)
        ++n;
    // At least one number is needed, and at most one word may follow the numbers.
    if (n == 0 || words.size() > n + 1)
        return false;
    // "fixed" must match exactly, while "refine" is compared on six characters, so "refined"
    // passes too.
    if (words.size() == n + 1 && words[n] != "fixed" && words[n].substr(0, 6) != "refine")
        return false;
    refine = words.size() == n + 1 && words[n] != "fixed";
    return true;
}

// Tries the fullest form first: six coefficients with a word, six alone, then the short form. The
// tail starts at column 5, right behind the four-letter keyword.
void read_wght_values(const std::string &line, int p) {
    auto &w = lkrn_work_arrays::Reflection_Arrays.WGHT(idx(p));
    const std::string tail = tail_from(line, 5);
    std::array<float, 6> v{};
    std::string word;
    bool refine = false;
    // Six coefficients need no word after them.
    if (rt::read_list(tail, {std::span<float>(v), word}) == 0 ||
        rt::read_list(tail, {std::span<float>(v)}) == 0) {
        // The word is a six-character variable: only its first six characters count.
        refine = word.substr(0, 6) == "refine";
    } else if (!read_short_wght(tail, v, refine)) {
        // A line that fits none of the forms is not a failure: the pattern gets default
        // coefficients, whose first value depends on the layout, and its refine flag is cleared.
        w.coefficients = {
            t::Single_Pattern_Layout ? 0.1f : 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
        w.refine = false;
        return;
    }
    w.coefficients = v;
    // The flag is only raised here; a readable line without "refine" leaves it as it was.
    if (refine)
        w.refine = true;
}

// Reads lines until one that is neither a comment nor (more than max_lines)
// WGHT line, giving that one back. False at an unreadable line; an end of file
// ends the block.
bool read_wght_block(int p, int max_lines) {
    std::string line;
    int taken = 0;
    while (true) {
        // Taken before the read, so that a failure message carries the number of the line being
        // read.
        const int next = Next_Line_Number();
        const int ios = Read_Raw_Line(line);
        if (ios == rt::IOSTAT_END)
            return true;
        if (ios != 0) {
            Set_Pcr_Failure(" => Unreadable line after the job lines (WGHT)", next);
            return false;
        }
        // Comment lines are passed over without counting towards max_lines.
        if (!line.empty() && line[0] == '!')
            continue;
        // Once max_lines is reached, a further WGHT line is given back like any other line. In the
        // multi-pattern layout it then belongs to the next pattern with Iwg 3.
        if (taken < max_lines && is_wght_line(line)) {
            read_wght_values(line, p);
            ++taken;
            continue;
        }
        Give_Back_Line();
        return true;
    }
}

} // namespace

bool Read_Pcr_Title() {
    std::string line;
    const int ios = rt::read_record(lkrn_pcr_lines::Pcr_Unit, line);
    t::Title = lkrn_text::cut_whole(line, 150);
    // The listing is opened before the status of the read is tested.
    if (su::l_case(t::Title).find("print_pcr") != std::string::npos)
        lkrn_pcr_lines::Open_Debug_Listing(t::Title);
    else
        lkrn_pcr_lines::Debug_Unit = 0;
    // The record is read directly from the unit, so the line count is advanced by hand, even when
    // the read failed.
    su::inc_linenum(1);
    if (ios != 0) {
        Set_Pcr_Failure("  Error reading the *.PCR at the first line", 0, -2);
        return false;
    }
    return true;
}

bool Read_Pcr_Header_Comments(std::string &line) {
    while (true) {
        const int next = Next_Line_Number();
        const int ios = Read_Raw_Line(line);
        if (ios != 0) {
            Set_Pcr_Failure(ios == rt::IOSTAT_END
                                ? " => End of file in the header of the control file"
                                : " => Unreadable line in the header of the control file",
                            next);
            return false;
        }
        // Adjusted before the test, so an indented '!' still marks a comment and an indented NPATT
        // is recognised by the next step. An empty line ends the header.
        line = std::string(lkrn_text::trim_left(line));
        if (line.empty() || line[0] != '!')
            return true;
        if (line.find(Chi2_Marker) != std::string::npos) {
            float chi2 = t::Initial_Chi2;
            // The marker is 41 characters long, so its value starts at column 42; a change to the
            // marker's length must change this number as well. An unreadable value leaves
            // Initial_Chi2 alone, and with several markers the last readable one counts.
            if (rt::read_list(tail_from(line, 42), {chi2}) == 0)
                t::Initial_Chi2 = chi2;
        }
    }
}

bool Read_Pcr_Pattern_Count(const std::string &line) {
    const std::string_view head = std::string_view(line).substr(0, 5);
    if (head != "NPATT" && head != "npatt") {
        // Without the keyword this line is already the job line, so it goes back to be read again.
        // The layout flag is not touched on this path and must hold its single-pattern value
        // beforehand.
        Give_Back_Line();
        return true;
    }
    const int here = su::FindFMT_State.line_number;
    int n = 0;
    // The count is looked for in columns 6 to 15 and the flags from column 15 on. The writer puts
    // the count in columns 8 to 12 and the first flag in columns 19 and 20, so each is found in
    // its own part.
    if (rt::read_list(tail_from(line, 6).substr(0, 10), {n}) != 0) {
        Set_Pcr_Failure(" => Unreadable number of patterns in the NPATT line", here);
        return false;
    }
    // Must come before the spans below, which take n as their length and would otherwise run past
    // the tables.
    if (n < 1 || n > t::Pattern_Limit) {
        Set_Pcr_Failure(rt::write_fmt("(a,i0,a,i0)", {" => Number of patterns NPATT = ", n,
                                                      " outside 1..", t::Pattern_Limit}),
                        here);
        return false;
    }
    npatt() = n;
    t::Single_Pattern_Layout = false;
    std::span<int> flags(t::Pattern_Flag.data(), idx(n + 1));
    // If the list cannot be read as n flags, all patterns count as refined, including those whose
    // flag was read before the failure.
    if (rt::read_list(tail_from(line, 15), {flags}) != 0)
        std::fill(flags.begin(), flags.end(), 1);

    std::string wline;
    const int next = Next_Line_Number();
    if (Read_Raw_Line(wline) != 0) {
        Set_Pcr_Failure(" => End of file or unreadable line where the W_PAT line is expected",
                        next);
        return false;
    }
    // The weights start behind the five letters of W_PAT. An unreadable list gives all patterns
    // the weight 1.
    std::span<float> w(t::W_PAT.data(), idx(n + 1));
    if (rt::read_list(tail_from(wline, 6), {w}) != 0)
        std::fill(w.begin(), w.end(), 1.0f);
    return true;
}

bool Normalise_Pattern_Weights() {
    float sum = 0.0f;
    bool any = false;
    for (int p = 1; p <= npatt(); ++p)
        if (t::Pattern_Flag[idx(p)] != 0) {
            sum += t::W_PAT[idx(p)];
            any = true;
        }
    // Tested before the division, so a zero sum never reaches it.
    if (!any || sum == 0.0f) {
        Set_Pcr_Failure(any ? " => The weights (W_PAT) of the refined patterns sum to zero"
                            : " => No pattern is refined: every pattern flag is 0",
                        0);
        return false;
    }
    // Excluded patterns are scaled too, though they did not add to the sum. Weights 1, 3, 2 with
    // flags 1, 1, 0 have the sum 4 and become 0.25, 0.75, 0.5.
    for (int p = 1; p <= npatt(); ++p)
        t::W_PAT[idx(p)] /= sum;
    return true;
}

namespace {

// Every phase table holds 16 phases; 0 means one phase.
bool phase_count_fits() {
    // Nph 0 passes and stays 0 until Apply_Job_Consequences makes it 1.
    if (t::Nph >= 0 && t::Nph <= t::Max_Phases)
        return true;
    Set_Pcr_Failure(rt::write_fmt("(a,i0,a,i0)", {" => Number of phases Nph = ", t::Nph,
                                                  " is negative or above ", t::Max_Phases}),
                    lkrn_string_utilities::FindFMT_State.line_number);
    return false;
}

} // namespace

bool Tof_Shape_On_Constant_Wavelength(int p, int npr, const std::string &line) {
    // Only a powder run (Cry 0) with Uni 0 is tested, so Cry and Uni must have been read before
    // the call.
    if (t::Cry != 0 || t::Uni[idx(p)] != 0 || (npr != 9 && npr != 10 && npr != 13))
        return false;
    Set_Pcr_Failure(rt::write_fmt("(a,i3,a,i3)",
                                  {" => Npr =", npr,
                                   " is a time-of-flight peak shape; Uni = 0: constant-wavelength "
                                   "pattern",
                                   p}),
                    su::FindFMT_State.line_number);
    // Added after Set_Pcr_Failure, as the third message line; the quoted input is cut to 110
    // characters.
    auto &m = su::FindFMT_State.message_lines;
    m.lines[2] = " => Line: \"" + std::string(lkrn_text::trim_right(line)).substr(0, 110) + "\"";
    m.line_count = 3;
    return true;
}

bool Read_Pcr_Job_Lines() {
    std::string line;
    int opt = 0, aut = 0;
    if (t::Single_Pattern_Layout) {
        const std::size_t i = 0;
        // One letter stands for each target, in the column order that Write_Pcr_Header prints. Opt
        // and Aut go through integers because the tables hold them as flags, and only the value 1
        // switches them on.
        if (!lkrn_pcr_lines::Read_Data_Line(line, "iiiiiiiiiiiiiiiiiii",
                                            {t::Job[i], t::Npr[i], t::Nph, t::Nba[i], t::Nex[i],
                                             t::Nsc[i], t::Nor[i], t::Dum, t::Iwg[i], t::Ilo[i],
                                             t::Ias, t::Res[i], t::Ste[i], t::Nre, t::Cry,
                                             t::Uni[i], t::Cor[i], opt, aut}))
            return false;
        if (!phase_count_fits())
            return false;
        t::Opt = opt == 1;
        t::Aut = aut == 1;
        // Done before Apply_Cry_Pattern_Kind and Apply_Job_Consequences, which then treat such a
        // pattern as any other with Cry 1.
        if (t::Uni[i] == 10 && t::Cry == 0)
            t::Cry = 1;
        if (Tof_Shape_On_Constant_Wavelength(1, t::Npr[i], line))
            return false;
        set_job_ilo_flag(1);
        // The huge limit lets any practical number of WGHT lines follow; all go to pattern 1, so
        // the coefficients of the last one stand.
        return t::Iwg[i] != 3 || read_wght_block(1, 1 << 30);
    }
    // The values common to all patterns come first, on a line of their own; Cry must be known
    // before the shape check in the loop below.
    if (!lkrn_pcr_lines::Read_Data_Line(line, "iiiiiii",
                                        {t::Nph, t::Dum, t::Ias, t::Nre, t::Cry, opt, aut}))
        return false;
    if (!phase_count_fits())
        return false;
    t::Opt = opt == 1;
    t::Aut = aut == 1;
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t i = idx(p);
        int int_flag = 0;
        if (!lkrn_pcr_lines::Read_Data_Line(line, "iiiiiiiiiiiiii",
                                            {t::Job[i], t::Npr[i], t::Nba[i], t::Nex[i], t::Nsc[i],
                                             t::Nor[i], t::Iwg[i], t::Ilo[i], t::Res[i], t::Ste[i],
                                             t::Uni[i], t::Cor[i], t::Anm[i], int_flag}))
            return false;
        if (int_flag != 0)
            g::Integrated_Intensity_Pattern[i] = true;
        if (Tof_Shape_On_Constant_Wavelength(p, t::Npr[i], line))
            return false;
        set_job_ilo_flag(p);
    }
    // A second loop, because the WGHT lines stand after the job lines of all patterns. They carry
    // no pattern number and are matched by order: with Iwg 3 on patterns 1 and 3, the first line
    // goes to 1 and the second to 3.
    for (int p = 1; p <= npatt(); ++p)
        if (t::Iwg[idx(p)] == 3 && !read_wght_block(p, 1))
            return false;
    return true;
}

void Apply_Cry_Pattern_Kind() {
    if (t::Cry >= 1)
        g::Integrated_Intensity_Pattern[0] = true;
    if (t::Cry == 3)
        lkrn_work_arrays::Realloc_Y_SimAnneal();
}

void Apply_Job_Consequences() {
    // Comes first because it clears Dum: a run with Cry not 0 then skips the Dum 3 step. The
    // arrays are cleared for all patterns, not just the one that remains.
    if (t::Cry != 0) {
        npatt() = 1;
        for (auto *a : {&t::Npr, &t::Nba, &t::Nex, &t::Res, &t::Ste})
            a->fill(0);
        t::Dum = 0;
    }
    if (t::Dum == 3)
        t::Anneal_Pattern_Factor.fill(1.0f);
    if (t::Nph == 0)
        t::Nph = 1;
}

namespace {

// Nba as it was read: its sign is kept apart during the run.
int signed_nba(int p) {
    // With Nba 5 and a negative Background_Sign this gives -5, whichever sign Nba itself has at
    // the moment.
    const int n = std::abs(t::Nba[idx(p)]);
    return t::Background_Sign[idx(p)] < 0 ? -n : n;
}

// All six coefficients are written, so a short "WGHT a b" comes back in the full form, which the
// reader tries first.
void write_wght(int unit, int p) {
    const auto &w = lkrn_work_arrays::Reflection_Arrays.WGHT(idx(p));
    rt::OutList items{"WGHT "};
    for (float c : w.coefficients)
        items.add(c);
    items.add(w.refine ? "  refine" : "  fixed");
    lkrn_pcr_records::Write_Record(unit, "(a,6f9.4,a)", items);
}

// Aut is written 0, and the refined-parameter count dropped, when a
// fixed-scale profile-matching phase has no intensities in some pattern: the
// write-back gives it Irf 2 and the intensities of its reflection file. The
// editor's save keeps Irf 0, which the file then refines from again.
int written_aut() {
    if (!t::Aut)
        return 0;
    if (lkrn_pcr_records::Editor_Save)
        return 1;
    // The smaller bound keeps the loop inside the phase table.
    for (int j = 1; j <= std::min(t::Nph, t::Max_Phases); ++j) {
        if (t::Phase_Header(j).Jbt != 2)
            continue;
        for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p)
            if (t::Phase_Pattern(j, p).Irf == 0) {
                // A side effect on the whole run: whatever uses the count after the header is
                // written sees 0.
                g::Refined_Parameter_Count = 0;
                return 0;
            }
    }
    return 1;
}

} // namespace

void Write_Pcr_Header(int unit) {
    lkrn_pcr_records::Write_Text(unit, lkrn_text::trim_right(t::Title));
    // The value follows the marker directly, at column 42 where the reader looks for it. Without a
    // positive Chi2 the line is left out, and the reader keeps its Initial_Chi2.
    if (g::Global_Chi2 > 0.0f)
        lkrn_pcr_records::Write_Record(unit, "(a,g14.4)", {Chi2_Marker, g::Global_Chi2});
    const int opt = t::Opt ? 1 : 0;
    // Called once, ahead of the layout branch, so that both layouts write the same Aut and the
    // count is dropped in both.
    const int aut = written_aut();
    if (t::Single_Pattern_Layout) {
        lkrn_pcr_records::Write_Record(
            unit, "(a,a,a,a)",
            {"! Files => DAT-file: ", lkrn_text::trim(g::Run_File_Names[1]),
             std::string(lkrn_text::trim(g::Data_File_Extension[0])) + ",  PCR-file: ",
             lkrn_text::trim(g::Run_File_Names[0])});
        lkrn_pcr_records::Write_Record(
            unit, "(a,a)",
            {"!Job Npr Nph Nba Nex Nsc Nor Dum", " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut"});
        const std::size_t i = 0;
        // The order must match the 19 targets in Read_Pcr_Job_Lines, since the title line above is
        // a comment and places nothing.
        lkrn_pcr_records::Write_Record(unit, "(19i4)",
                                       {t::Job[i], t::Npr[i], t::Nph, signed_nba(1), t::Nex[i],
                                        t::Nsc[i], t::Nor[i], t::Dum, t::Iwg[i], t::Ilo[i], t::Ias,
                                        t::Res[i], t::Ste[i], t::Nre, t::Cry, t::Uni[i], t::Cor[i],
                                        opt, aut});
        if (t::Iwg[i] == 3)
            write_wght(unit, 1);
        return;
    }
    const int n = npatt();
    rt::OutList count{"NPATT  ", n};
    for (int p = 1; p <= n; ++p)
        count.add(t::Pattern_Flag[idx(p)]);
    const std::string head = lkrn_text::fit(rt::write_fmt("(a,i5,6x,80i2)", count), 256);
    lkrn_pcr_records::Write_Text(unit, std::string(lkrn_text::trim_right(head)) +
                                           " <- Flags for patterns (1:refined, 0: excluded)");
    // When F6.3 would print a weight as zero or as asterisks, all keep four digits in a wider
    // field: read back, the next run (and the next of a series) weighs the patterns as this one.
    bool plain = true;
    // 0.0004 would print as 0.000 and 100 needs seven characters, so either one switches the whole
    // line to the wide format. An exact 0 loses nothing and stays plain.
    for (int p = 1; p <= n; ++p) {
        const float a = std::fabs(t::W_PAT[idx(p)]);
        plain = plain && (a == 0.0f || (a >= 0.0005f && a < 99.9995f));
    }
    rt::OutList weights{"W_PAT  "};
    for (int p = 1; p <= n; ++p)
        weights.add(t::W_PAT[idx(p)]);
    lkrn_pcr_records::Write_Record(unit, plain ? "(a,90f6.3)" : "(a,90e11.4)", weights);
    lkrn_pcr_records::Write_Text(unit, "!Nph Dum Ias Nre Cry Opt Aut");
    lkrn_pcr_records::Write_Record(unit, "(17i4)",
                                   {t::Nph, t::Dum, t::Ias, t::Nre, t::Cry, opt, aut});
    lkrn_pcr_records::Write_Record(
        unit, "(a,a)", {"!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int"});
    for (int p = 1; p <= n; ++p) {
        const std::size_t i = idx(p);
        lkrn_pcr_records::Write_Record(
            unit, "(14i4,a,i2)",
            {t::Job[i], t::Npr[i], signed_nba(p), t::Nex[i], t::Nsc[i], t::Nor[i], t::Iwg[i],
             t::Ilo[i], t::Res[i], t::Ste[i], t::Uni[i], t::Cor[i], t::Anm[i],
             g::Integrated_Intensity_Pattern[i] ? 1 : 0, "  !-> Patt#:", p});
    }
    // As a comment line it is skipped when WGHT lines are read.
    lkrn_pcr_records::Write_Text(unit, "!");
    // Kept apart from the job-line loop and in rising pattern order, as the reader assigns these
    // lines by order alone.
    for (int p = 1; p <= n; ++p)
        if (t::Iwg[idx(p)] == 3)
            write_wght(unit, p);
}

} // namespace lkrn_pcr_header
