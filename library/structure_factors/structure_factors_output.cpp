#include "library/structure_factors/structure_factors.h"

#include <algorithm>
#include <cstddef>

#include "library/refcodes/refcodes.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors_detail.h"

namespace lkrn_structure_factors {

using lkrn_runtime::write_fmt;
using lkrn_runtime::write_record;
using lkrn_runtime::write_unit;
using lkrn_text::fit;
using std::size_t;

namespace {

// A real in its 14 columns with a blank before it: a supercell's F^2 fills F14.3 from 10^9 and
// overflows it from 10^10, which ran it into the column before or lost it to asterisks. The
// decimals give way to the digits, and past one decimal an exponent takes over.
void append_real(std::string &line, float v, int decimals) {
    static constexpr const char *fixed[] = {"(f14.1)", "(f14.2)", "(f14.3)", "(f14.4)", "(f14.5)"};
    for (int d = decimals; d >= 1; --d) {
        const std::string s = write_fmt(fixed[d - 1], {v});
        if (s[0] == ' ') {
            line += s;
            return;
        }
    }
    line += write_fmt("(es14.6)", {v});
}

} // namespace

void Write_Structure_Factors(int Lun, const Reflection_List_Type &Reflex,
                             std::optional<std::string_view> Mode) {
    std::string title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
    int rule = 49;
    if (Mode) {
        const std::string m = fit(*Mode, 3);
        if (m == "NUC" || m == "nuc" || m == "NEU" || m == "neu") {
            title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)";
            rule = 51;
        } else if (m == "ELE" || m == "ele") {
            title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)";
            rule = 52;
        }
        write_record(Lun, "");
        write_record(Lun, "");
    }
    write_record(Lun, title);
    write_record(Lun, "    " + std::string(static_cast<size_t>(rule), '='));
    write_record(Lun, "");
    write_record(Lun, "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase   "
                      "       F-Real        F-Imag       |Fc|^2      Num");
    write_record(Lun, "");
    std::string line;
    const int n = detail::nrefs(Reflex);
    for (int i = 0; i < n; ++i) {
        const auto &r = Reflex.Ref[static_cast<size_t>(i)];
        line.clear();
        lkrn_runtime::write_fmt_append(line, "(3i4,i5,f14.5)",
                                       {r.H[0], r.H[1], r.H[2], r.Mult, r.S});
        // No finite d-spacing at S = 0: the field shows asterisks.
        if (r.S == 0.0f)
            line.append(14, '*');
        else
            lkrn_runtime::write_fmt_append(line, "(f14.5)", {0.5f / r.S});
        for (const float v : {r.Fc, r.Phase, r.F_Real, r.F_Imag})
            append_real(line, v, 5);
        append_real(line, r.Fc * r.Fc, 3);
        lkrn_runtime::write_fmt_append(line, "(i8)", {i + 1});
        write_record(Lun, line);
    }
}

namespace {

// The file name, the text after ".kst" and the command lines of the last call.
struct KST_Buffers {
    std::string file;
    std::string rest;
    std::vector<std::string> commands;
};
KST_Buffers Kst;

inline constexpr std::size_t Kst_Name_Length = 132;
inline constexpr std::size_t Kst_Command_Length = 30;
inline constexpr std::size_t Kst_Max_Commands = 10;

} // namespace

void Write_KST(std::string_view Name, std::span<const float>, float) {
    const std::size_t p = Name.find(".kst");
    const std::string_view file = p == std::string_view::npos ? Name : Name.substr(0, p + 4);
    const std::string_view rest =
        p == std::string_view::npos ? std::string_view() : Name.substr(p + 4);
    // The name is kept whole: a cut one is another file, which nothing reads.
    Kst.file = std::string(file);
    Kst.rest = std::string(rest.substr(0, Kst_Name_Length));
    Kst.commands.clear();
    std::string_view r = Kst.rest;
    // Ten command lines at most: later pieces are dropped.
    while (Kst.commands.size() < Kst_Max_Commands) {
        const std::size_t s = r.find(';');
        Kst.commands.emplace_back(r.substr(0, std::min(s, Kst_Command_Length)));
        if (s == std::string_view::npos)
            break;
        r = r.substr(s + 1);
    }
    KST_Structure_Type &K = KST_Structure;
    lkrn_refcodes::Atoms_Params_From_Vector(K.Atoms, "V");
    const int lun = lkrn_runtime::free_unit();
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Replace;
    opt.action = lkrn_runtime::Action::Write;
    opt.position = lkrn_runtime::Position::Rewind;
    const int st = lun < 0 ? lkrn_runtime::IOSTAT_OPEN
                           : lkrn_runtime::open_unit(lun, lkrn_text::trim_right(Kst.file), opt);
    if (st != 0) {
        // The annealing goes on; the program's end names the file and fails.
        lkrn_runtime::note_write_failure(Kst.file, st);
        return;
    }
    write_record(lun, "TITLE  KST-file generated with Write_KST");
    // A group given by its operators has no symbol ("unknown"): the viewer would read that
    // line as P 1, so the operators stand as its generator lines instead.
    const std::string symbol(lkrn_text::trim(K.SpG.HM_Symbol));
    const int nops = std::min(K.SpG.Multiplicity, static_cast<int>(K.SpG.SymopSymb.size()));
    if ((symbol.empty() || lkrn_text::lower(symbol) == "unknown") && nops > 0) {
        for (int k = 0; k < nops; ++k)
            write_record(lun, "GENR " + std::string(lkrn_text::trim(
                                            K.SpG.SymopSymb[static_cast<std::size_t>(k)])));
    } else {
        write_record(lun, "SPACEG " + std::string(lkrn_text::trim_right(K.SpG.HM_Symbol)));
    }
    write_unit(lun, "(a,3f12.5,3f8.3)",
               {"CELL ", K.Cell.cell[0], K.Cell.cell[1], K.Cell.cell[2], K.Cell.ang[0],
                K.Cell.ang[1], K.Cell.ang[2]});
    write_record(lun, "BOX   -0.20  1.20   -0.20  1.20    -0.20  1.20 ");
    const int na = detail::natoms(K.Atoms);
    for (int j = 0; j < na; ++j) {
        const Atom_Type &a = K.Atoms.Atom[static_cast<size_t>(j)];
        write_unit(lun, "(a,a,a,3f12.5,4x,a)",
                   {"Atom ", fit(a.Label, 20), fit(a.Scatt_Symbol, 4), a.X[0], a.X[1], a.X[2],
                    fit(a.Info, 40)});
    }
    for (const std::string &c : Kst.commands)
        write_record(lun, lkrn_text::trim_right(c));
    write_record(lun, "!");
    lkrn_runtime::flush_unit(lun);
    lkrn_runtime::close_unit(lun);
}

} // namespace lkrn_structure_factors
