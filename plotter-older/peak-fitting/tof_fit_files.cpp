/*
 * Reads a peak-fitting job file into the shared tof_diffraction state, runs the fit on the data
 * sets in it, and writes the files that a finished fit leaves. The start routine first reads just
 * a title and a head to learn the instrument and job type, settles which files to use, then
 * reopens the job and alternates between reading a set and fitting it. The fit calls back into
 * tof_output_files, which takes its parameters from the same shared state. A job that cannot be
 * read is made known to the caller through cp::dialog_ok.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace tofd = tof_diffraction;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

// Unit_Pik stays open while the fit runs between two data sets, so its number must differ from
// those of the units that the run opens and closes.
constexpr int Unit_Pik = 11, Unit_Prf = 23;
constexpr const char *Caption = "Curvista message: ";

void put(int unit, std::string_view fmt, const rt::OutList &items) {
    rt::write_record(unit, rt::write_fmt(fmt, items));
}

bool open_read(const std::string &file) {
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    cp::ios = rt::open_unit(Unit_Pik, file, in);
    return cp::ios == 0;
}

// The next line that is not a comment; false at the end of the file.
bool next_line(std::string &text) {
    macros::get_texte(Unit_Pik, text);
    return cp::success_flag == 1;
}

// Callers return straight after this: the unit is closed here, and the cleared cp::dialog_ok is
// what keeps tof_zolta_procedure from loading a result.
void wrong_format() {
    seam::message_box(" ! Wrong PIK file format !", Caption);
    rt::close_unit(Unit_Pik);
    cp::dialog_ok = false;
}

struct Head {
    float init = 0, fin = 0;
    int nbac = 0, npeak = 0, ncyc = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0,
        constr = 0;
    float percent = 0;
};

// One data set after its title; false (reported) at a line without its numbers or the end
// of the file, or at too many background points.
bool read_data_set(Head &h) {
    std::string line;
    if (!next_line(line)) {
        wrong_format();
        return false;
    }
    // A short head keeps the words of the previous set after the last one read.
    rt::read_list(line, {h.init, h.fin, h.nbac, h.npeak, h.ncyc, h.inst, h.jobt, h.cont, h.weight,
                         h.corr, h.constr, h.percent});
    auto &c = tofd::tof_fit_conditions;
    tofd::tof_init = h.init;
    tofd::tof_fin = h.fin;
    tofd::nbac_tof = h.nbac;
    // Both counts must agree: the run sizes its parameter vector from cp::nb_peaks, while the
    // profile writer goes by npeak_tof.
    tofd::npeak_tof = cp::nb_peaks = h.npeak;
    c.max_cycles = h.ncyc;
    tofd::inst_tof = h.inst;
    tofd::jobt_tof = h.jobt;
    tofd::cont_tof = h.cont;
    c.weight_mode = h.weight;
    c.corr_limit_pct = h.corr;
    if (h.constr != 0)
        c.box_constrained = true;
    c.max_change_pct = h.percent;
    if (!next_line(line) || rt::read_list(line, {tofd::dtt1}) != 0) {
        wrong_format();
        return false;
    }
    if (h.nbac > tofd::Max_Background) {
        seam::message_box(" ! WARNING: too many background parameters !", Caption);
        rt::close_unit(Unit_Pik);
        cp::dialog_ok = false;
        return false;
    }
    // Two background points are the least that work, as the first and the last mark the ends of
    // the range and the run moves each onto its own end.
    if (h.nbac < 2 || h.npeak < 0 || h.npeak > tofd::Max_Peaks) {
        wrong_format();
        return false;
    }
    // Parameters lie in one vector: 1 to 6 are the globals, then one for each background point,
    // then six a peak. A code other than zero marks a parameter as refined.
    for (int i = 1; i <= 6; ++i) {
        float value = 0;
        int flag = 0;
        if (!next_line(line) || rt::read_list(line, {value, flag}) != 0) {
            wrong_format();
            return false;
        }
        tofd::param(i) = value;
        tofd::code(i) = std::int16_t(flag);
    }
    for (int j = 1; j <= h.nbac; ++j) {
        float pos = 0, value = 0;
        int flag = 0;
        if (!next_line(line) || rt::read_list(line, {pos, value, flag}) != 0) {
            wrong_format();
            return false;
        }
        tofd::bac_pos_tof[std::size_t(j - 1)] = pos;
        tofd::param(6 + j) = value;
        tofd::code(6 + j) = std::int16_t(flag);
    }
    // The range grows to take in the outer background points but does not shrink to them: a head
    // of 5000 to 9000 with background points from 4800 to 8900 gives 4800 to 9000.
    tofd::tof_init = std::min(tofd::tof_init, tofd::bac_pos_tof[0]);
    tofd::tof_fin = std::max(tofd::tof_fin, tofd::bac_pos_tof[std::size_t(h.nbac - 1)]);
    for (int k = 1; k <= h.npeak; ++k) {
        float v[6] = {};
        int f[6] = {};
        if (!next_line(line) || rt::read_list(line, {v[0], v[1], v[2], v[3], v[4], v[5], f[0], f[1],
                                                     f[2], f[3], f[4], f[5]}) != 0) {
            wrong_format();
            return false;
        }
        // With 2 background points peak 1 starts at 9 and peak 2 at 15; the listing, the profile
        // writer and the dialog rely on the same layout.
        const int j = h.nbac + 7 + 6 * (k - 1);
        for (int m = 0; m < 6; ++m) {
            tofd::param(j + m) = v[m];
            tofd::code(j + m) = std::int16_t(f[m]);
        }
    }
    return true;
}

// F8.N with N by the largest count: four decimals below 100 ... none from 100000.
int decimals_for(float ymax) {
    // Each limit keeps the widest positive value at seven characters, as 99.9999 or 999.999, which
    // leaves one of the eight for the minus sign that a difference may need.
    if (ymax < 100.0f)
        return 4;
    if (ymax < 1000.0f)
        return 3;
    if (ymax < 10000.0f)
        return 2;
    if (ymax < 100000.0f)
        return 1;
    return 0;
}

} // namespace

// The three spans must hold at least n values. This runs after the fit and relies on tof_base_name
// and on the refined parameters still being in the shared state.
void tof_output_files(int n, std::span<const float> t, std::span<const float> yobs,
                      std::span<const float> ycalc) {
    const std::string &b = tofd::tof_base_name;
    // The run opened this unit at its start and left the file empty; it is closed so that the same
    // name can be replaced with the refined job.
    if (rt::unit_opened(Unit_New))
        rt::close_unit(Unit_New);
    if (rt::open_unit_replacing(Unit_New, b + "_PF.new") == 0) {
        write_tof_parameter_file(Unit_New, 1, 0);
        rt::close_unit(Unit_New);
    }

    float ymin = 1.0E9f, ymax = -1.0E9f;
    for (int i = 0; i < n; ++i) {
        ymin = std::min(ymin, yobs[std::size_t(i)]);
        ymax = std::max(ymax, yobs[std::size_t(i)]);
    }
    const std::string count = "F8." + rt::int_text(decimals_for(ymax));
    const std::string four = "(4(A," + count + "))";
    const float span = ymax - ymin;
    // Tick marks sit a tenth of the span below the lowest count, and the zero of the difference
    // curve a fifth below it: counts from 200 to 1200 give marks at 100 and a zero difference at
    // 0.
    const int marks = int(ymin - 0.1f * span);
    if (rt::open_unit_replacing(Unit_Prf, b + "_TOF.prf") != 0)
        return;
    rt::write_record(Unit_Prf, "TITLE: " + std::string(lkrn_text::trim(short_file_name)));
    put(Unit_Prf, "(I3,I7,5F12.5,I5)", {1, n, 1.0f, 1.0f, 0.0f, tofd::dtt1, 0.0f, 1});
    put(Unit_Prf, "(3I5)", {tofd::npeak_tof, 0, 0});
    const std::string tab = "\t";
    rt::write_record(Unit_Prf, " T.O.F." + tab + "Yobs" + tab + "Ycal" + tab + "Yobs-Ycal" + tab +
                                   "Backg" + tab + "Bragg" + tab + "Posr" + tab + "(hkl)" + tab +
                                   "K");
    for (int i = 0; i < n; ++i) {
        const auto ui = std::size_t(i);
        const float d = ymin - 0.2f * span + (yobs[ui] - ycalc[ui]);
        std::string line = rt::write_fmt("(F12.4)", {t[ui]}) +
                           rt::write_fmt(four, {tab, yobs[ui], tab, ycalc[ui], tab, d, tab,
                                                tofd::backa_tof(t[ui])});
        // Peak columns share the first rows with the points: row 0 also carries peak 1, row 1 peak
        // 2, and the rows after the last peak end with the background.
        if (i < tofd::npeak_tof) {
            const float pos = tofd::param(tofd::nbac_tof + 7 + 6 * i);
            line += rt::write_fmt("(A,F12.4,A,I8,2A,3I3,2A,I3)",
                                  {tab, pos, tab, marks, tab, "(", 0, 0, 0, ")", tab, 0});
        }
        rt::write_record(Unit_Prf, line);
    }
    rt::close_unit(Unit_Prf);
}

// cp::dialog_ok tells the caller how this ended: false after a cancel or an unreadable job. fail
// is only passed on to the fit.
void tof_profile_fitting_start(int &fail) {
    cp::dialog_ok = false;
    std::string chosen;
    const seam::File_Filter pik_filter{"Profile fitting input files", "*.PIK;*.NEW"};
    if (seam::open_file_name(chosen, "Select Profile fitting input file to edit",
                             cp::working_directory, {&pik_filter, 1}) == 0)
        return;
    std::string name, dir;
    macros::get_name_directory(chosen, name, dir);
    cp::working_directory = dir;
    fit_input_file = chosen;
    cp::dialog_ok = true;

    // The file is opened by its own name: a lower-cased name is another file here.
    std::string file = chosen;
    Head h;
    {
        std::string title, head;
        if (!open_read(file) || !next_line(title) || !next_line(head) ||
            rt::read_list(head, {h.init, h.fin, h.nbac, h.npeak, h.ncyc, h.inst, h.jobt}) != 0) {
            seam::message_box("! Unknown format !", Caption);
            if (rt::unit_opened(Unit_Pik))
                rt::close_unit(Unit_Pik);
            cp::dialog_ok = false;
            return;
        }
        rt::close_unit(Unit_Pik);
    }
    const int format = pik_format_of_inst(h.inst);
    if (format == 0) {
        seam::message_box("!  Format non compatible with Curvista ! ", Caption);
        seam::message_box(file, Caption);
        cp::dialog_ok = false;
        return;
    }
    cp::current_format = format;
    // A refined job file is fitted from its copy, the lower-cased name with ".pik".
    const std::string lower = macros::l_case(name);
    const auto dot = lower.find('.');
    // The run replaces {base}_PF.new, which can be the very file chosen here, so the job is read
    // from a copy: Run1_PF.new becomes run1_pf.pik. The test looks at the first dot, so a name
    // with an earlier dot is used as it is.
    if (dot != std::string::npos && lower.substr(dot, 4) == ".new") {
        const std::string pik = dir + lower.substr(0, dot) + ".pik";
        // With an error code the copy reports a failure instead of throwing, and the chosen file
        // itself is then read.
        std::error_code ec;
        std::filesystem::copy_file(file, pik, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (!ec)
            file = pik;
    }
    fit_input_file = file;
    if (h.jobt == 1 || h.jobt == 2) {
        std::string data;
        const int f = cp::current_format;
        seam::File_Filter data_filter{"", ""};
        if (f >= 1 && f <= cp::curvista_data_file.size())
            data_filter = {cp::curvista_data_file(f).label, cp::curvista_data_file(f).filter};
        if (seam::open_file_name(data, "Select a data file:", cp::working_directory,
                                 {&data_filter, 1}) == 0) {
            cp::dialog_ok = false;
            return;
        }
        macros::get_name_directory(data, name, dir);
        short_file_name = name;
        cp::working_directory = dir;
        cp::data_file_name = fit_data_file_name = std::string(lkrn_text::trim(data));
        fit_data_file_format = cp::current_format;
    } else {
        macros::get_name_directory(file, name, dir);
        short_file_name = name;
    }

    if (!open_read(file)) {
        cp::dialog_ok = false;
        return;
    }
    // The unit keeps its place between passes, so each title is the next line after the last peak
    // of the set before. A nonzero cont asks for another set, and running out of lines then counts
    // as a wrong format.
    for (;;) {
        std::string title;
        if (!next_line(title)) {
            wrong_format();
            return;
        }
        tofd::tof_title = title.substr(0, 132);
        if (!read_data_set(h))
            return;
        tof_profile_fitting(fail);
        if (h.cont == 0)
            break;
    }
    rt::close_unit(Unit_Pik);
}

} // namespace curvista_fit
