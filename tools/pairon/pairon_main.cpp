#include "tools/pairon/pairon.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/messages.h"
#include "library/foundation/string_util.h"
#include "library/runtime/clock.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tools/pairon/pdf.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pairon {

namespace rt = lkrn_runtime;
namespace pdf = lkrn_pdf;
using lkrn_text::trim_right;

namespace {

constexpr int Console = 6;
constexpr int Keyboard = 5;

void screen(std::string_view text) {
    rt::write_record(Console, text);
}

void banner(int unit) {
    const std::string stars = "    " + std::string(70, '*');
    rt::write_record(unit, "");
    rt::write_record(unit, "");
    rt::write_record(unit, "                      ------ PROGRAM: PAIRON ------");
    rt::write_record(unit, "                      ---- Version 1.0 Dec. 2026----");
    rt::write_record(unit, stars);
    rt::write_record(unit,
                     "    *          Calculation of PDF patterns from *.LKF files              *");
    rt::write_record(unit, stars);
    rt::write_record(unit, "                Latkern diffraction suite developers");
    rt::write_record(unit, "");
}

void pause() {
    screen("");
    screen(" => Press <enter> to finish ");
    std::string answer;
    rt::read_record(Keyboard, answer);
}

void close_listing() {
    if (pdf::Lun_Out != Console && rt::unit_opened(pdf::Lun_Out))
        rt::close_unit(pdf::Lun_Out);
}

// A refused run's listing takes the place of no earlier one: beside it the results of that
// run would stand as its own (the plotter loads them as the new curve). The first run of a
// code keeps it, with what the reader listed.
void close_refused_listing() {
    if (pdf::Lun_Out != Console && rt::unit_opened(pdf::Lun_Out))
        rt::close_unit_keeping_earlier(pdf::Lun_Out);
}

// Why the job file was refused, when more is known than the abort message says, and the
// line it was refused at (0 for the whole file).
std::string reason;
int reason_line = 0;

[[noreturn]] void abort_run(std::string_view message) {
    screen("");
    screen(" => " + std::string(trim_right(message)));
    screen(" => Pairon aborted! ");
    // A closing line names the file and the line of the refusal, and the reason where the
    // screen has not shown it yet; a message that says it all stands alone.
    if (!Job_File.empty()) {
        std::string_view why = reason.empty() ? message : std::string_view(reason);
        why = why.substr(std::min(why.size(), why.find_first_not_of(" =>")));
        const bool said = reason.empty() ? message.find(Job_File) != std::string_view::npos
                                         : pdf::detail::Reason_Shown;
        if (!said)
            lkrn_console_messages::write_file_failure(Job_File, reason_line, why);
        else if (reason_line > 0)
            screen(" => " + Job_File + ", line " + rt::int_text(reason_line));
    }
    close_refused_listing();
    pause();
    throw rt::Program_Stop("Pairon aborted!", 1);
}

// A NaN, an infinity or a value past the range of a real in the job file would reach every
// pair and every point of the pattern: refused before anything is written.
void refuse_non_finite() {
    if (const auto bad = rt::first_non_finite_in_file(Job_File)) {
        reason = rt::non_finite_reason(bad->item);
        reason_line = bad->line;
        abort_run(" Error reading the file: " + Job_File);
    }
}

std::string job_code(const std::vector<std::string> &args) {
    if (!args.empty())
        return code_of_argument(args.front());
    rt::write_no_advance(Console, " => Code of the file xx.lkf (give xx): ");
    std::string answer;
    if (rt::read_record(Keyboard, answer) != 0)
        answer.clear();
    answer = std::string(trim_right(answer));
    if (lkrn_text::trim(answer).empty())
        abort_run("No input file provided!");
    return answer;
}

void open_listing() {
    const std::string file = pdf::Out_Code + "_pdf.out";
    int unit = -1;
    lkrn_string_utilities::get_logunit(unit);
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::Write;
    const int st = unit < 0 ? rt::IOSTAT_OPEN : rt::open_unit(unit, file, opt);
    if (st != 0) {
        // The run goes on without its listing, then ends as failed.
        screen(" => Unable to create the file: " + file);
        rt::note_write_failure(file, st);
        pdf::Lun_Out = -1;
        return;
    }
    pdf::Lun_Out = unit;
    banner(unit);
}

// Value k (0 Rmin, 1 step, 2 Rmax) of the range as the job file writes it on its PDF_RANGE
// line, else as the program holds it.
std::string range_value(const pdf::PDF_Pattern &P, std::size_t k, float x) {
    if (P.Range_Line > 0 && static_cast<std::size_t>(P.Range_Line) <= pdf::Job_Lines.line.size()) {
        const std::string &line = pdf::Job_Lines.line[static_cast<std::size_t>(P.Range_Line - 1)];
        std::size_t at = 0;
        for (std::size_t n = 0; at < line.size(); ++n) {
            at = line.find_first_not_of(" \t", at);
            if (at == std::string::npos)
                break;
            const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
            if (n == k + 1)
                return line.substr(at, end - at);
            at = end;
        }
    }
    return std::string(lkrn_text::trim(rt::list_directed(x)));
}

// A value of the range the program cannot use is replaced, and the screen and the listing
// say so, naming the file, the line and the value.
void replaced(const pdf::PDF_Pattern &P, std::size_t k, std::string_view what, float was,
              std::string_view now, std::string_view why) {
    std::string line = " => " + Job_File;
    if (P.Range_Line > 0)
        line += ", line " + rt::int_text(P.Range_Line);
    line += ": PDF_RANGE " + std::string(what) + " " + range_value(P, k, was) + " " +
            std::string(why) + ": " + std::string(now) + " is used";
    screen(line);
    if (pdf::Lun_Out > 0 && pdf::Lun_Out != Console)
        rt::write_record(pdf::Lun_Out, line);
}

// The r grid of the first pattern, with the program's limits on the range.
void prepare_grid(pdf::PDF_Pattern &P) {
    // A pattern block without a PDF_RANGE line is calculated on the default range.
    if (P.Range_Line == 0 && P.Rmin == 0.0f && P.Rstep == 0.0f && P.Rmax == 0.0f) {
        const std::string line =
            " => " + Job_File + ": no PDF_RANGE line: r from 0.1 to 20.0 by 0.01 angstroms is used";
        screen(line);
        if (pdf::Lun_Out > 0 && pdf::Lun_Out != Console)
            rt::write_record(pdf::Lun_Out, line);
        P.Rmin = 0.1f;
        P.Rstep = 0.01f;
        P.Rmax = 20.0f;
    }
    // A range that runs down, or has no length, is no range: nothing replaces it.
    if (!(P.Rmin < P.Rmax)) {
        reason = "PDF_RANGE: the range of r runs from " + range_value(P, 0, P.Rmin) + " to " +
                 range_value(P, 2, P.Rmax) + " angstroms: Rmin must be below Rmax";
        reason_line = P.Range_Line;
        abort_run(" Error reading the file: " + Job_File);
    }
    if (P.Rmax < 1.01f) {
        replaced(P, 2, "Rmax", P.Rmax, "20.0", "is below 1.01 angstroms");
        P.Rmax = 20.0f;
    }
    if (P.Rmin < 0.1f) {
        replaced(P, 0, "Rmin", P.Rmin, "0.1", "is below 0.1 angstroms");
        P.Rmin = 0.1f;
    }
    if (P.Rstep < 0.005f) {
        replaced(P, 1, "step", P.Rstep, "0.01", "is below 0.005 angstroms");
        P.Rstep = 0.01f;
    }
    const float steps = (P.Rmax - P.Rmin) / P.Rstep;
    // A range of more points than an integer counts is refused before it is rounded.
    if (!(steps < 2.0e9f)) {
        reason = "the range of r has more points than can be counted";
        abort_run(" Error reading the file: " + Job_File);
    }
    const int npts = static_cast<int>(static_cast<float>(std::lround(steps)) + 1.02f);
    if (npts < 1)
        abort_run("Attempt to allocate PDF_Pattern with 0-dimension");
    P.npts = npts;
    if (!pdf::detail::calculation_fits(P, 1, reason))
        abort_run(" Error reading the file: " + Job_File);
    pdf::Allocate_PDF_Pattern(P, npts);
    for (int i = 1; i <= npts; ++i)
        P.R[static_cast<std::size_t>(i - 1)] = P.Rmin + static_cast<float>(i - 1) * P.Rstep;
}

} // namespace

std::string code_of_argument(std::string_view argument) {
    // A point of a folder (run.1/nacl) is no extension.
    const std::size_t dot = rt::last_extension_point(argument);
    std::string code(dot == std::string_view::npos ? argument : argument.substr(0, dot));
    // Taken whole: a cut code reads or writes another file.
    return std::string(trim_right(code));
}

std::string output_stem(std::string_view code) {
    // The job writer's "_new" is the file's own: a folder's (data_new/) stays in the stem.
    return std::string(trim_right(code.substr(0, rt::find_in_own_name(code, "_new"))));
}

std::string total_time_line(double seconds) {
    double factor = 1.0;
    std::string unit;
    pdf::Time_Unit(seconds, factor, unit);
    return rt::write_fmt("(a,f10.4,a)",
                         {" => CPU-time used for everything: ", seconds * factor, unit});
}

void pairon_main(const std::vector<std::string> &args) {
    const double start = rt::cpu_time();
    Job_File.clear();
    reason.clear();
    reason_line = 0;
    pdf::detail::Reason_Shown = false;
    banner(Console);
    Job_Code = job_code(args);
    Job_File = std::string(trim_right(Job_Code)) + ".lkf";
    if (!rt::file_exists(Job_File))
        abort_run(" File: " + Job_File + " doesn't exist!");
    refuse_non_finite();
    pdf::Out_Code = output_stem(Job_Code);
    // What a killed run left beside its outputs; a run still writing keeps its own.
    rt::remove_stale_replacements_beside(pdf::Out_Code);
    open_listing();

    screen(" => Reading the input file ...");
    bool ok = false;
    lkrn_structure_files::init_err_form();
    pdf::Read_Pairon_LKF(Job_Code, "LKF", ok);
    if (!ok) {
        reason = lkrn_text::trim(lkrn_structure_files::ERR_Form_Mess);
        reason_line = pdf::detail::Refused_Line;
        abort_run(" Error reading the file: " + Job_File);
    }
    screen(" => Initializing and allocating resources...");
    pdf::Set_Pair_Scattering();

    pdf::PDF_Pattern &P = pdf::Patterns.front();
    screen(P.Radiation == 1 ? " => Calculations of PDF for Neutrons"
                            : " => Calculations of PDF for X-rays");
    prepare_grid(P);
    P.Filename = pdf::Out_Code;
    pdf::PDF_Phase &F = pdf::Phases.front();
    F.Keep_Pairs = true;
    F.Pairs_File = pdf::Out_Code + "_pairs.lst";

    pdf::Compute_PDF_Pattern(1, 1, P);
    // The observed column of the profile file shows the calculated curve.
    if (!P.Gcalc.empty())
        std::copy_n(P.Gcalc.begin(), std::min(P.Gcalc.size(), P.Gobs.size()), P.Gobs.begin());
    else
        P.Gobs.clear();

    screen(" => Writing Files: " + F.Pairs_File + ", " + pdf::Out_Code + ".xys, " + pdf::Out_Code +
           ".prf");
    pdf::Write_Pairs_List(1, 1, pdf::Pairs_PDF, F.Pairs_File);
    pdf::Write_PDF_Xys(P, pdf::Out_Code + ".xys");
    pdf::Write_PDF_Prf(P, pdf::Out_Code);

    screen(total_time_line(rt::cpu_time() - start));
    close_listing();
    pause();
}

} // namespace lkrn_pairon
