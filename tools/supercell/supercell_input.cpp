/*
 * Fills the run record from the input unit and writes the heading of the result file. input_data
 * reads the lines in a fixed order: title, counts, cell, observations, then lines that depend on
 * Kvt. A required line goes through require, which takes it from get_texte and stops the run when
 * the file ends; read_values then puts its values into the record. For Kvt 0 the supercell limits
 * are read before write_header, which prints them, while for Kvt 1 read_vexpro_lines runs after it
 * and echoes its lines below the heading. A value that cannot be used ends in stop_run, which
 * throws, so code after a check can rely on what was checked.
 */
#include "tools/supercell/supercell_var.h"

#include <cmath>
#include <limits>

#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace supercell_var {

namespace rt = lkrn_runtime;

namespace {

// Radians per degree, since the angles are read and kept in degrees while the cosines and sines
// take radians.
constexpr float Deg = 0.017453292f;
// Held as long long, so that a product is compared with it in 64 bits and not in int.
constexpr long long Max_Count = std::numeric_limits<int>::max();

// A cell whose metric can be formed: finite positive edges, angles strictly between 0 and
// 180 degrees that close a volume.
bool cell_holds(const std::array<float, 6> &c) {
    // Edges lie at 0 to 2 and angles at 3 to 5, so one pass checks an edge together with the angle
    // three places on.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(c[i]) || !(c[i] > 0) || !std::isfinite(c[i + 3]) || !(c[i + 3] > 0) ||
            !(c[i + 3] < 180))
            return false;
    const double ca = std::cos(c[3] * Deg), cb = std::cos(c[4] * Deg), cg = std::cos(c[5] * Deg);
    // This is the squared volume of a cell with unit edges: 1 for three right angles, smaller as
    // the cell flattens. Angles of 60, 60 and 150 degrees give about -0.68, because the third
    // exceeds the sum of the other two, and the cell is refused. recip later divides by the
    // volume.
    return 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 0;
}

// Whether the product of the counts (each taken as at least 1) stays within an integer.
bool count_holds(std::initializer_list<long long> counts) {
    // Testing after each factor keeps the product itself from overflowing: it is at most Max_Count
    // before a multiplication, and the factors come from int values, so the result still fits 64
    // bits. Counts of 50000, 50000 and 1 reach 2500000000 and give false.
    long long product = 1;
    for (long long n : counts) {
        product *= std::max(n, 1LL);
        if (product > Max_Count)
            return false;
    }
    return true;
}

// Reads the values of a parameter line in order, blanks or commas between them; stops at the
// first missing or unreadable value, the later targets keeping what they held. Returns how
// many were read.
int read_values(std::string_view line, std::initializer_list<rt::In> targets) {
    std::size_t pos = 0;
    int n = 0;
    for (const rt::In &t : targets) {
        // A run of separators counts as one, so "1,,2" gives the two values 1 and 2 and not an
        // empty one between them.
        pos = line.find_first_not_of(" ,\t", pos);
        if (pos == std::string_view::npos)
            return n;
        auto end = line.find_first_of(" ,\t", pos);
        // The last value of a line has no separator after it and runs to the end of the line.
        if (end == std::string_view::npos)
            end = line.size();
        // One value is handed over at a time, so that the count is exact and a bad value leaves
        // the ones before it in place.
        if (rt::read_list(line.substr(pos, end - pos), {t}) != 0)
            return n;
        pos = end;
        ++n;
    }
    return n;
}

// Gets a line that must be there; on return the line holds text that is not a comment, though it
// may be blank. The line number is cleared before the stop because no line is to blame when the
// file ends, so stop_run names just the file.
void require(Supercell_Run &run, std::string &line, std::string_view message) {
    if (!get_texte(run, line)) {
        run.line_no = 0;
        stop_run(run, message, 1, stop_reason(message) + ": the file ends too soon");
    }
}

void write_header(Supercell_Run &run) {
    out(run, "");
    out(run, "");
    out(run, "   *********************************************");
    out(run, "   *            PROGRAM SUPERCELL              *");
    out(run, "   *********************************************");
    out(run, "     Supercells and propagation vectors from");
    out(run, "     superstructure reflections (Latkern)");
    out(run, "");
    out(run, " => Title: ");
    out(run, "");
    out(run, "");
    std::string title = run.Title;
    // input_data has already cut the title to 80 characters, so this only pads it with blanks.
    title.resize(80, ' ');
    out(run, title);
    out(run, rt::write_fmt("(a,i5)", {" => NO. of observations:", run.NOBS}));
    // With d* input the tolerance is the same for all observations and the first error stands for
    // them. With 2theta input the errors in d* differ from angle to angle, so the tolerance is
    // shown as it was given, in degrees.
    if (run.Idat == 1)
        out(run, rt::write_fmt("(a,f8.4)", {" => Angular tolerance (degrees 2theta):", run.TOL}));
    else
        out(run,
            rt::write_fmt("(a,f8.6)",
                          {" => Tolerance in 1/d=2sin(theta)/Lambda (1/angstroms):", run.Derr[0]}));
    const auto &c = run.Cell_Par;
    out(run, " => Cell parameters & Lambda:");
    out(run, rt::write_fmt("(3(a,f10.4))",
                           {"              a=", c[0], "    b=", c[1], "      c=", c[2]}));
    out(run, rt::write_fmt("(3(a,f10.4))",
                           {"          alpha=", c[3], " beta=", c[4], "  gamma=", c[5]}));
    out(run, rt::write_fmt("(a,f8.5)", {"     Wavelength=", run.Lambda}));
    out(run, "");
    out(run, "");
    out(run, rt::write_fmt("(a,i2)", {" => Number of solutions to be retained: ", run.Nsol}));
    out(run, " => Input superstructure reflections:");
    out(run, "");
    out(run, "    2*Theta      Dstar      Error");
    for (int i = 0; i < run.NOBS; ++i)
        out(run, rt::write_fmt("(5x,f6.2,5x,f6.4,5x,f6.4,i5)",
                               {run.Tth[i], run.Dstar[i], run.Derr[i], i + 1}));
    out(run, "");
    out(run, " => The R_factor used below is defined as:");
    out(run, "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
    out(run, rt::write_fmt("(a,i3,a)", {"    (where the sum is extended to", run.NOBS, " terms)"}));
    const std::string expected = rt::write_fmt(
        "(a,f6.4)", {" => The expected maximum R-factor for a solution is: ", run.R_Expected});
    out(run, expected);
    mess(run, "");
    mess(run, expected);
    // The limits on the cell multiples are read just for Kvt 0, and the figure of merit defined
    // here is the one superlattice ranks by.
    if (run.Kvt == 0) {
        out(run, "");
        out(run, rt::write_fmt("(a,i2,a,i2,a,i2,a)", {" => Maximum cell:", run.IaMax, "a x",
                                                      run.IbMax, "b x", run.IcMax, "c"}));
        out(run, "");
        out(run, " => The Figure of Merit is defined as:  ");
        out(run, "    F.O.M.  = 100/(R_factor x NRef)");
        out(run, "    (where NRef is the total number of generated reflections)");
        out(run, "");
    }
}

// The count returned by read_values is not looked at here, so a short line is accepted and the
// remaining values keep their defaults from the run record. A range line of "0 0.5" sets Kx to 0
// to 0.5 and leaves Ky and Kz at 0 to 1.
void read_vexpro_lines(Supercell_Run &run) {
    std::string line;
    require(run, line, " => Error reading lattice and harmonic index... press <enter> to close");
    read_values(line, {run.Lattice_Type, run.Harmonics});
    out(run, "");
    out(run, rt::write_fmt("(a,i2,a,i2)", {" => Lattice = ", run.Lattice_Type,
                                           " => Harmonic index = ", run.Harmonics}));
    static constexpr const char *lattices[] = {
        " => Primitive lattice", " => Rhombohedral lattice on hexagonal indices",
        " => F-Centered lattice", " => I-Centered lattice", " => C-Centered lattice"};
    // The type counts from 1 while the table counts from 0. The test keeps the index within its
    // five entries.
    if (run.Lattice_Type >= 1 && run.Lattice_Type <= 5)
        out(run, lattices[run.Lattice_Type - 1]);
    require(run, line, " => Error reading conditions on k-vector search... press <enter> to close");
    auto &k = run.Kcond;
    read_values(line, {k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]});
    // The last condition tells whether the file holds the range line and the divisions line. When
    // it is 0 neither is read, and the next line is taken as the R limit.
    if (k[7] != 0) {
        require(run, line, " => Error reading k-vector ranges... press <enter> to close");
        read_values(line, {run.Kxmin, run.Kxmax, run.Kymin, run.Kymax, run.Kzmin, run.Kzmax});
        for (float v : {run.Kxmin, run.Kxmax, run.Kymin, run.Kymax, run.Kzmin, run.Kzmax})
            if (!std::isfinite(v))
                stop_run(run, " => Error reading k-vector ranges... press <enter> to close");
        const std::string divisions =
            " => Error reading number of divisions of k-vector ranges... press <enter> to close";
        require(run, line, divisions);
        // A range cut into n divisions has n + 1 points, which is what gets counted below. The 1LL
        // makes the sum 64 bits wide, so the largest int can still be raised by one. Three times
        // 99 divisions give 100 x 100 x 100 = 1000000 points and pass.
        read_values(line, {run.ndiv_a, run.ndiv_b, run.ndiv_c});
        // The grid is walked point by point with integer counters.
        if (!count_holds({run.ndiv_a + 1LL, run.ndiv_b + 1LL, run.ndiv_c + 1LL}))
            stop_run(run, divisions, 1,
                     "Error reading number of divisions of k-vector ranges: a grid of more "
                     "than " +
                         rt::int_text(Max_Count) + " points");
        out(run, "");
        out(run, " => Propagation vector to be searched between:");
        out(run,
            rt::write_fmt("(a,2f8.4,a)", {"     (Kxmin, Kxmax) =  (", run.Kxmin, run.Kxmax, ")"}));
        out(run,
            rt::write_fmt("(a,2f8.4,a)", {"     (Kymin, Kymax) =  (", run.Kymin, run.Kymax, ")"}));
        out(run,
            rt::write_fmt("(a,2f8.4,a)", {"     (Kzmin, Kzmax) =  (", run.Kzmin, run.Kzmax, ")"}));
    }
    const auto cond = [&](bool holds, const char *text) {
        if (holds) {
            out(run, "");
            out(run, text);
        }
    };
    // The first condition holds one axis number, so at most one of these three lines appears. The
    // conditions after it are separate flags and several of them may print.
    cond(k[0] == 1, " => Propagation vector : // A*");
    cond(k[0] == 2, " => Propagation vector : // B*");
    cond(k[0] == 3, " => Propagation vector : // C*");
    cond(k[1] == 1, " => Propagation vector : Components X & Y equal");
    cond(k[3] == 1, " => Propagation vector : Components Y & Z equal");
    cond(k[5] == 1, " => Propagation vector : Components X & Z equal");
    cond(k[4] == 1, " => Propagation vector : Component X zero ");
    cond(k[6] == 1, " => Propagation vector : Component Y zero ");
    cond(k[2] == 1, " => Propagation vector : Component Z zero ");
    require(run, line, " => Error reading R-max to output solutions... press <enter> to close");
    read_values(line, {run.R_admis});
}

} // namespace

// Comment lines count in line_no too, so the number in a stop message is the one an editor shows.
// A blank line is not skipped: it comes back empty and stands for a parameter line without values.
bool get_texte(Supercell_Run &run, std::string &line) {
    for (;;) {
        if (rt::read_record(run.lun_in, line) != 0)
            return false;
        ++run.line_no;
        // The cut comes before the leading blanks are removed, so text beyond column 120 is not
        // read however far the line is indented.
        if (line.size() > 120)
            line.resize(120);
        const auto b = line.find_first_not_of(' ');
        line = b == std::string::npos ? std::string() : line.substr(b);
        if (line.empty() || line[0] != '!')
            return true;
    }
}

// supercell_main runs this twice, first on a copy without a result file and then on the real run.
// It therefore starts by rewinding the unit and writes only through mess and out.
void input_data(Supercell_Run &run) {
    std::string line;
    rt::rewind_unit(run.lun_in);
    run.line_no = 1;
    if (rt::read_record(run.lun_in, line) != 0)
        stop_run(run, " => Error reading the title: the input file " + run.In_File +
                          " is empty ... press <enter> to close");
    run.Title = line.substr(0, std::min<std::size_t>(line.size(), 80));

    require(run, line, " => Error reading NOBS, Nsol, Idat, Ind & Kvt ... press <enter> to close");
    read_values(line, {run.NOBS, run.TOL, run.Nsol, run.Idat, run.Ind, run.Kvt});
    if (!std::isfinite(run.TOL))
        stop_run(run, " => Error reading NOBS, Nsol, Idat, Ind & Kvt ... press <enter> to close");
    // The arrays of observations have Max_Obs places, so this must come before the loop that fills
    // them. The lower limit that follows also guarantees the first error that write_header prints.
    if (run.NOBS > Max_Obs)
        stop_run(run, rt::write_fmt("(a,i2,a)", {" => Too many lines!, the maximum is: ", Max_Obs,
                                                 "   ... press <enter> to close"}));
    if (run.NOBS < 1)
        stop_run(run, " => No observation given (NOBS < 1)!   ... press <enter> to close");
    if (run.Idat != 1 && run.Idat != 2)
        stop_run(run, " => Invalid IDAT parameter (1: 2theta, 2: d*)!   ... press <enter> to "
                      "close");
    if (run.Nsol > Max_Sol)
        stop_run(run, rt::write_fmt("(a,i4,a)", {" => Too many solutions asked!, the maximum is: ",
                                                 Max_Sol, "   ... press <enter> to close"}));

    require(run, line, " => Error reading cell parameters & Wavelength... press <enter> to close");
    auto &c = run.Cell_Par;
    read_values(line, {c[0], c[1], c[2], c[3], c[4], c[5], run.Lambda});
    // 2theta values need the wavelength; d* values only show it.
    if (!cell_holds(c) || !std::isfinite(run.Lambda) || (run.Idat == 1 && !(run.Lambda > 0)))
        stop_run(run, " => Error reading cell parameters & Wavelength... press <enter> to close");

    for (int i = 0; i < run.NOBS; ++i) {
        require(run, line,
                " => Error reading list of input data (2theta/ d*)... press <enter> to close");
        // One observation per line; further values on the line are ignored. A line without a
        // readable value leaves the observation at 0, which gives a d* of 0 and is refused by the
        // check below.
        read_values(line, {run.Obs[i]});
        if (run.Idat == 1) {
            run.Tth[i] = run.Obs[i];
            // Bragg's law: d* = 1/d = 2 sin(theta) / Lambda. A 2theta of 30 degrees at Lambda 1.54
            // gives 2 x 0.2588 / 1.54 = 0.3361.
            const float theta = run.Tth[i] * 0.5f * Deg;
            run.Dstar[i] = 2.0f * std::sin(theta) / run.Lambda;
            // The change of d* with 2theta is cos(theta) / Lambda: the 2 of the formula cancels
            // against the half angle. For the same line a tolerance of 0.1 degrees becomes
            // 0.001745 x 0.9659 / 1.54 = 0.00109.
            run.Derr[i] = run.TOL * Deg * std::cos(theta) / run.Lambda;
        } else {
            run.Dstar[i] = run.Obs[i];
            run.Derr[i] = run.TOL;
            // The same law turned round, with the factor that takes radians back to degrees. A d*
            // of 0.5 at Lambda 1.54 gives asin(0.385), or 22.64 degrees, and so a 2theta of 45.29.
            run.Tth[i] = 2.0f * std::asin(run.Lambda * 0.5f * run.Dstar[i]) * 57.29578f;
        }
        // An observation that gives no d* (none, or a 2theta of 180 degrees or more).
        if (!std::isfinite(run.Obs[i]) || !(run.Dstar[i] > 0) || !std::isfinite(run.Dstar[i]) ||
            !std::isfinite(run.Derr[i]) || (run.Idat == 1 && !(run.Obs[i] < 180)))
            stop_run(run,
                     " => Error reading list of input data (2theta/ d*)... press <enter> to close");
    }
    float sum = 0;
    for (int i = 0; i < run.NOBS; ++i)
        sum += run.Derr[i] / run.Dstar[i];
    run.R_Expected = 100.0f * sum;

    if (run.Kvt == 0) {
        require(run, line, " => IaMax, IbMax & IcMax... press <enter> to close");
        read_values(line, {run.IaMax, run.IbMax, run.IcMax});
        // The candidates are counted with integers.
        if (!count_holds({run.IaMax, run.IbMax, run.IcMax}))
            stop_run(run, " => IaMax, IbMax & IcMax... press <enter> to close", 1,
                     "IaMax, IbMax & IcMax: more than " + rt::int_text(Max_Count) + " cells");
        // These two lines are optional, so they go through get_texte and the end of the file is no
        // error. They count just when both are complete, with two values and then six; the second
        // is not looked for when the first falls short.
        bool optional_ok =
            get_texte(run, line) && read_values(line, {run.NTRIALS, run.CSYSTEM}) == 2;
        std::array<float, 6> delta{};
        optional_ok =
            optional_ok && get_texte(run, line) &&
            read_values(line, {delta[0], delta[1], delta[2], delta[3], delta[4], delta[5]}) == 6;
        // A first line that was read in part, or one without its second line, may already have
        // changed NTRIALS. Setting it back to 1 makes cell_setup leave the input cell alone.
        if (!optional_ok) {
            run.NTRIALS = 1;
        } else {
            // The six values are half-widths around the input cell: an edge of 10 with 0.2 may be
            // drawn between 9.8 and 10.2.
            for (int i = 0; i < 6; ++i) {
                run.Cell_Min[i] = c[i] - delta[i];
                run.Cell_Max[i] = c[i] + delta[i];
            }
        }
    }
    write_header(run);
    if (run.Kvt == 1)
        read_vexpro_lines(run);
    out(run, "");
    out(run, " => Writing partial results ...");
    out(run, "");
    mess(run, "");
    mess(run, " => Writing partial results ...");
    mess(run, "");
    // A stop of the searches names the file, not the line read last.
    run.line_no = 0;
    // The limit for generated reflections lies ten errors beyond the largest d*, so that the
    // window of an observation is wholly covered. A d* of 0.5 with an error of 0.001 gives 0.51. A
    // wider limit would also raise the number of reflections and thereby lower the figures of
    // merit.
    run.Dstar_Max = 0;
    for (int i = 0; i < run.NOBS; ++i)
        run.Dstar_Max = std::max(run.Dstar_Max, run.Dstar[i] + 10.0f * run.Derr[i]);
}

} // namespace supercell_var
