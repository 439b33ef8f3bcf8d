/*
 * Maps file extensions and instrument codes onto one numbering of data formats, by plain lookup.
 * get_numero_format also sets kind flags in curvista_params, since several extensions share a
 * number, while instrument_format touches no shared state. Their failure values, 999 and -999,
 * both lie outside the set that test_format accepts, so a result of either can be passed to it for
 * checking.
 */
#include "plotter-older/core/formats.h"

#include <string>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"

namespace curvista_formats {

namespace cp = curvista_params;

namespace {

// Exactly one of the four PANalytical kinds on.
void panalytical(bool &kind) {
    // kind refers to one of these four flags, so the clearing has to come before the setting.
    cp::udf_file = cp::jcp_file = cp::csv_file = cp::xrdml_file = false;
    kind = true;
}

} // namespace

void get_numero_format(std::string_view name, int &format_number) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return;
    // Only the text after the last dot counts, in any letter case: "run.2.XRDML" gives "xrdml".
    const std::string ext = macros::l_case(lkrn_text::trim(name.substr(dot + 1)));
    auto is = [&ext](std::initializer_list<std::string_view> keys) {
        for (std::string_view k : keys)
            if (ext == k)
                return true;
        return false;
    };
    if (is({"xy", "int"})) {
        format_number = 1;
    } else if (is({"sub", "sim"})) {
        format_number = 2;
    } else if (is({"dat"})) {
        // The number for "dat", like those for "uxd" and "prf", comes from curvista_params, so
        // these fields must hold their values before the call.
        format_number = cp::cmdline_format_dat;
    } else if (is({"uxd"})) {
        format_number = cp::cmdline_format_uxd;
        cp::uxd_file = true;
        cp::dql_file = false;
    } else if (is({"dql"})) {
        format_number = 9;
        cp::uxd_file = false;
        cp::dql_file = true;
    } else if (is({"cpi"})) {
        format_number = 12;
    } else if (is({"udf"})) {
        format_number = 13;
        // udf, jcp, csv and xrdml share number 13, so the flag is what tells them apart
        // afterwards.
        panalytical(cp::udf_file);
    } else if (is({"jcp"})) {
        format_number = 13;
        panalytical(cp::jcp_file);
    } else if (is({"csv"})) {
        format_number = 13;
        panalytical(cp::csv_file);
    } else if (is({"xrdml"})) {
        format_number = 13;
        panalytical(cp::xrdml_file);
    } else if (is({"txt"})) {
        format_number = 15;
        cp::txt_file = true;
        cp::asc_file = false;
    } else if (is({"asc"})) {
        format_number = 15;
        cp::txt_file = false;
        cp::asc_file = true;
    } else if (is({"spc"})) {
        format_number = 16;
    } else if (is({"3t2"})) {
        format_number = 52;
    } else if (is({"mpd"})) {
        format_number = 53;
    } else if (is({"00"})) {
        format_number = 54;
    } else if (is({"zlt"})) {
        format_number = 100;
        cp::zlt_file = true;
    } else if (is({"prf"})) {
        format_number = cp::cmdline_format_prf;
    } else if (is({"pat"})) {
        format_number = 103;
    } else if (is({"gra"})) {
        format_number = 104;
    } else if (is({"cif"})) {
        format_number = 105;
    } else if (is({"plg"})) {
        format_number = 106;
    } else if (is({"mic"})) {
        format_number = 201;
    } else if (is({"whp"})) {
        format_number = 202;
    } else if (is({"ass"})) {
        format_number = 203;
    } else if (is({"cgf"})) {
        format_number = -1;
    } else if (is({"xyy"})) {
        format_number = -2;
    } else if (is({"seq"})) {
        format_number = -10;
    } else {
        format_number = Unknown_Extension;
    }
}

// Format 0, the gaps 17-50 and 59-99, and the -10 given for "seq" all yield 0.
void test_format(int f, int &valid) {
    valid = f == -2 || f == -1 || (f >= 1 && f <= 16) || (f >= 51 && f <= 58) ||
                    (f >= 100 && f <= 106) || (f >= 201 && f <= 204)
                ? 1
                : 0;
}

// The two numberings do not run in step, so no simple offset can replace the table: code 8 stays
// 8, while 10 gives 1 and 11 gives 10. Codes 2 and 7 have no entry and fall to the default.
int instrument_format(int code) {
    switch (code) {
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
    case 12:
        return 11;
    case 13:
        return 13;
    case 14:
        return 14;
    default:
        return Unknown_Instrument;
    }
}

void permut_real(float &a, float &b) {
    if (a > b)
        std::swap(a, b);
}

} // namespace curvista_formats
