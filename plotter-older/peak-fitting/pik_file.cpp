/*
 * Runs the profile-fitting jobs of a PIK input file picked by the user. The file is read twice: a
 * first pass takes the leading numbers of the first job's head, enough to choose the data format
 * and to see whether a data file must be asked for. The second reads title, head, wavelengths and
 * body of one job after another into the cw_diffraction_pv state and runs the fit on each.
 * cp::dialog_ok carries the outcome: set once an input file is chosen, cleared again on the error
 * exits and when the data dialog is cancelled.
 */
#include <filesystem>
#include <string>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

constexpr int Unit_Pik = 11; // the data readers take unit 1
constexpr const char *Caption = "Curvista message:";

// The open status stays in the shared cp::ios; Status::Old makes a missing file an error instead
// of creating it.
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

// The zero defaults matter when the first head holds just its eight leading numbers: cont stays 0,
// so the job loop ends after that job, and irf stays 0, so create_irf_file is off.
struct Head {
    float ain = 0, afin = 0;
    int nbac = 0, npeak = 0, ncyc = 0, inte = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0,
        constr = 0;
    float percent = 0;
    int irf = 0;
};

// Both lists follow the order of the numbers in the file. With full false the eight leading ones
// are enough; with full true a line holding fewer than fourteen gives a nonzero status.
int read_head(const std::string &line, Head &h, bool full) {
    if (full)
        return rt::read_list(line, {h.ain, h.afin, h.nbac, h.npeak, h.ncyc, h.inte, h.inst, h.jobt,
                                    h.cont, h.weight, h.corr, h.constr, h.percent, h.irf});
    return rt::read_list(line, {h.ain, h.afin, h.nbac, h.npeak, h.ncyc, h.inte, h.inst, h.jobt});
}

// For the second pass, while Unit_Pik is open; the caller still has to return afterwards.
void wrong_format() {
    seam::message_box(" ! Wrong PIK file format !", Caption);
    rt::close_unit(Unit_Pik);
    cp::dialog_ok = false;
}

// Values and codes of one job after its head; false (reported) when a line is missing or
// does not hold its numbers.
bool read_job_body(const Head &h) {
    std::string line;
    // Parameters 1 to 9 belong to the whole job. A failure part way leaves the earlier lines
    // already stored.
    for (int i = 1; i <= 9; ++i) {
        float value = 0;
        int flag = 0;
        if (!next_line(line) || rt::read_list(line, {value, flag}) != 0)
            return false;
        cwpv::param(i) = value;
        cwpv::code(i) = std::int16_t(flag);
    }
    // Each job takes its asymmetry form from its own S_L and D_L.
    cwpv::with_asym = cwpv::param(2) > 1e-6f || cwpv::param(3) > 1e-6f;
    // A third parameter of 1e-6 or less selects the sum form and is then set to exactly 0:
    // parameters 2 and 3 at 0.02 and 0 make both flags true.
    cwpv::asym_sum_form = cwpv::param(3) <= 1e-6f;
    if (cwpv::asym_sum_form)
        cwpv::param(3) = 0.0f;
    // Heights go to the parameters from 10 on, abscissae to the 0-based bac_pos: with nbac 3 the
    // heights fill 10 to 12 and the first peak starts at 13.
    for (int j = 1; j <= h.nbac; ++j) {
        float pos = 0, height = 0;
        int flag = 0;
        if (!next_line(line) || rt::read_list(line, {pos, height, flag}) != 0)
            return false;
        cwpv::bac_pos[std::size_t(j - 1)] = pos;
        cwpv::param(9 + j) = height;
        cwpv::code(9 + j) = std::int16_t(flag);
    }
    // The range is widened to reach the first and last background points, which relies on them
    // being in rising x: 20 to 30 with end points at 19.5 and 30.2 becomes 19.5 to 30.2. The
    // caller has already refused an nbac below 2, so both indices exist.
    cwpv::ain = std::min(cwpv::ain, cwpv::bac_pos[0]);
    cwpv::afin = std::max(cwpv::afin, cwpv::bac_pos[std::size_t(h.nbac - 1)]);
    // cp::nb_peaks must already hold this job's count. With nbac 2, peak 1 takes parameters 12 to
    // 15 and peak 2 takes 16 to 19.
    for (int i = 1; i <= cp::nb_peaks; ++i) {
        const int k = h.nbac + 10 + 4 * (i - 1);
        float v[4] = {};
        int f[4] = {};
        if (!next_line(line) ||
            rt::read_list(line, {v[0], v[1], v[2], v[3], f[0], f[1], f[2], f[3]}) != 0)
            return false;
        for (int m = 0; m < 4; ++m) {
            cwpv::param(k + m) = v[m];
            cwpv::code(k + m) = std::int16_t(f[m]);
        }
    }
    // Job types 2 and 4 run with parameter 1 at zero and its code cleared, whatever the file gave;
    // this has to follow the reading loop to override it.
    if (h.jobt == 2 || h.jobt == 4) {
        cwpv::param(1) = 0.0f;
        cwpv::code(1) = 0;
    }
    return true;
}

} // namespace

// Maps the inst number of a head to the plotter's data format: 10 gives 1 and 11 gives 10. The
// result 0 means no format, as for 2 or 7, and the start routine refuses it.
int pik_format_of_inst(int inst) {
    switch (inst) {
    case 0:
        return 2;
    case 1:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    case 6:
        return 7;
    case 8:
        return 8;
    case 9:
        return 9;
    case 10:
        return 1;
    case 11:
        return 10;
    default:
        return 0;
    }
}

// fail is only passed on to the fit, so a return before the first run leaves the caller's value as
// it was.
void cwl_profile_fitting_start(int &fail) {
    cp::dialog_ok = false;
    std::string chosen;
    const seam::File_Filter pik_filter{"Profile fitting input files", "*.PIK;*.NEW"};
    if (seam::open_file_name(chosen, "Select Profile fitting input file to edit",
                             cp::working_directory, {&pik_filter, 1}) == 0)
        return;
    std::string name, dir;
    macros::get_name_directory(chosen, name, dir);
    cp::working_directory = dir;
    cp::dialog_ok = true;

    // The name keeps its case: a lower-cased name is another file here.
    std::string file = chosen;
    Head h;
    {
        if (!open_read(file)) {
            macros::gestion_des_erreurs(file);
            cp::dialog_ok = false;
            return;
        }
        std::string title, head;
        if (!next_line(title)) {
            seam::message_box("! read title: unknown format !", Caption);
            rt::close_unit(Unit_Pik);
            cp::dialog_ok = false;
            return;
        }
        if (!next_line(head) || read_head(head, h, false) != 0) {
            seam::message_box("! read ain, afin ...: unknown format !", Caption);
            rt::close_unit(Unit_Pik);
            cp::dialog_ok = false;
            return;
        }
        rt::close_unit(Unit_Pik);
    }
    // inst and jobt of the first job settle the format and the data file for the whole run; the
    // heads of later jobs do not come back here.
    const int format = pik_format_of_inst(h.inst);
    if (format == 0) {
        seam::message_box("!  Format non compatible with Curvista !", Caption);
        seam::message_box(file, Caption);
        cp::dialog_ok = false;
        return;
    }
    cp::current_format = format;
    // The search starts after the directory, so a dot in a folder name is not taken for the
    // extension. A .new file, in either letter case, is copied to .pik over any existing one and
    // the copy is used: scan.NEW becomes scan.pik. If copying fails, the .new file itself is read.
    const auto dot = file.find('.', dir.size());
    if (dot != std::string::npos && macros::l_case(file.substr(dot, 4)) == ".new") {
        const std::string pik = file.substr(0, dot + 1) + "pik" + file.substr(dot + 4);
        std::error_code ec;
        std::filesystem::copy_file(file, pik, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (!ec)
            file = pik;
    }
    fit_input_file = file;
    // Job types 1 and 2 ask for a data file; the others name the input file itself as the data.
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
        cp::data_file_name = fit_data_file_name = data;
        fit_data_file_format = cp::current_format;
        macros::get_name_directory(data, name, dir);
        cp::working_directory = dir;
    } else {
        fit_data_file_name = file;
        fit_data_file_format = cp::current_format;
    }

    // Opening again puts the second pass back at the title of the first job, now in the .pik copy
    // if one was made.
    if (!open_read(file)) {
        cp::dialog_ok = false;
        return;
    }
    for (;;) {
        std::string line;
        if (!next_line(line)) {
            wrong_format();
            return;
        }
        cwpv::fit_title = line.substr(0, 132);
        if (!next_line(line)) {
            wrong_format();
            return;
        }
        read_head(line, h, true); // a short head keeps the previous job's later fields
        cwpv::ain = h.ain;
        cwpv::afin = h.afin;
        cwpv::nbac = h.nbac;
        cwpv::npeak = cp::nb_peaks = h.npeak;
        cwpv::cwl_fit_conditions.max_cycles = h.ncyc;
        cwpv::inte = h.inte;
        cwpv::inst = h.inst;
        cwpv::jobt = h.jobt;
        cwpv::cont = h.cont;
        cwpv::cwl_fit_conditions.weight_mode = h.weight;
        cwpv::cwl_fit_conditions.corr_limit_pct = h.corr;
        if (h.constr != 0)
            cwpv::cwl_fit_conditions.box_constrained = true;
        cwpv::cwl_fit_conditions.max_change_pct = h.percent;
        create_irf_file = h.irf != 0;
        // A job of the file wrote no rows of its own yet: it replaces none of the table's.
        previous_irf_file = false;
        if (!next_line(line) || rt::read_list(line, {cwpv::lambda1, cwpv::lambda2}) != 0) {
            wrong_format();
            return;
        }
        cwpv::ratio_lambda = cwpv::lambda2 / cwpv::lambda1;
        // The counts are checked before read_job_body, which stores by them without testing them.
        if (h.nbac > cwpv::Max_Background) {
            seam::message_box(" ! WARNING: too many background parameters !", Caption);
            rt::close_unit(Unit_Pik);
            cp::dialog_ok = false;
            return;
        }
        if (h.nbac < 2 || h.npeak < 0 || h.npeak > cwpv::Max_Peaks || !read_job_body(h)) {
            wrong_format();
            return;
        }
        // Unit_Pik stays open during the run: with cont nonzero the next job is read from the line
        // where this one ended.
        cwl_profile_fitting(fail);
        if (h.cont == 0)
            break;
    }
    rt::close_unit(Unit_Pik);
}

} // namespace curvista_fit
