#include "engine/control_file/pcr_files.h"

#include <algorithm>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/file_names.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_files {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using lkrn_pcr_lines::Set_Pcr_Failure;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}

std::string pattern_tag(int p) {
    return rt::write_fmt("(i3)", {p});
}

// The next line that does not begin with '!' after left adjustment, counted
// and listed; false at an end of file or an unreadable line. Tabs around a name are
// blanks, as around the values of the other lines.
bool read_name_line(std::string &line) {
    while (true) {
        if (lkrn_pcr_lines::Read_Raw_Line(line) != 0)
            return false;
        const std::size_t first = line.find_first_not_of(" \t");
        line = first == std::string::npos
                   ? std::string()
                   : line.substr(first, line.find_last_not_of(" \t") + 1 - first);
        if (line.empty() || line[0] != '!')
            return true;
    }
}

// Splits at the first '.' of the file's own name: the points of its folders (../, run.1/) stay
// in the name. A longer extension than six characters is kept whole when it names a file, or
// when its first six do not; otherwise its first six, as they always opened.
void split_name(const std::string &text, std::string &name, std::string &ext) {
    const auto dot = rt::extension_point(text);
    if (dot == std::string::npos) {
        name = lkrn_text::trim_right(text);
        ext.clear();
        return;
    }
    name = lkrn_text::trim_right(std::string_view(text).substr(0, dot));
    const std::string whole(lkrn_text::trim_right(std::string_view(text).substr(dot)));
    ext = lkrn_text::trim_right(std::string_view(text).substr(dot, 6));
    if (whole != ext && (rt::file_exists(name + whole) || !rt::file_exists(name + ext)))
        ext = whole;
}

// The next file of a numbered series: the digits after the last '_' of the file's own name,
// up to its extension, one up. Only the file's own name counts: a '_' of a folder (data_2/) is
// no number of the series, and the points of a name (NaCl_2.5K_001.dat) put that number past
// the point that begins the extension as the file was read. A zero-padded number keeps its
// width, as the instrument numbered the files: scan_009 is followed by scan_010, not scan_10.
// A name without such a number stays.
std::string advanced_series_file(const std::string &file) {
    const std::size_t slash = file.find_last_of("/\\");
    const std::size_t own = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t point = rt::last_extension_point(file);
    const std::size_t end = point == std::string::npos ? file.size() : point;
    const std::size_t us = end > own ? file.rfind('_', end - 1) : std::string::npos;
    if (us == std::string::npos || us < own)
        return file;
    const std::string_view tail = std::string_view(file).substr(us + 1, end - us - 1);
    const bool all_digits =
        !tail.empty() && tail.size() <= 9 &&
        std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!all_digits)
        return file;
    int n = 0;
    if (rt::read_list(tail, {n}) != 0)
        return file;
    // Zero-padded to the width it had; a number that outgrows it takes its own digits.
    const std::string next = rt::int_text(static_cast<long long>(n) + 1);
    return file.substr(0, us + 1) +
           std::string(tail.size() - std::min(tail.size(), next.size()), '0') + next +
           file.substr(end);
}

bool read_spr_name(int p) {
    if (t::Ipr[idx(p)] == -1)
        t::Spr_File_Name[idx(p)] = lkrn_text::trim(g::Run_File_Names[0]);
    if (t::Ipr[idx(p)] != -2)
        return true;
    std::string line;
    if (!read_name_line(line)) {
        Set_Pcr_Failure(" Error reading the name of *.spr file of pattern " + pattern_tag(p), 0);
        return false;
    }
    t::Spr_File_Name[idx(p)] = lkrn_text::trim_right(line);
    return true;
}

void resolution_forces_ioc(int p) {
    if (t::Res[idx(p)] != 0 && t::Ioc[idx(p)] == 0)
        t::Ioc[idx(p)] = 1;
}

// A value the run took from the file as the reader made it is written as the file had it.
int written_ls2(std::size_t i) {
    return t::Ls2[i] == t::Ls2_After_Read[i] ? t::Ls2_As_Read[i] : t::Ls2[i];
}

} // namespace

void Ask_Data_File_Name() {
    auto &name = g::Run_File_Names[1];
    if (!lkrn_text::trim(name).empty())
        return;
    const std::string code(lkrn_text::trim(g::Run_File_Names[0]));
    lkrn_front_end::Write_Message("==> Give the name of data file (yy for yy.dat)  ");
    lkrn_front_end::Write_Message("                           (yy.uxd, or yy.acq)  ");
    lkrn_front_end::Write_Message("                 (<cr> =" + code + "): ");
    std::string reply;
    lkrn_front_end::Read_Console_Line(reply);
    reply = std::string(lkrn_text::trim(reply));
    if (reply.empty()) {
        name = code;
        g::Data_File_Extension[0].clear();
        return;
    }
    split_name(reply, name, g::Data_File_Extension[0]);
}

bool Read_Data_File_Names() {
    for (int p = 1; p <= npatt(); ++p) {
        std::string line;
        const int next = lkrn_pcr_lines::Next_Line_Number();
        if (!read_name_line(line)) {
            Set_Pcr_Failure(" Error reading the name of the data file of pattern " + pattern_tag(p),
                            next);
            return false;
        }
        auto &name = g::Run_File_Names[static_cast<std::size_t>(p)];
        auto &ext = g::Data_File_Extension[idx(p)];
        if (g::Sequential_Mode != 0 && !g::Sequential_Multi_Pattern) {
            // The sequential driver set the current file of the series.
            name = g::Run_File_Names[1];
            ext = g::Data_File_Extension[0];
            continue;
        }
        split_name(line, name, ext);
        if (rt::extension_point(line) == std::string::npos)
            ext = rt::file_exists(name + ".dat") ? ".dat" : ".int";
        if (!lkrn_pcr_lines::Named_File_There(name + ext)) {
            Set_Pcr_Failure(" The data file: " + name + ext + " does not exist! -> Pattern#" +
                                pattern_tag(p),
                            0);
            return false;
        }
    }
    return true;
}

bool Read_Resolution_File_Names() {
    for (int p = 1; p <= npatt(); ++p) {
        if (t::Res[idx(p)] == 0)
            continue;
        std::string line;
        if (!read_name_line(line)) {
            Set_Pcr_Failure(
                " Error reading the name of resolution file of pattern " + pattern_tag(p), 0);
            return false;
        }
        auto &name = g::Irf_File_Name[idx(p)];
        name = lkrn_text::trim_right(line);
        if (!lkrn_pcr_lines::Named_File_There(name)) {
            Set_Pcr_Failure(
                " The IRF file: " + name + " does not exist! -> Pattern#" + pattern_tag(p), 0);
            return false;
        }
    }
    return true;
}

bool Read_Output_Flags() {
    std::string line;
    if (t::Single_Pattern_Layout) {
        const std::size_t i = 0;
        if (!lkrn_pcr_lines::Read_Data_Line(line, "iiiiiiiiiiiiiiiii",
                                            {t::Ipr[i], t::Ppl[i], t::Ioc[i], t::Mat, t::Pcr,
                                             t::Ls1[i], t::Ls2[i], t::Ls3[i], t::NLI, t::Prf[i],
                                             t::Ins[i], t::Rpa, t::Sym, t::Hkl[i], t::Fou[i],
                                             t::Sho, t::Ana[i]}))
            return false;
        resolution_forces_ioc(1);
        return read_spr_name(1);
    }
    if (!lkrn_pcr_lines::Read_Data_Line(line, "iiiiii",
                                        {t::Mat, t::Pcr, t::NLI, t::Rpa, t::Sym, t::Sho}))
        return false;
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t i = idx(p);
        if (!lkrn_pcr_lines::Read_Data_Line(line, "iiiiiiiiiii",
                                            {t::Ipr[i], t::Ppl[i], t::Ioc[i], t::Ls1[i], t::Ls2[i],
                                             t::Ls3[i], t::Prf[i], t::Ins[i], t::Hkl[i], t::Fou[i],
                                             t::Ana[i]}))
            return false;
        resolution_forces_ioc(p);
        if (!read_spr_name(p))
            return false;
    }
    return true;
}

void Apply_Output_Overrides(std::optional<int> mode) {
    if (mode) {
        bool any = false;
        for (int p = 1; p <= npatt(); ++p)
            any = any || t::Ls2[idx(p)] == 4;
        if (!any && *mode == 1)
            t::Ls2[0] = 4;
    }
    if (t::Cry >= 2 || t::Cry <= -2) {
        for (auto *a : {&t::Ppl, &t::Ls1, &t::Ls3, &t::Hkl, &t::Ana})
            a->fill(0);
        t::Ioc.fill(1);
        t::Mat = 0;
        t::Sho = 0;
        if (t::Cry == 4) {
            t::Nph = 1;
            int &job = t::Job[0];
            job = job == 0 ? 2 : job == 1 ? 3 : job == 4 ? -4 : job;
        }
    }
    if (g::Sequential_Mode != 0) {
        if (t::Rpa == 0 || t::Rpa == -1)
            t::Rpa = -2;
        t::Sym = 0;
        for (auto *a : {&t::Ipr, &t::Ppl, &t::Ls1, &t::Ls3, &t::Hkl, &t::Fou, &t::Ana})
            a->fill(0);
        t::Ioc.fill(1);
        t::Mat = 0;
        t::Pcr = 1;
        t::Sho = 1;
    }
}

void Write_Pcr_Files(int unit) {
    const int n = npatt();
    if (!t::Single_Pattern_Layout) {
        lkrn_pcr_records::Write_Text(unit, "!File names of data(patterns) files");
        for (int p = 1; p <= n; ++p) {
            // The run keeps its own names: the files written after the control
            // file (the series summary, the kept copies) are named after them.
            const std::string file =
                std::string(lkrn_text::trim(g::Run_File_Names[static_cast<std::size_t>(p)])) +
                std::string(lkrn_text::trim(g::Data_File_Extension[idx(p)]));
            lkrn_pcr_records::Write_Text(unit,
                                         g::Sequential_Mode != 0 && g::Sequential_Multi_Pattern
                                             ? advanced_series_file(file)
                                             : file);
        }
    }
    lkrn_pcr_records::Write_Text(unit, "!");
    for (int p = 1; p <= n; ++p)
        if (t::Res[idx(p)] != 0) {
            lkrn_pcr_records::Write_Record(unit, "(a,i3)", {"!  Resolution file for Pattern# ", p});
            lkrn_pcr_records::Write_Text(unit, lkrn_text::trim(g::Irf_File_Name[idx(p)]));
        }
    // A run that asked for a fresh sequential summary (-3) has started it: the file it writes
    // back asks to go on with it (-2). The editor's save has started nothing and keeps -3.
    const int rpa = t::Rpa == -3 && !lkrn_pcr_records::Editor_Save ? -2 : t::Rpa;
    if (t::Single_Pattern_Layout) {
        lkrn_pcr_records::Write_Record(
            unit, "(a,a)",
            {"!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana"});
        const std::size_t i = 0;
        lkrn_pcr_records::Write_Record(unit, "(17i4)",
                                       {t::Ipr[i], t::Ppl[i], t::Ioc[i], t::Mat, t::Pcr, t::Ls1[i],
                                        written_ls2(i), t::Ls3[i], t::NLI, t::Prf[i], t::Ins[i],
                                        rpa, t::Sym, t::Hkl[i], t::Fou[i], t::Sho, t::Ana[i]});
        if (t::Ipr[i] == -2) {
            lkrn_pcr_records::Write_Text(unit,
                                         "!  File name (or filecode) of the *.spr file containing "
                                         "profile points information");
            lkrn_pcr_records::Write_Text(unit, lkrn_text::fit(t::Spr_File_Name[i], 512));
        }
    } else {
        lkrn_pcr_records::Write_Text(unit, "!Mat Pcr NLI Rpa Sym Sho");
        lkrn_pcr_records::Write_Record(unit, "(6i4)",
                                       {t::Mat, t::Pcr, t::NLI, rpa, t::Sym, t::Sho});
        lkrn_pcr_records::Write_Text(unit, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
        for (int p = 1; p <= n; ++p) {
            const std::size_t i = idx(p);
            lkrn_pcr_records::Write_Record(unit, "(11i4,a,i2)",
                                           {t::Ipr[i], t::Ppl[i], t::Ioc[i], t::Ls1[i],
                                            written_ls2(i), t::Ls3[i], t::Prf[i], t::Ins[i],
                                            t::Hkl[i], t::Fou[i], t::Ana[i], "  !-> Patt#:", p});
            if (t::Ipr[i] == -2) {
                lkrn_pcr_records::Write_Text(
                    unit, "!  File name of the *.spr file containing profile points information");
                lkrn_pcr_records::Write_Text(unit, lkrn_text::fit(t::Spr_File_Name[i], 512));
            }
        }
    }
    lkrn_pcr_records::Write_Text(unit, "!");
}

} // namespace lkrn_pcr_files
