// The constant-wavelength fit run from .pik jobs: the LaB6 (100) peak against scipy's least
// squares, the jobs and refusals of the input-file reader, and the files a run leaves.
#include <cmath>
#include <sstream>

#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::file_lines;
using lkrn_test_support::Peak_Fit;
using lkrn_test_support::peak_fit_refs;
namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace fit = curvista_fit;
namespace fs = std::filesystem;

// One job of a .pik file, by default a fit of the LaB6 (100) peak. A test changes single fields,
// and text() joins them without checking them, so a broken job can be built as well.
struct Job {
    std::string title = "LaB6 (100) peak";
    // In order: range start and end, background count, peak count, cycles, Inte, Inst, Jobt, Cont,
    // Weight, Corr, Constr, Percent and IRF. The counts 2 and 1 have to match the lines in
    // background and peaks, as nothing derives them.
    std::string head = "20.9 21.7 2 1 30 0 10 1 0 0 50 0 0.0 0";
    // Each line is a value and its refinement code, for parameters 1 to 9. Only the eighth is
    // refined by default.
    std::string globals[9] = {"0.5 0", "0.0 0", "0.0 0", "0.0 0", "0.0 0",
                              "0.0 0", "0.0 0", "0.5 1", "0.0 0"};
    std::vector<std::string> background = {"20.9 1879 1", "21.7 1567 1"};
    // Four values, then their four codes. With two background points they become parameters 12 to
    // 15, the first three refined.
    std::vector<std::string> peaks = {"21.28 2500 0.06 0.0 1 1 1 0"};
    // The text ends with the newline of the last peak line, so two jobs can be joined by plain
    // concatenation.
    std::string text() const {
        std::string t = title + "\n" + head + "\n! wavelengths\n1.540598 1.54439\n";
        for (const auto &g : globals)
            t += g + "\n";
        for (const auto &b : background)
            t += b + "\n";
        for (const auto &p : peaks)
            t += p + "\n";
        return t;
    }
};

// The data file is copied into the test's own directory because the results are named after it and
// written beside it: lab6_100.xye gives lab6_100_PF.ZLT and so on.
class Fit_Run : public Peak_Fit {
protected:
    std::string data;
    void SetUp() override {
        Peak_Fit::SetUp();
        data = (root / "lab6_100.xye").string();
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/lab6_100.xye", data);
    }
    // Runs the jobs of the file, answering the file dialogs with it and the data file.
    int run_pik(const std::string &pik, bool asks_data = true) {
        // The answers are taken in order, the job file first and then the data file. Jobs that do
        // not get as far as asking for data pass asks_data as false, so that no answer is left
        // over.
        stub.file_answers.push_back(pik);
        if (asks_data)
            stub.file_answers.push_back(data);
        // The flag is set only around the call, so a later direct fit in the same test takes the
        // pattern on screen.
        fit::fit_from_pik_file = true;
        int fail = 0;
        fit::cwl_profile_fitting_start(fail);
        fit::fit_from_pik_file = false;
        return fail;
    }
    // Compares whole texts and looks at every box since the list was last cleared, so a test with
    // several cases clears it before each.
    bool box_shown(const std::string &text) const {
        for (const auto &b : stub.boxes)
            if (b.text == text)
                return true;
        return false;
    }
    static int count_starting(const std::vector<std::string> &lines, const std::string &start) {
        int n = 0;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test; the result adds 0 or 1.
        for (const auto &l : lines)
            n += l.rfind(start, 0) == 0;
        return n;
    }
};

TEST_F(Fit_Run, Lab6PeakAgreesWithScipyLeastSquares) {
    // The rows of "fit" are the two backgrounds, position, intensity, FWHM and eta, with the value
    // in column 1. That is not the order of param, where the peak follows the backgrounds and eta
    // is a global parameter.
    const auto refs = peak_fit_refs("lab6_fit.txt");
    EXPECT_EQ(run_pik(write("lab6.pik", Job().text())), 0);
    ASSERT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    const auto &f = refs.at("fit");
    EXPECT_NEAR(cwpv::param(12), f[2][1], 2e-4);              // position
    EXPECT_NEAR(cwpv::param(13), f[3][1], 0.005 * f[3][1]);   // intensity
    EXPECT_NEAR(cwpv::fwhm_peak[0], f[4][1], 0.01 * f[4][1]); // FWHM
    EXPECT_NEAR(cwpv::eta_peak[0], f[5][1], 0.02);            // eta
    EXPECT_NEAR(cwpv::param(10), f[0][1], 0.01 * f[0][1]);
    EXPECT_NEAR(cwpv::param(11), f[1][1], 0.01 * f[1][1]);
    // Two backgrounds, three peak parameters and the eighth global parameter carry a code, which
    // makes six.
    EXPECT_EQ(cwpv::cwl_fit_conditions.n_free, 6);

    // The refined input file ends with the final Chi2.
    const auto fresh = file_lines(root / "lab6_100_PF.new");
    ASSERT_FALSE(fresh.empty());
    float chi2 = 0;
    // Reads the number after the first '='. Without one, npos + 1 wraps to 0, the whole line is
    // parsed, no number is read and chi2 ends at 0, so the comparison fails.
    std::istringstream(fresh.back().substr(fresh.back().find('=') + 1)) >> chi2;
    EXPECT_NEAR(chi2, refs.at("chi2")[0][1], 0.01 * refs.at("chi2")[0][1]);

    // The result file: head, then exactly one line a fitted point, the first with the peak.
    const auto zlt = file_lines(root / "lab6_100_PF.ZLT");
    const int n = int(refs.at("n")[0][1]);
    // Seven head lines come before the points, so the first point is zlt[7].
    ASSERT_EQ(int(zlt.size()), 7 + n);
    EXPECT_EQ(zlt[0], " => TITLE: LaB6 (100) peak");
    EXPECT_EQ(zlt[1], " => Data file name: " + data);
    EXPECT_EQ(zlt[2], " => Instrm        :    1");
    EXPECT_EQ(zlt[4], " => Numb.of.points:        " + std::to_string(n));
    auto fields = [](const std::string &l) {
        std::istringstream s(l);
        int k = 0;
        for (std::string w; s >> w;)
            ++k;
        return k;
    };
    // The first row has five fields more than the others, for the single peak; every other row has
    // just the five of the point.
    EXPECT_EQ(fields(zlt[7]), 10);
    EXPECT_EQ(fields(zlt[8]), 5);
    EXPECT_EQ(fields(zlt.back()), 5);
    for (const char *ext : {"_PF.OUT", "_PF.REF", "_PF.RST"})
        EXPECT_TRUE(fs::exists(root / ("lab6_100" + std::string(ext)))) << ext;
    // The job's last head number is 0, so no IRF file is asked for.
    EXPECT_FALSE(fs::exists(root / "lab6_100_PF.IRF"));
    // The fitted range becomes an excluded region of the data pattern.
    EXPECT_EQ(fit::nb_data_excluded_regions, 1);

    // The wavelength the fit says: LaB6 (100) of SRM 660 (a 4.15695) at the refined angle.
    const double lambda = 2 * 4.15695 * std::sin(cwpv::param(12) * M_PI / 360);
    RecordProperty("lab6_wavelength", std::to_string(lambda));
    // The angle is 2theta in degrees, hence the division by 360, and d of (100) equals a. The
    // starting 21.28 would give about 1.5351, outside this tolerance, so the check needs the
    // refined position.
    EXPECT_NEAR(lambda, 1.5335, 0.0005);
}

// Runs the default fit, then loads its .ZLT file through the plotter's own reader and compares the
// points with the data file.
TEST_F(Fit_Run, ResultFileReadsBackAsFormat100) {
    ASSERT_EQ(run_pik(write("lab6.pik", Job().text())), 0);
    const auto refs = peak_fit_refs("lab6_fit.txt");
    const int n = int(refs.at("n")[0][1]);
    std::vector<float> xs, ys;
    for (const auto &l : file_lines(data)) {
        std::istringstream s(l);
        float x = 0, y = 0;
        // Picks the points the fit should have used: lines that do not begin with two numbers fail
        // to parse and are skipped, and both ends of the job's range are included.
        if (s >> x >> y && x >= 20.9f && x <= 21.7f) {
            xs.push_back(x);
            ys.push_back(y);
        }
    }
    ASSERT_EQ(int(xs.size()), n);

    // The result-file module calls this reader through a hook, so it has to be installed before
    // the load.
    curvista_result_files::hooks().lecture_fichier_zlt = curvista_data_files::lecture_fichier_zlt;
    curvista_data_files::legends_fixed = false;
    cp::data_file_name = (root / "lab6_100_PF.ZLT").string();
    cp::current_format = 100;
    // The fit's patterns are dropped from the count, so the loaded curves start at pattern 1.
    cp::NPAT = 0;
    curvista_result_files::lecture_rietveld_file();
    ASSERT_EQ(cp::success_flag, 1);
    ASSERT_GE(cp::NPAT, 4);
    ASSERT_EQ(cp::nombre_de_points(1), n);
    for (int i = 1; i <= n; ++i) {
        // The tolerances leave room for the rounding of numbers written as text.
        EXPECT_NEAR(cp::X(i, 1), xs[std::size_t(i - 1)], 1e-4) << i;
        EXPECT_NEAR(cp::Y(i, 1), ys[std::size_t(i - 1)], 0.01) << i;
    }
    // The calculated curve is the refined model at the same points, the peak in curve 5.
    EXPECT_NEAR(cp::X(1, 5), cwpv::param(12), 1e-4);
}

// Both jobs fit the same range of one data file. Files that collect results must hold an entry for
// each fit, while headers appear once.
TEST_F(Fit_Run, TwoJobsFitOneDataFileAndTheSummaryFilesGrow) {
    cp::irf_loaded = true;
    cp::irf_kind = 1;
    cp::create_ipc_file = true;
    Job first, second;
    // The ninth number, 1, says that another job follows; the second job has 0 there. The last
    // number asks for the IRF file in both.
    first.head = "20.9 21.7 2 1 30 0 10 1 1 0 50 0 0.0 1";
    second.head = "20.9 21.7 2 1 30 0 10 2 0 0 50 0 0.0 1";
    second.globals[0] = "0.5 1"; // one wavelength: ratio and code are cleared
    EXPECT_EQ(run_pik(write("two.pik", first.text() + second.text())), 0);
    // What remains after the run is the state of the last job, so these values belong to the
    // second one.
    EXPECT_EQ(cwpv::jobt, 2);
    EXPECT_EQ(cwpv::param(1), 0.0f);
    EXPECT_EQ(cwpv::code(1), 0);
    const auto ref = file_lines(root / "lab6_100_PF.REF");
    EXPECT_EQ(count_starting(ref, " => TITLE: "), 2);
    const auto irf = file_lines(root / "lab6_100_PF.IRF");
    ASSERT_EQ(irf.size(), 4u); // two header lines, one row a fit
    EXPECT_EQ(irf[1], "       1      ! <<== include number of points in the following list");
    const auto rst = file_lines(root / "lab6_100_PF.RST");
    EXPECT_EQ(count_starting(rst, "! Curvista profile fitting results:"), 1);
    // Six head lines, then one row for each of the two fits.
    EXPECT_EQ(rst.size(), 6u + 2u);
    const auto ipc = file_lines(root / "lab6_100_PF.IPC");
    EXPECT_EQ(count_starting(ipc, "! => Data file name: "), 1);
    const auto out = file_lines(root / "lab6_100_PF.OUT");
    EXPECT_EQ(count_starting(out, "                  --- PROGRAM: Zolta ---"), 1);
    const auto fresh = file_lines(root / "lab6_100_PF.new");
    // Unlike the .REF file with its two titles, the refined input file holds a single final Chi2
    // after two fits.
    EXPECT_EQ(count_starting(fresh, "!  Chi2 = "), 1);
}

TEST_F(Fit_Run, UnconvergedFitAsksToContinue) {
    Job job;
    job.head = "20.9 21.7 2 1 1 0 10 1 0 0 50 0 0.0 0"; // one cycle a call
    // Yes gives the fit one more cycle, which again does not converge; No to the second question
    // ends it. Two questions are therefore expected, and the run still returns 0.
    stub.box_answers = {curvista_seam::IDYES, curvista_seam::IDNO};
    EXPECT_EQ(run_pik(write("one.pik", job.text())), 0);
    int asked = 0;
    for (const auto &b : stub.boxes)
        if (b.text == "Continue ?" && b.title == "Profile fitting")
            ++asked;
    EXPECT_EQ(asked, 2);
    // No convergence: the results are written, the range is not excluded.
    EXPECT_TRUE(fs::exists(root / "lab6_100_PF.ZLT"));
    EXPECT_EQ(fit::nb_data_excluded_regions, 0);
}

// Fills the fit's state by hand, writes it as a .new input file, spoils the parameters and reads
// the file back.
TEST_F(Fit_Run, RefinedInputFileReadsBackAsAJob) {
    // A simulation job, so that reading it back changes no value.
    cwpv::nbac = 3;
    cwpv::npeak = cp::nb_peaks = 2;
    // Nine global parameters, three backgrounds and four for each of two peaks: 20. The first peak
    // therefore starts at parameter 13 here, not at 12 as with two backgrounds.
    cwpv::cwl_param_vector.n_par = 9 + 3 + 8;
    cwpv::jobt = 3;
    cwpv::ain = 20.0f;
    cwpv::afin = 22.0f;
    cwpv::bac_pos[0] = 20.0f;
    cwpv::bac_pos[1] = 21.0f;
    cwpv::bac_pos[2] = 22.0f;
    cwpv::lambda1 = 1.540598f;
    cwpv::lambda2 = 1.54439f;
    cwpv::cwl_fit_conditions.max_cycles = 12;
    cwpv::cwl_fit_conditions.box_constrained = true;
    // The head line is written with this percentage as a whole number, so 12.5 goes out as 13 and
    // 13 is what comes back.
    cwpv::cwl_fit_conditions.max_change_pct = 12.5f;
    cwpv::inst = 10;
    fit::create_irf_file = true;
    const float values[20] = {0.5f,  0.012f, 0.004f, 0.01f, -0.002f, 0.003f, 0.0015f,
                              0.3f,  0.002f, 100.f,  120.f, 90.f,    20.5f,  800.f,
                              0.01f, 0.05f,  21.3f,  400.f, -0.02f,  0.1f};
    for (int i = 1; i <= 20; ++i) {
        cwpv::param(i) = values[i - 1];
        // Every third parameter gets a code, so a shift of the codes by one or two places on
        // reading would show.
        cwpv::code(i) = std::int16_t(i % 3 == 0);
    }
    // The outputs take their names from the data file: sim.dat gives sim_PF.new.
    fit::fit_data_file_name = (root / "sim.dat").string();
    cwpv::file_code = fit::file_code_of(fit::fit_data_file_name);
    const std::vector<float> x = {20.5f, 21.0f}, y = {10, 20};
    fit::cwl_output_files(2, x, y, y, cwpv::inst, 1.5f);
    const auto lines = file_lines(root / "sim_PF.new");
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[1], "! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight "
                        "Corr Constr  Percent   IRF");
    EXPECT_EQ(lines[2], "   20.0000   22.0000     3     2    12     0    10     3     0     0    "
                        "50      1       13     1");

    // -7 is not among the values, so a parameter the reader skips is noticed.
    for (int i = 1; i <= 20; ++i)
        cwpv::param(i) = -7.0f;
    // A simulation needs no data file, so only the input file is answered. Opening the .new file
    // yields a .pik of the same name, and that becomes the current input file.
    run_pik((root / "sim_PF.new").string(), false);
    ASSERT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(fs::exists(root / "sim_PF.pik"));
    EXPECT_EQ(fit::fit_input_file, (root / "sim_PF.pik").string());
    EXPECT_TRUE(fs::exists(root / "profile.som"));
    for (int i = 1; i <= 20; ++i) {
        // The tolerance is relative for large values and never below 1e-4: 800 may be off by 0.08,
        // 0.0015 by 1e-4.
        EXPECT_NEAR(cwpv::param(i), values[i - 1], 1e-4f * std::max(1.0f, std::abs(values[i - 1])))
            << i;
        EXPECT_EQ(cwpv::code(i), std::int16_t(i % 3 == 0)) << i;
    }
    EXPECT_NEAR(cwpv::cwl_fit_conditions.max_change_pct, 13.0f, 1e-6);
    EXPECT_TRUE(fit::create_irf_file);
}

// 100 background points are the most the reader accepts. The jobs are simulations (Jobt 3), so no
// data file is asked for.
TEST_F(Fit_Run, ReaderLimitsAndWidensTheJob) {
    struct Case {
        int nbac;
        bool accepted;
    } cases[] = {{100, true}, {101, false}};
    for (const auto &c : cases) {
        Job job;
        job.head = "20.9 21.7 " + std::to_string(c.nbac) + " 1 30 0 10 3 0 0 50 0 0.0 0";
        job.background.clear();
        for (int i = 0; i < c.nbac; ++i)
            job.background.push_back(std::to_string(20.5 + 0.015 * i) + " 100 0");
        // Cleared so that box_shown() speaks of this case alone.
        stub.boxes.clear();
        run_pik(write("n.pik", job.text()), false);
        EXPECT_EQ(cp::dialog_ok, c.accepted) << c.nbac;
        EXPECT_EQ(box_shown(" ! WARNING: too many background parameters !"), !c.accepted);
        if (c.accepted) {
            // Background points beyond the range widen it.
            EXPECT_FLOAT_EQ(cwpv::ain, 20.5f);
            // The last of 100 points is at 20.5 + 0.015 * 99 = 21.985, so the range 20.9 to 21.7
            // of the head grows at both ends.
            EXPECT_NEAR(cwpv::afin, 20.5 + 0.015 * 99, 1e-4);
        }
    }
}

// Each text breaks a good job in one place: a word for a number, a peak line with three values,
// the end cut off, a short or missing head, or an instrument number that is refused.
TEST_F(Fit_Run, ReaderRefusesBrokenFilesAndClearsDialogOk) {
    Job good;
    Job no_numbers = good;
    no_numbers.globals[4] = "V-value 0";
    Job peak_short = good;
    peak_short.peaks[0] = "21.28 2500 0.06";
    Job bad_inst = good;
    bad_inst.head = "20.9 21.7 2 1 30 0 2 1 0 0 50 0 0.0 0";
    const std::string full = good.text();
    struct Case {
        std::string text, message;
    } cases[] = {
        {no_numbers.text(), " ! Wrong PIK file format !"},
        {peak_short.text(), " ! Wrong PIK file format !"},
        {full.substr(0, full.find("20.9 1879")), " ! Wrong PIK file format !"},
        {"LaB6\n20.9 21.7 two\n", "! read ain, afin ...: unknown format !"},
        {"", "! read title: unknown format !"},
        {bad_inst.text(), "!  Format non compatible with Curvista !"},
    };
    for (const auto &c : cases) {
        stub.boxes.clear();
        // A refused job may leave an answer untaken, and the next case would then open it as its
        // job file.
        stub.file_answers.clear();
        // Set to true first, so that the refusal itself has to clear it.
        cp::dialog_ok = true;
        // Only the wrong-format cases also get the data file queued; the others are refused with
        // the job file alone.
        run_pik(write("bad.pik", c.text), c.message == " ! Wrong PIK file format !");
        EXPECT_FALSE(cp::dialog_ok) << c.message;
        EXPECT_TRUE(box_shown(c.message)) << c.message;
        EXPECT_FALSE(fs::exists(root / "lab6_100_PF.ZLT"));
    }
}

TEST_F(Fit_Run, EveryJobTakesItsOwnAsymmetryForm) {
    Job first, second;
    // The 1 in ninth place chains the second job to this one.
    first.head = "20.9 21.7 2 1 30 0 10 3 1 0 50 0 0.0 0";
    first.globals[1] = "0.02 0";
    first.globals[2] = "0.01 0";
    second.head = "20.9 21.7 2 1 30 0 10 3 0 0 50 0 0.0 0";
    run_pik(write("asym.pik", first.text() + second.text()), false);
    // Both flags are read after the last job, so they have to follow its zeros in parameters 2 and
    // 3 and not the 0.02 and 0.01 of the first.
    EXPECT_FALSE(cwpv::with_asym);
    EXPECT_TRUE(cwpv::asym_sum_form);
}

// A fit of the pattern on screen: the data name without "." names the outputs cvl_PF.*, the
// selected pattern is sorted before its points are taken, and an empty range is refused.
TEST_F(Fit_Run, PatternOnScreenFitsAndEmptyRangeIsRefused) {
    const auto rows = file_lines(data);
    std::vector<float> x, y;
    // Row 0 of the data file is skipped; the points begin at row 1.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::istringstream s(rows[i]);
        float a, b;
        s >> a >> b;
        x.insert(x.begin(), a); // descending, as a reversed scan would come
        y.insert(y.begin(), b);
    }
    // Puts the same scan into patterns 1 and 2 and selects the second, whose full name has no
    // extension.
    auto load = [&] {
        cp::NPAT = 2;
        cp::selected_pattern = 2;
        for (int k = 1; k <= 2; ++k) {
            cp::nombre_de_points(k) = int(x.size());
            for (std::size_t i = 0; i < x.size(); ++i) {
                cp::X(int(i) + 1, k) = x[i];
                cp::Y(int(i) + 1, k) = y[i];
            }
        }
        cp::data_file(2).full_name = (root / "lab6data").string();
        cp::data_file(2).name = "lab6data";
        cp::data_file(2).format_number = 1;
    };
    load();
    fit::fit_data_file_name = "/elsewhere/previous.dat"; // the fit before named its outputs
    cwpv::nbac = 2;
    cwpv::ain = 20.9f;
    cwpv::afin = 21.7f;
    cwpv::jobt = 1;
    // No job file is read here, so the ratio that goes with its two wavelengths is given directly.
    cwpv::ratio_lambda = 1.54439f / 1.540598f;
    cwpv::param(1) = 0.5f;
    cwpv::param(8) = 0.5f;
    // Parameters 8 and 10 to 14 are refined, from the same starting values as the default job, so
    // the same scipy reference applies.
    cwpv::code(8) = 1;
    cwpv::param(10) = 1879;
    cwpv::param(11) = 1567;
    cwpv::code(10) = cwpv::code(11) = 1;
    cwpv::param(12) = 21.28f;
    cwpv::param(13) = 2500;
    cwpv::param(14) = 0.06f;
    cwpv::code(12) = cwpv::code(13) = cwpv::code(14) = 1;
    cp::nb_peaks = 1;
    cwpv::cwl_fit_conditions.max_cycles = 30;
    int fail = 0;
    fit::cwl_profile_fitting(fail);
    EXPECT_EQ(fail, 0);
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    const auto refs = peak_fit_refs("lab6_fit.txt");
    EXPECT_NEAR(cwpv::param(12), refs.at("fit")[2][1], 2e-4);
    for (const char *f : {"cvl_PF.OUT", "cvl_PF.REF", "cvl_PF.new", "cvl_PF.ZLT"})
        EXPECT_TRUE(fs::exists(root / f)) << f;
    const auto zlt = file_lines(root / "cvl_PF.ZLT");
    ASSERT_GT(zlt.size(), 9u);
    // stof takes the leading x of the first two point rows. They ascend although the pattern was
    // loaded descending, so the sort has taken place.
    EXPECT_LT(std::stof(zlt[7]), std::stof(zlt[8]));

    // Nothing of the pattern in the range: refused before the least squares.
    stub.boxes.clear();
    // The good fit has just written this file; it is removed so that its absence at the end shows
    // the refused fit wrote nothing.
    fs::remove(root / "cvl_PF.new");
    cwpv::ain = 50.0f;
    cwpv::afin = 51.0f;
    fail = 0;
    fit::cwl_profile_fitting(fail);
    EXPECT_EQ(fail, 1);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes.back().text, " => No data point in the fitted range");
    EXPECT_FALSE(fs::exists(root / "cvl_PF.new"));
}

// A job whose range holds no point of the data gives no result: the plotter does not load the
// result file the fit before left, as if it were this one's.
TEST_F(Fit_Run, JobWithoutPointsShowsNoEarlierResult) {
    int reads = 0;
    lkrn_test_support::fit_window_stand_ins();
    // Stands in for the plotter's loading of a result file and counts how often the menu procedure
    // asks for it.
    fit::fit_hooks().lecture_rietveld_file = [&reads] { ++reads; };
    auto menu_fit = [&](const Job &job) {
        // Assigning the whole list drops answers left from the fit before.
        stub.file_answers = {write("job.pik", job.text()), data};
        fit::fit_from_pik_file = true;
        fit::cwl_zolta_procedure("");
        fit::fit_from_pik_file = false;
    };
    menu_fit(Job());
    // The first fit must load its result once and leave the file on disk, or the second half would
    // prove nothing.
    ASSERT_EQ(reads, 1);
    ASSERT_TRUE(fs::exists(root / "lab6_100_PF.ZLT"));
    Job empty;
    empty.head = "50.0 51.0 2 1 30 0 10 1 0 0 50 0 0.0 0";
    // The background points move along with the range. Left at 20.9 and 21.7 they would widen it
    // back over the data, and the job would find points after all.
    empty.background = {"50.0 100 1", "51.0 100 1"};
    empty.peaks = {"50.5 100 0.06 0.0 1 1 1 0"};
    menu_fit(empty);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(box_shown(" => No data point in the fitted range"));
}

} // namespace
