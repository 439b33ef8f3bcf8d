// Names, channels, open modes and fallbacks of the run files.
//
//  nopf unit  name, then fallbacks                       status / action
//   -12  12   C+S.bac, D.bac                              unknown, write
//    -1   1   C.new                                       old, read
//     1   1   C.pcr                                       old, read
//                 (replace for a code "starting..." in the window program)
//     2  7/8  C.out, then C.sum                           replace, write
//     3   3   C.sym                                       replace, write
//     4   2   C.rpa                                       old+append if present, else replace
//     5   4   D+E (or D.dat), .uxd .acq .csv .udf .jcp .xrdml  old, read
//     6  15   D+E (integrated) or C+F+S.hkl; D+S.int; hkl+F+S.hkl; C+F+S.int  old, readwrite
//     7   9   C+S.fou                                     replace, readwrite
//     8  10   C+S.hkl                                     replace, write
//     9  11   C.sav                                       as 4
//    10  16   hkl_out+F+S.hkl after a fallback, else C+F+S.hkl  replace, write
//    11  17   C+S+F(-q).prf for q <= -2, else C+S.prf     replace, write
//    12  12   C+S.bac if present, else D.bac if present   old, read
//    13  13   resolution file of the pattern              old, read
//    14  14   C.sim (C+S.sim for pattern 2 on)  15 18 C+F.sch  16 19 C.new  replace, write
//    17  21   C.ins (pattern 0), C+S.inp                  replace, write
//    18  22   C+F.atm        19 23 C+F+S.sub              replace, write
//    20  24   C.shp, global.shp                           old, read
//    21  25   C+S.cor, cor+S.cor                          old, read
//    22  26   C+F_cltr.int (pattern <= 1), C+F+S_cltr.int replace, write
//    24  29   C+F+S.mic      25 31 C.spf     26 32 edma.input     replace, write
//  1000   -   switches the pattern suffix on
#include "engine/driver/run_files.h"

#include <initializer_list>

#include "engine/control_file/pcr_openings.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_run_files {

namespace {

namespace g = lkrn_run_globals;
using lkrn_runtime::Action;
using lkrn_runtime::Open_Options;
using lkrn_runtime::Position;
using lkrn_runtime::Status;

const Open_Options Old_Read{Status::Old, Action::Read, Position::Rewind};
const Open_Options Old_ReadWrite{Status::Old, Action::ReadWrite, Position::Rewind};
const Open_Options Replace_Write{Status::Replace, Action::Write, Position::Rewind};
const Open_Options Replace_ReadWrite{Status::Replace, Action::ReadWrite, Position::Rewind};
// Only written: as a file rewritten from its first record, it replaces the old one whole when
// it closes (written in place, a run killed on its way left new counts over old ones).
const Open_Options Unknown_Write{Status::Unknown, Action::Write, Position::Rewind};

void set_open_error(std::string_view text) {
    lkrn_pcr_openings::Set_Open_Error(text);
}

std::string unit_text(int unit) {
    return lkrn_runtime::write_fmt("(i2)", {unit});
}

std::string suffix_for(int p) {
    if (!Pattern_Suffix_Mode)
        return "";
    if (p <= 0)
        return "_";
    return lkrn_runtime::write_fmt("(a,i0)", {"_", p});
}

std::string phase_text(int q) {
    return q >= 1 && q <= 16 ? std::string(Phase_Number_Text[static_cast<std::size_t>(q - 1)])
                             : std::string();
}

// The status of the last open tried, for the system's reason in a failure.
int last_open_status = 0;

// A fallback list of one run names the reflection file of that run only: a run that reads
// no list writes its own name.
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset([] { Hkl_Fallback_Used = 0; });

bool try_open(int unit, const std::string &name, const Open_Options &opt) {
    Current_File_Name = name;
    Current_File_Unit = unit;
    last_open_status = lkrn_runtime::open_unit(unit, name, opt);
    return last_open_status == 0;
}

// " (name: reason)" for a file that is there but cannot be opened (a folder, a file
// without read access), else nothing.
std::string open_reason(const std::string &name) {
    if (!lkrn_runtime::file_exists(name))
        return {};
    // The run-time's own open failure names the file already.
    const std::string why = lkrn_runtime::iostat_message(last_open_status);
    return last_open_status == lkrn_runtime::IOSTAT_OPEN ? " (" + why + ")"
                                                         : " (" + name + ": " + why + ")";
}

// The names in order; the general failure text after the last.
void open_first(int unit, std::initializer_list<std::string> names, const Open_Options &opt) {
    for (const std::string &n : names)
        if (try_open(unit, n, opt))
            return;
    Error_Opening_File(unit);
}

// An existing file is extended, a missing one created. The run's records join the old
// ones only when the run closes the file: a run killed on its way leaves it as it was.
void open_extended(int unit, const std::string &name) {
    Current_File_Name = name;
    Current_File_Unit = unit;
    const int st = lkrn_runtime::file_exists(name)
                       ? lkrn_runtime::open_unit_extending(unit, name)
                       : lkrn_runtime::open_unit(unit, name, Replace_Write);
    if (st != 0)
        Error_Opening_File(unit);
}

std::string pattern_text(const std::array<std::string, g::Max_Patterns> &t, int p) {
    return p >= 1 && p <= g::Max_Patterns ? t[static_cast<std::size_t>(p - 1)] : std::string();
}

// Option 5: the data file of pattern p. An extension given in the control file
// is the only one tried; without one the seven known extensions are tried in
// order, and the one found stays as the pattern's extension.
void open_data_file(int p, const std::string &D) {
    const int unit = 4;
    std::string *ext = p >= 1 && p <= g::Max_Patterns ? &g::Data_File_Extension(p) : nullptr;
    const std::string given = ext ? std::string(lkrn_text::trim(*ext)) : std::string();
    auto fail = [&](const std::string &reason) {
        set_open_error(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with "
                       "CODEFIL=" +
                       D + " Unit:" + unit_text(unit) + reason);
    };
    if (!given.empty()) {
        if (!try_open(unit, D + given, Old_Read))
            fail(open_reason(D + given));
        return;
    }
    std::string reason;
    for (const char *e : {".dat", ".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
        if (ext)
            *ext = e;
        if (try_open(unit, D + e, Old_Read))
            return;
        if (reason.empty())
            reason = open_reason(D + e);
    }
    fail(reason);
}

// Option 6: a reflection list or integrated intensities to read.
void open_reflection_list(int p, const std::string &C, const std::string &D, const std::string &S,
                          const std::string &F) {
    const int unit = 15;
    Hkl_Fallback_Used = 0;
    const bool integrated = p >= 1 && p <= g::Max_Patterns && g::Integrated_Intensity_Pattern(p);
    const std::string first =
        integrated ? D + std::string(lkrn_text::trim(pattern_text(g::Data_File_Extension, p)))
                   : C + F + S + ".hkl";
    if (try_open(unit, first, Old_ReadWrite))
        return;
    for (const std::string &n : {D + S + ".int", "hkl" + F + S + ".hkl", C + F + S + ".int"}) {
        Hkl_Fallback_Used = 1;
        if (try_open(unit, n, Old_ReadWrite))
            return;
    }
    set_open_error(" => Error opening a (hkl)-file: " + C + F + ".hkl" + "," + "hkl" + F + ".hkl" +
                   "," + D + S + ".int" + " Unit:" + unit_text(unit));
}

// Option 12: background points read from file.
void open_background(const std::string &C, const std::string &D, const std::string &S) {
    const int unit = 12;
    const std::string first = C + S + ".bac";
    const std::string second = D + ".bac";
    Current_File_Unit = unit;
    Current_File_Name = first;
    std::string name;
    if (lkrn_runtime::file_exists(first)) {
        name = first;
    } else {
        Current_File_Name = second;
        if (lkrn_runtime::file_exists(second))
            name = second;
    }
    if (name.empty() || lkrn_runtime::open_unit(unit, name, Old_Read) != 0)
        set_open_error(" => Error opening a BAC-file: " + first + "   - or - " + second);
}

} // namespace

void Error_Opening_File(int unit) {
    set_open_error(" => Error opening file: " + std::string(lkrn_text::trim(Current_File_Name)) +
                   " Unit:" + unit_text(unit));
}

void Open_Run_Files(int nopf, int p, int q) {
    if (nopf == 1000) {
        Pattern_Suffix_Mode = true;
        return;
    }
    Pattern_Suffix = suffix_for(p);
    const std::string C(lkrn_text::trim(g::Run_File_Names[0]));
    const std::string D(lkrn_text::trim(
        p >= 0 && p <= g::Max_Patterns ? g::Run_File_Names[static_cast<std::size_t>(p)] : ""));
    const std::string &S = Pattern_Suffix;
    const std::string F = phase_text(q);

    switch (nopf) {
    case -12:
        // Named from the data file, it is not among the files beside the code that the run
        // cleared at its start.
        lkrn_runtime::remove_stale_replacements(D + ".bac");
        if (!try_open(12, C + S + ".bac", Unknown_Write) &&
            !try_open(12, D + ".bac", Unknown_Write))
            set_open_error(" => Error opening a BAC-file: " + D + ".bac");
        return;
    // Read only: the write-back replaces the file through a unit of its own;
    // a fresh "starting" code is created here.
    case -1:
    case 1: {
        const bool fresh = Starting_Code_Created && C.compare(0, 8, "starting") == 0;
        Current_File_Name = C + (nopf == 1 ? ".pcr" : ".new");
        Current_File_Unit = 1;
        lkrn_pcr_openings::Open_Control_File(Current_File_Name, fresh);
        return;
    }
    case 2:
        if (!try_open(7, C + ".out", Replace_Write))
            return Error_Opening_File(7);
        return open_first(8, {C + ".sum"}, Replace_Write);
    case 3:
        return open_first(3, {C + ".sym"}, Replace_Write);
    case 4:
        return open_extended(2, C + ".rpa");
    case 5:
        return open_data_file(p, D);
    case 6:
        return open_reflection_list(p, C, D, S, F);
    case 7:
        return open_first(9, {C + S + ".fou"}, Replace_ReadWrite);
    case 8:
        return open_first(10, {C + S + ".hkl"}, Replace_Write);
    case 9:
        return open_extended(11, C + ".sav");
    case 10:
        return open_first(
            16, {Hkl_Fallback_Used != 0 ? "hkl_out" + F + S + ".hkl" : C + F + S + ".hkl"},
            Replace_Write);
    case 11:
        return open_first(17, {q <= -2 ? C + S + phase_text(-q) + ".prf" : C + S + ".prf"},
                          Replace_Write);
    case 12:
        return open_background(C, D, S);
    case 13:
        Current_File_Name = lkrn_text::trim(pattern_text(g::Irf_File_Name, p));
        Current_File_Unit = 13;
        lkrn_pcr_openings::Open_Resolution_File(p);
        return;
    case 14:
        // Each calculated pattern keeps its own simulated counts; the first keeps the plain name.
        return open_first(14, {p <= 1 ? C + ".sim" : C + S + ".sim"}, Replace_Write);
    case 15:
        return open_first(18, {C + F + ".sch"}, Replace_Write);
    case 16:
        return open_first(19, {C + ".new"}, Replace_Write);
    case 17:
        return open_first(21, {p == 0 ? C + ".ins" : C + S + ".inp"}, Replace_Write);
    case 18:
        return open_first(22, {C + F + ".atm"}, Replace_Write);
    case 19:
        return open_first(23, {C + F + S + ".sub"}, Replace_Write);
    case 20:
        return open_first(24, {C + ".shp", "global.shp"}, Old_Read);
    case 21:
        return open_first(25, {C + S + ".cor", "cor" + S + ".cor"}, Old_Read);
    case 22:
        return open_first(26, {p <= 1 ? C + F + "_cltr.int" : C + F + S + "_cltr.int"},
                          Replace_Write);
    case 24:
        return open_first(29, {C + F + S + ".mic"}, Replace_Write);
    case 25:
        return open_first(31, {C + ".spf"}, Replace_Write);
    case 26:
        return open_first(32, {"edma.input"}, Replace_Write);
    default:
        set_open_error(lkrn_runtime::write_fmt("(a,i0)", {" => Illegal option nopf:", nopf}));
        return;
    }
}

} // namespace lkrn_run_files
