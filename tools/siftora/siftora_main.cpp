// The run flow of siftora: files, banner, listing header, space group, group of k, twin
// laws, averaging, the .int file and the final summary.
#include <exception>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/siftora/siftora.h"

namespace lkrn_siftora {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;

namespace {

const std::vector<std::string> Banner = {
    "       ===============================", "       DATA REDUCTION PROGRAM: Siftora",
    "       ===============================",
    "       Latkern diffraction suite developers (version 2026-12)", "       "};

// The run's units stay open until the end. A run that stops early leaves the outputs of the
// run before it as they were: its own are unfinished, and its message is on the console.
struct Run_Units {
    ~Run_Units() {
        const bool stopped = std::uncaught_exceptions() > 0;
        for (int u : {Unit_Reflections, Unit_Listing, Unit_Int, Unit_Reject, Unit_Control})
            stopped ? rt::close_unit_abandoning(u) : rt::close_unit(u);
    }
};

void open_old(int unit, const std::string &name) {
    if (rt::open_unit(unit, name, {rt::Status::Old, rt::Action::Read}) != 0) {
        // A folder or a file the user may not read is there: it is not said to be missing.
        if (rt::file_exists(name))
            stop({}, {name, 0, "cannot be opened"});
        stop({" => File: " + std::string(lkrn_text::trim(name)) + " not found!"}, {name, 0, {}});
    }
}

void open_output(int unit, const std::string &name) {
    // What a killed run left beside the file; a run still writing keeps its own.
    rt::remove_stale_replacements(name);
    if (rt::open_unit(unit, name, {rt::Status::Replace, rt::Action::Write}) != 0)
        stop({" => Cannot open the output file: " + name}, {name, 0, "cannot be created"});
}

void both(const std::string &line) {
    rt::write_record(Unit_Listing, line);
    rt::write_record(Console, line);
}

void write_header(const Siftora_Run &R) {
    const auto &S = R.S;
    const std::string code(lkrn_text::trim(S.Output_Code));
    for (const std::string &l : Banner)
        rt::write_record(Unit_Listing, l);
    rt::write_record(Unit_Listing, S.Control_Mode ? " Control file: " + S.Control_File
                                                  : std::string(" Control file: interactive"));
    rt::write_record(Unit_Listing, " Input   file: " + S.Input_File);
    rt::write_record(Unit_Listing, " Output  file: " + code + ".out");
    rt::write_record(Unit_Listing, " Reflex  file: " + code + ".int");
    rt::write_record(Unit_Listing, " Reject  file: " + code + ".rej");
    rt::write_record(Unit_Listing, "");
    rt::write_record(Unit_Listing, "");
    Write_Kind_Description(R);
    rt::write_unit(Unit_Listing, "(a,i6)",
                   {" => Number of reflections read: ", static_cast<int>(R.Obs.size())});
    if (S.Scale_Given)
        rt::write_unit(
            Unit_Listing, "(a,f8.4,a)",
            {" => A scale factor ", S.Scale, " has been applied to intensities and sigmas "});
    if (R.Real_Indices)
        both(" => hkl indices will be treated as real numbers ");
    if (S.K_Given)
        rt::write_unit(Unit_Listing, "(a,3f8.4)",
                       {" => Input propagation vector: ", S.K[0], S.K[1], S.K[2]});
    both(S.Stati ? " => Statistical errors are considered for sigmas of average intensisites "
                   "(propagation error formula)"
                 : " => Statistics is NOT considered for sigmas of average intensities: exp. "
                   "variance weighted with 1/sigmas^2");
}

void write_transformation(Siftora_Run &R) {
    auto &S = R.S;
    rt::write_record(Unit_Listing, " => Input indices trasformed with matrix: ");
    static const std::array<std::string_view, 3> lead = {
        "         (Hnew)     (", "         (Knew)  =  (", "         (Lnew)     ("};
    static const std::array<std::string_view, 3> tail = {" )   (Hold)", " )   (Kold)",
                                                         " )   (Lold)"};
    for (int i = 0; i < 3; ++i)
        rt::write_unit(Unit_Listing, "(a,3f7.2,a)",
                       {lead[i], S.Trans(i, 0), S.Trans(i, 1), S.Trans(i, 2), tail[i]});
    if (S.K_Given) {
        S.K = S.Trans * S.K;
        rt::write_unit(Unit_Listing, "(a,3f8.4)",
                       {" => Transformed propagation vector: ", S.K[0], S.K[1], S.K[2]});
    }
}

// file and line: the control file and its line that gave the symbol, blank when it was typed.
void set_group(const std::string &symbol, Space_Group_Type &G, const std::string &file,
               long line = 0) {
    cs::init_err_symm();
    cs::Set_SpaceGroup(symbol, G);
    // An unknown symbol leaves a group without operators: every test after it would lie.
    if (cs::ERR_Symm || G.SymOp.empty())
        stop({" => Error building the space group '" + symbol + "': " +
              std::string(lkrn_text::trim(cs::ERR_Symm ? cs::ERR_Symm_Mess
                                                       : std::string("unknown symbol")))},
             {file, line, {}});
}

void write_summary(const Siftora_Run &R) {
    const int m = static_cast<int>(R.Ind.size());
    const double avg_i = m > 0 ? R.Sum_Average / m : 0.0;
    const double avg_s = m > 0 ? R.Sum_Sigma / m : 0.0;
    std::vector<std::string> l;
    l.push_back("");
    auto i10 = [&](std::string_view t, int v) { l.push_back(rt::write_fmt("(a,i10)", {t, v})); };
    auto f10 = [&](std::string_view t, double v) {
        // An average of 10^7 and more keeps its figures in the same columns.
        l.push_back(std::string(t) + rt::kept_f(static_cast<float>(v), 10, 2, false));
    };
    i10(" => Number of reflections read               : ", static_cast<int>(R.Obs.size()));
    i10(" => Number of valid independent   reflections: ", m);
    i10(" => Number of obs. with equival.  reflections: ", R.N_With_Equivalents);
    i10(" => Number of rejected (absences) reflections: ", R.N_Absent);
    f10(" => R-internal for equivalent reflections (%): ", R.R_Internal);
    f10(" => R-weighted for equivalent reflections (%): ", R.R_Weighted);
    f10(" => Average Intensity of reflections         : ", avg_i);
    f10(" => Average sigma for equivalent reflections : ", avg_s);
    for (const std::string &s : l)
        rt::write_record(Unit_Listing, s);
    for (const std::string &s : l)
        rt::write_record(Console, s);
    if (R.S.Twin_Given) {
        const std::string a = rt::write_fmt(
            "(a,i10)", {" => Number of domain rejected reflections    : ", R.N_Domain_Rejected});
        const std::string b =
            std::string(" => Average intensity of domain rejected ref.: ") +
            rt::kept_f(static_cast<float>(R.Domain_Rejected_Average), 10, 2, false);
        both(a);
        both(b);
    }
}

} // namespace

void siftora_main(const std::vector<std::string> &args) {
    Run_Units units;
    Siftora_Run run;
    Siftora_Run &R = run;
    auto &S = R.S;

    if (!args.empty()) {
        // The code as the user gave it, blanks and all.
        const std::string &code = args[0];
        S.Control_Mode = true;
        S.Control_File = code + ".red";
        open_old(Unit_Control, S.Control_File);
    } else {
        S.Title = " Data reduction on the file: ";
    }
    for (const std::string &l : Banner)
        rt::write_record(Console, l);

    if (S.Control_Mode)
        Read_Control_File(R);
    else
        Read_Dialogue(R);

    if (S.Epsil_Given) {
        lkrn_math_general::set_epsg(S.Epsil);
        rt::write_unit(Console, "(a,f8.4)",
                       {" => Epsilon for integer/real comparisons set to: ", S.Epsil});
    } else {
        lkrn_math_general::set_epsg(0.01f);
        rt::write_unit(Console, "(a,f8.4)",
                       {" => Default value of Epsilon for integer/real comparisons : ", 0.01f});
    }

    // The second and third lines name the files by position: without a name there the run
    // would look for a file of no name, or write ".out", ".int" and ".rej".
    if (S.Control_Mode && lkrn_text::trim(S.Input_File).empty())
        stop({" => No reflection file is named on line 2 of the file " + S.Control_File},
             {S.Control_File, 2, "no reflection file is named (INPFIL)"});
    if (S.Control_Mode && lkrn_text::trim(S.Output_Code).empty())
        stop({" => No output code is given on line 3 of the file " + S.Control_File},
             {S.Control_File, 3, "no output code is given (OUTFIL)"});
    open_old(Unit_Reflections, S.Input_File);
    const std::string code(lkrn_text::trim(S.Output_Code));
    for (const char *ext : {".out", ".int", ".rej"})
        if (rt::same_file(S.Input_File, code + ext))
            stop({" => The run would write its output over the file " + S.Input_File},
                 {S.Input_File, 0,
                  "the run would write its output over this input: nothing is "
                  "written"});
    open_output(Unit_Listing, code + ".out");
    open_output(Unit_Int, code + ".int");
    open_output(Unit_Reject, code + ".rej");

    Read_Reflections(R);
    Order_Reflections(R);
    rt::write_record(Console, " => Reflections ordered by ascending two-theta O.K.!");

    write_header(R);
    if (S.Trans_Given)
        write_transformation(R);

    if (!S.Control_Mode)
        Ask_Space_Group(R);
    rt::write_record(Unit_Listing, "");
    rt::write_record(Unit_Listing, " => Input Space Group Symbol: " + S.Spg_Symbol);
    set_group(S.Spg_Symbol, R.SpG, S.Control_Mode ? S.Control_File : std::string(), S.Spg_Line);
    cs::write_spacegroup(R.SpG, Unit_Listing);

    if (S.Cell_Given)
        lkrn_crystal_metrics::write_crystal_cell(S.Cell, Unit_Listing);
    if (S.Twin_Given) {
        lkrn_twin_laws::Write_Twin_Law_Info(
            S.Twin, Unit_Listing, S.Cell_Given ? std::optional<Cell_Type>(S.Cell) : std::nullopt);
        if (S.Twin.Spg_Given) {
            set_group(S.Twin.Twin_Spg, R.Domain_SpG, S.Control_File);
            rt::write_record(Unit_Listing, "");
            rt::write_record(Unit_Listing, "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: "
                                           "USED FOR SYSTEMATIC ABSENCES");
            rt::write_record(Unit_Listing, "     " + std::string(74, '='));
            cs::write_spacegroup(R.Domain_SpG, Unit_Listing);
        }
    }
    if (!S.Control_Mode && R.SpG.Centre_Kind == 1)
        Ask_Friedel(R);
    // A centre of symmetry makes I(h) = I(-h) wherever it lies; the equivalence test reaches
    // -h through the group's own operators only when the centre is at the origin.
    if (R.SpG.Centre_Kind != 1)
        S.Friedel = true;
    if (S.K_Given) {
        lkrn_magnetic_symmetry::Set_Group_Of_K(S.K, R.SpG, R.Gk);
        lkrn_magnetic_symmetry::Write_Group_Of_K(R.Gk, Unit_Listing);
    }

    Average_Equivalents(R);
    Write_Int_File(R);
    write_summary(R);

    rt::write_record(Console, " => Program finished O.K.!, look in output files!");
    rt::write_record(Console, "           Output  file: " + code + ".out");
    rt::write_record(Console, "           Reflex  file: " + code + ".int");
    rt::write_record(Console, "           Reject  file: " + code + ".rej");
    rt::write_record(Console, " ");
    rt::write_no_advance(Console, "  => Press <cr> to finish ....");
    std::string answer;
    // The end of standard input ends the wait: the front end gives none.
    rt::read_record(Keyboard, answer);
    rt::write_record(Console, "");
}

} // namespace lkrn_siftora
