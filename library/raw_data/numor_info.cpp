/*
 * Fills a Numor_Info_Type from the lines of an R92 numor file and prints such a record as text.
 * Reading first compares the block counts with a fixed layout, then locates the blocks and decodes
 * them in turn, stopping at the first one that sets ERR_Numor; what was filled before that stays
 * in the record. The F and J block readers leave their results in shared Block_ variables, which
 * are copied into the record before the next block of that kind is read. Printing picks its
 * sections by the instrument name.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>

#include "library/foundation/math_gen.h"
#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_raw_data {

namespace {

using detail::columns;
using detail::set_error;

// Block kinds as Block_Position numbers them. The same numbers, less one, index the layout in
// Read_Numor_Info_R92: F = 4 corresponds to layout[3], which asks for six blocks.
constexpr int R = 1, A = 2, F = 4, J = 6;

std::string trimmed(std::string_view s, std::size_t width) {
    return std::string(lkrn_text::trim_right(s.substr(0, std::min(width, s.size()))));
}

// Trailing blanks (and the line feed after a value line).
std::string_view trim_value(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n'))
        --n;
    return s.substr(0, n);
}

void sample_entries(std::string_view text, Text_Values_Type &info) {
    // One entry per tab-separated piece; what follows the last tab is an entry only when it
    // holds more than blanks and line feeds.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        if (tab == std::string_view::npos) {
            const std::string_view rest = text.substr(start);
            // Text without a tab makes one entry even when it is blank, so the count is at least
            // 1. After a tab, a blank remainder is dropped: "a:1\tb:2\t \n" gives two entries.
            if (!trim_value(rest).empty() || pieces.empty())
                pieces.push_back(rest);
            break;
        }
        pieces.push_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    info.count = static_cast<int>(pieces.size());
    info.names.assign(pieces.size(), std::string());
    info.values.assign(pieces.size(), std::string());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The cut comes before the search for the colon, so a colon beyond character 80 is not
        // seen and the piece becomes a value without a name.
        const std::string_view piece =
            pieces[i].substr(0, std::min<std::size_t>(pieces[i].size(), 80));
        // Only the first colon splits. "Time: 10:30" gives the name "Time" and the value " 10:30";
        // the leading blank stays, because trim_value works on the end only.
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos) {
            info.values[i] = std::string(trim_value(piece));
            continue;
        }
        info.names[i] = trimmed(piece.substr(0, colon), 40);
        info.values[i] = std::string(trim_value(piece.substr(colon + 1)));
    }
}

// The values of the F block read last with their names, five 16-column names a text line
// from the block's second text line on.
void real_section(Real_Values_Type &section) {
    // The count and the values come from the shared block variables, so this must run straight
    // after Read_Numor_F_Block. A block without values leaves the section as it was.
    const int m = Block_NRValues;
    if (m < 1)
        return;
    section.count = m;
    section.names.assign(static_cast<std::size_t>(m), std::string());
    section.values.assign(Block_RValues.begin(), Block_RValues.begin() + m);
    int k = 0;
    for (int t = 2; t <= Block_NText && k < m; ++t) {
        const std::string &line = Block_Text[static_cast<std::size_t>(t - 1)];
        for (int f = 0; f < 5 && k < m; ++f, ++k)
            section.names[static_cast<std::size_t>(k)] =
                std::string(lkrn_text::trim_right(columns(line, 16 * f + 1, 16 * f + 16)));
    }
}

void write_line(int unit, std::string_view line) {
    lkrn_runtime::write_record(unit, line);
}

void write_reals(int unit, std::string_view title, const Real_Values_Type &section,
                 std::string_view fmt) {
    write_line(unit, title);
    // The smallest of the three sizes bounds the loop, so a record whose count disagrees with its
    // vectors is not read past their end. A negative count becomes 0 before the cast, which would
    // otherwise turn it into a huge number.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(section.count, 0)),
                                    section.names.size(), section.values.size()});
    for (std::size_t k = 0; k < n; ++k) {
        const std::string_view name = lkrn_text::trim_right(section.names[k]);
        if (name.empty())
            continue;
        write_line(unit,
                   std::string(name) + ": " + lkrn_runtime::write_fmt(fmt, {section.values[k]}));
    }
    write_line(unit, " ");
}

} // namespace

void Read_Numor_Info_R92(std::string_view file_name, Numor_Info_Type &info) {
    // Required number of blocks of each kind: one R, two A, six F and one J. The fixed block
    // indices used further down rely on this check having passed.
    static constexpr int layout[7] = {1, 2, 1, 6, 0, 1, 0};
    info = Numor_Info_Type{};
    // The flag is tested after each block read, so one left over from an earlier call would end
    // this read at the first test.
    ERR_Numor = false;
    std::vector<std::string> lines;
    int n = 0;
    detail::read_numor_lines(file_name, lines, n);
    const std::string name(lkrn_text::trim_right(file_name));
    if (n < 1) {
        set_error(" Problems trying to read the numor for R92 Instrument in file " + name);
        return;
    }
    const std::span<const std::string> list(lines);
    Count_Numor_Blocks(list, n);
    if (!lkrn_math_general::equal_vector_i(Block_Count, layout, 7)) {
        set_error("This numor: " + name + " does not correspond with R92 Format");
        return;
    }
    Locate_Numor_Blocks(list, n);
    // The third index of Block_Position selects the first (1) or the last (2) line of a block.
    auto first = [](int t, int k) { return Block_Position(t, k, 1); };
    auto last = [](int t, int k) { return Block_Position(t, k, 2); };
    // A block that fails ends the read with its message.
    int number = 0, run_value = 0;
    Read_Numor_R_Block(list, first(R, 1), last(R, 1), number, run_value);
    if (ERR_Numor)
        return;
    info.numor = number;
    int cc = 0;
    std::string text;
    Read_Numor_A_Block(list, first(A, 1), last(A, 1), cc, text, 1024);
    if (ERR_Numor)
        return;
    if (cc >= 1) {
        info.instrument = trimmed(columns(text, 1, 4), 4);
        info.exp_name = trimmed(columns(text, 5, 14), 10);
        info.date = trimmed(columns(text, 15, 32), 20);
    }
    Read_Numor_A_Block(list, first(A, 2), last(A, 2), cc, text, 1024);
    if (ERR_Numor)
        return;
    // A text of up to 80 characters is a bare title: it goes into both the title and the "Name"
    // entry, and the other three entries stay empty. A longer text is a list of tab-separated
    // entries, and the title is then left empty.
    if (cc >= 1 && cc <= 80) {
        Text_Values_Type &s = info.sample_info;
        s.count = 4;
        s.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
        s.values.assign(4, std::string());
        s.values[0] = std::string(trim_value(text));
        info.title = trimmed(trim_value(text), 80);
    } else if (cc > 80) {
        // The entries run on over the value lines: the line feeds between them are no part
        // of any entry.
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        sample_entries(text, info.sample_info);
    }
    // The order here is the order of the F blocks in the file; swapping two entries would put
    // values under the wrong heading.
    Real_Values_Type *sections[6] = {&info.optics_params,   &info.mono_motors, &info.diff_motors,
                                     &info.detector_params, &info.acq_params,  &info.sample_status};
    for (int k = 1; k <= 6; ++k) {
        Read_Numor_F_Block(list, first(F, k), last(F, k));
        if (ERR_Numor)
            return;
        // Copied inside the loop, since the next F block replaces the shared values and names.
        real_section(*sections[k - 1]);
    }
    Read_Numor_J_Block(list, first(J, 1), last(J, 1));
    if (ERR_Numor)
        return;
    if (Block_NIValues >= 1) {
        info.counts_info.count = Block_NIValues;
        info.counts_info.names = {" N. of Counts"};
        info.counts_info.values.assign(Block_IValues.begin(),
                                       Block_IValues.begin() + Block_NIValues);
    }
}

void Write_Numor_Info(const Numor_Info_Type &info, std::optional<int> unit) {
    const int u = unit.value_or(6);
    using lkrn_runtime::write_fmt;
    auto t = [](const std::string &s) { return std::string(lkrn_text::trim_right(s)); };
    write_line(u, "#### Numor Information ####");
    write_line(u, "Numor: " + detail::numor6(info.numor));
    write_line(
        u, write_fmt("(a,t50,a)", {"Instrument: " + t(info.instrument), "Date: " + t(info.date)}));
    write_line(u, "Experimental Name: " + t(info.exp_name));
    write_line(u, " ");
    write_line(u, "#---- Sample Information ----#");
    const Text_Values_Type &s = info.sample_info;
    const std::size_t ns =
        std::min({static_cast<std::size_t>(std::max(s.count, 0)), s.names.size(), s.values.size()});
    for (std::size_t k = 0; k < ns; ++k)
        write_line(u, t(s.names[k]) + ": " + t(s.values[k]));
    write_line(u, " ");
    // Padding to four characters makes "R92" match "R92 " below. An instrument that matches
    // neither name gets only the header and the sample information.
    const std::string ins = lkrn_text::fit(info.instrument, 4);
    if (ins == "R92 ") {
        write_reals(u, "#---- Diffractometer Optics and Reactor Parameters ----#",
                    info.optics_params, "(g15.8)");
        write_reals(u, "#---- Monochromator Motor Parameters ----#", info.mono_motors, "(g15.8)");
        write_reals(u, "#---- Diffractometer Motor Parameters ----#", info.diff_motors, "(g15.8)");
        write_reals(u, "#---- Detector and DAS Parameters ----#", info.detector_params, "(g15.8)");
        write_reals(u, "#---- Data Acquisition Parameters ----#", info.acq_params, "(g15.8)");
        write_reals(u, "#---- Sample Status ----#", info.sample_status, "(g15.8)");
        write_line(u, "#---- Counts Information ----#");
        const std::string name =
            info.counts_info.names.empty() ? std::string() : t(info.counts_info.names[0]);
        // What is printed here is how many counts there are, not the counts themselves.
        write_line(u, name + ": " + write_fmt("(i8)", {info.counts_info.count}));
        write_line(u, " ");
    } else if (ins == "R5M ") {
        write_line(u, "#---- Data Acquisition Flags ----#");
        const Int_Values_Type &f = info.acq_flags;
        const std::size_t nf = std::min(
            {static_cast<std::size_t>(std::max(f.count, 0)), f.names.size(), f.values.size()});
        for (std::size_t k = 0; k < nf; ++k)
            if (!lkrn_text::trim_right(f.names[k]).empty())
                write_line(u, t(f.names[k]) + ": " + write_fmt("(i6)", {f.values[k]}));
        write_line(u, " ");
        write_reals(u, "#---- Data Acquisition Parameters ----#", info.acq_params, "(g15.4)");
        write_line(u, "#---- Counts Information ----#");
        // Up to three lines, for the values the record holds.
        const Int_Values_Type &c = info.counts_info;
        const std::size_t nc = std::min(
            {std::size_t{3}, static_cast<std::size_t>(std::max(c.count, 0)), c.values.size()});
        for (std::size_t k = 0; k < nc; ++k) {
            const std::string name = k < c.names.size() ? t(c.names[k]) : std::string();
            // The second value is divided by 60000 and the third by 1000, so 120000 prints as 2
            // and 5000 as 5; the first is printed unscaled. The conversion to float comes first,
            // so the fraction is kept.
            float v = static_cast<float>(c.values[k]);
            if (k == 1)
                v /= 60000.0f;
            else if (k == 2)
                v *= 0.001f;
            write_line(u, name + ": " + write_fmt("(g15.4)", {v}));
        }
        write_line(u, " ");
    }
}

} // namespace lkrn_raw_data
