// The result files: the pair list, G(r) as XYDATA, observed and calculated G(r) as a
// profile file.
#include "tools/pairon/pdf.h"

#include <cmath>

#include "library/foundation/string_util.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

// A new file on a free unit, or -1 with a line that names it.
int create(const std::string &file) {
    int unit = -1;
    lkrn_string_utilities::get_logunit(unit);
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::Write;
    // Without a free unit no open is tried, and IOSTAT_OPEN gives note_write_failure a status to
    // record.
    const int st = unit < 0 ? rt::IOSTAT_OPEN : rt::open_unit(unit, file, opt);
    if (st != 0) {
        detail::console(" => Unable to create the file: " + file);
        // The run still writes the other results, then ends as failed.
        rt::note_write_failure(file, st);
        return -1;
    }
    return unit;
}

// The writers do not test single records; the status at closing is what gets reported, with the
// name of the file.
void close(int unit, const std::string &file) {
    if (rt::close_unit(unit) != 0)
        detail::console(" => Error writing the file: " + file);
}

// Zero past the end lets a pattern be written whose Gobs or Sigma is shorter than npts, with 0 in
// those columns.
float at(const std::vector<float> &v, std::size_t i) {
    return i < v.size() ? v[i] : 0.0f;
}

} // namespace

// pattern and phase count from 1. The shells come from pairs, while labels, B and Amp come from
// Pair_Types, so both must hold the types in the same order and T must have at least N_Types of
// them.
void Write_Pairs_List(int pattern, int phase, const Pairs_PDF_Type &pairs,
                      std::optional<std::string_view> file) {
    const PDF_Phase &F = Phases[static_cast<std::size_t>(phase - 1)];
    // A name in the call wins over the one stored with the phase.
    const std::string name = file ? std::string(trim(*file)) : F.Pairs_File;
    const int u = create(name);
    if (u < 0)
        return;
    const Pair_Type_Set &T =
        Pair_Types(static_cast<std::size_t>(pattern - 1), static_cast<std::size_t>(phase - 1));
    const int n = pairs.N_Types;
    rt::write_record(u, "# List of generated pairs for given compound of formula: " +
                            std::string(trim(F.Chem_Formula)));
    rt::write_unit(u, "(a,i5)", {"# Number of different kind of pairs: ", n});
    rt::write_record(u, "# Number of distances for each kind: ");
    // The counts come first, one line for each type, and the blocks follow in the same order, so
    // the number of rows in a block is known before it starts.
    for (int k = 0; k < n; ++k)
        rt::write_unit(u, "(i8,6x,a)",
                       {pairs.Shells[static_cast<std::size_t>(k)].N_Shells,
                        std::string(trim(T.Label[static_cast<std::size_t>(k)]))});
    for (int k = 0; k < n; ++k) {
        const std::size_t t = static_cast<std::size_t>(k);
        const Pair_Shell &S = pairs.Shells[t];
        rt::write_record(u, "# Label      bi          bj           amp");
        // The label is padded to 20 characters from column 3, but t11 goes back to column 11 for
        // the first number, so only its first eight characters show.
        rt::write_unit(u, "(2x,a,t11,2f12.6,t36,f12.6)",
                       {lkrn_text::fit(T.Label[t], 20), T.B[t][0], T.B[t][1], T.Amp[t]});
        rt::write_record(u, "#   Num   Rij         fwhm        mult");
        for (int s = 0; s < S.N_Shells; ++s) {
            const std::size_t i = static_cast<std::size_t>(s);
            // The shell distance is a whole number of 1e-4 A; in single precision a 40 A one
            // would print 40.000099 for 40.0001.
            const double dist = static_cast<double>(std::lround(10000.0 * S.Dist[i])) / 10000.0;
            // Shells are numbered from 1, starting afresh in each block.
            rt::write_unit(u, "(i6,2f12.6,t32,i5)", {s + 1, dist, S.Fwhm[i], S.Mult[i]});
        }
    }
    close(u, name);
}

void Write_PDF_Xys(const PDF_Pattern &P, std::optional<std::string_view> file) {
    std::string name;
    if (file) {
        name = std::string(trim(*file));
    } else {
        const std::string base(trim(P.Filename));
        const std::size_t dot = base.rfind('.');
        // Cuts at the last dot: 'ni.300K.gr' becomes 'ni.300K_gr.dat', and a name without a dot is
        // kept whole. The result also stays in Xys_File_Name, which a name given in the call does
        // not change.
        Xys_File_Name = (dot == std::string::npos ? base : base.substr(0, dot)) + "_gr.dat";
        name = Xys_File_Name;
    }
    const int u = create(name);
    if (u < 0)
        return;
    // In a run nothing fills Cur_Phase: the title then quotes the first phase's formula.
    std::string formula(trim(Cur_Phase.Chem_Formula));
    // The check for an empty vector must come before Phases[0] is used; with no phase at all the
    // title ends in empty quotes.
    if (formula.empty() && !Phases.empty())
        formula = std::string(trim(Phases[0].Chem_Formula));
    const int n = std::max(P.npts, 0);
    rt::write_record(u, "XYDATA");
    rt::write_record(u, "TITLE Calculated PDF(r) for '" + formula + "'");
    rt::write_record(u, "# R           Gcalc(R)");
    rt::write_unit(u, "(a,i6)", {"NPOINTS: ", n});
    rt::write_record(u, "Legend_X    Distance");
    rt::write_record(u, "Legend_Y      G(R)");
    // An empty pattern still gets the full header with a count of 0, and one blank record in place
    // of the points.
    if (n == 0)
        rt::write_record(u, "");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        rt::write_unit(u, "(t3,f12.5,t13,f13.7)", {at(P.R, i), at(P.Gcalc, i)});
    close(u, name);
}

void Write_PDF_Prf(const PDF_Pattern &P, std::string_view name) {
    std::string file(trim(name));
    // The ending is added only when it is not found: 'fit1' becomes 'fit1.prf', and 'fit1.prf'
    // stays as it is.
    if (rt::find_in_own_name(file, ".prf") == std::string::npos)
        file += ".prf";
    const int u = create(file);
    if (u < 0)
        return;
    const int n = std::max(P.npts, 0);
    rt::write_record(u, "Title: Observed-Calculated PDF(r) for " + std::string(trim(P.Filename)));
    rt::write_record(u, "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)");
    // N_Phases is a count of its own, so the size of the vector is checked too and the index
    // cannot run past it.
    for (int j = 0; j < N_Phases && j < static_cast<int>(Phases.size()); ++j) {
        const PDF_Phase &F = Phases[static_cast<std::size_t>(j)];
        rt::write_record(u, "Pairs file for phase '" + std::string(trim(F.Title)) +
                                "' : " + std::string(trim(F.Pairs_File)));
    }
    rt::write_unit(u, "(a,i6)", {"NPOINTS: ", n});
    rt::write_record(u, "Legend_X    Distance(Angstroms)");
    rt::write_record(u, "Legend_Y      G(R)");
    if (n == 0)
        rt::write_record(u, "");
    // A point without an observed value is still written, as the values go through at; the rows
    // therefore match the count in the header.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        rt::write_unit(u, "(t3,f10.5,t12,3f12.6)",
                       {at(P.R, i), at(P.Gobs, i), at(P.Sigma, i), at(P.Gcalc, i)});
    close(u, file);
}

} // namespace lkrn_pdf
