// Irreps given in the input: a LITTLE_GROUP block typed by the user, or a FULL_GROUP_IR
// block copied by the irreps front end.
#include <cmath>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/orbisect/orbisect.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;

namespace {

// Columns count from 1. Column 14 follows "LITTLE_GROUP " and is the blank after FULL_GROUP_IR, so
// one number serves both keywords.
std::string tail(const std::string &line, std::size_t from) {
    return line.size() < from ? std::string() : line.substr(from - 1);
}

std::string trimmed(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

[[noreturn]] void bad_line(const std::string &line) {
    stop_run(" => Error reading " + trimmed(line));
}

// Moves at and input_line together, so that an error names the line being read and not the
// keyword. If the input ends inside a block, the last line is reported.
const std::string &next_line(const std::vector<std::string> &lines, std::size_t &at) {
    ++at;
    if (at >= lines.size())
        bad_line(lines.back());
    input_line = static_cast<int>(at) + 1;
    return lines[at];
}

bool all_finite(const std::vector<float> &v) {
    for (float x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

} // namespace

std::size_t Read_Irreps_Block(const std::vector<std::string> &lines, std::size_t at,
                              bool full_group) {
    // Expects, for each operator, one line with its text and then, for each irrep, a line of
    // moduli and perhaps one of phases. The return value is the index of the last line used.
    irreps_from_file = true;
    if (full_group)
        full_group_irreps = true;
    const std::string &key_line = lines[at];
    int nops = 0, nirr = 0;
    const std::string counts = tail(key_line, 14);
    // Only the two counts are read at first, because the number of dimensions that follow depends
    // on the second. Both are checked before they size or index anything.
    if (rt::read_list(counts, {nops, nirr}) != 0 || nops < 1 || nops > Max_Ops || nirr < 1 ||
        nirr > Max_Irreps)
        bad_line(key_line);
    // Reads the same text again with the counts in front, then drops them. "LITTLE_GROUP 2 3 1 1
    // -2" means two operators and three irreps with the dimensions 1, 1 and -2.
    std::vector<int> dims(static_cast<std::size_t>(2 + nirr));
    if (rt::read_list(counts, {rt::In(dims)}) != 0)
        bad_line(key_line);
    dims.erase(dims.begin(), dims.begin() + 2);
    // A negative dimension is valid: its sign says that a line of phases follows each line of
    // moduli.
    for (int d : dims)
        if (d == 0 || std::abs(d) > Max_Dim)
            bad_line(key_line);
    // Elements of an earlier block, perhaps with larger matrices, must not remain among the new
    // ones.
    irrep_modulus.clear();
    irrep_phase.clear();
    num_gk_ops = nops;
    num_irreps = nirr;
    for (int i = 1; i <= nops; ++i) {
        const auto ii = static_cast<std::size_t>(i - 1);
        gk_op_names[ii] = Op_Name(i);
        // The whole operator text: those of hexagonal axes pass 20 characters.
        const std::string op = trimmed(tail(next_line(lines, at), 10));
        cs::Rot3 rot{};
        Vec3f tr{};
        cs::read_xsym(op, 1, rot, &tr);
        if (!within_cells({tr[0], tr[1], tr[2]}))
            bad_line(lines[at]);
        gk_rotations[ii] = rot;
        gk_translations[ii] = tr;
        for (int v = 1; v <= nirr; ++v) {
            const int d = std::abs(dims[static_cast<std::size_t>(v - 1)]);
            std::vector<float> val(static_cast<std::size_t>(d * d));
            const std::string &ml = next_line(lines, at);
            if (rt::read_list_all(tail(ml, 10), {rt::In(val)}) != 0 || !all_finite(val))
                bad_line(ml);
            // Without a phase line all phases are zero and the matrix is real, any minus sign
            // being carried by the modulus.
            std::vector<float> ph(val.size(), 0.0f);
            if (dims[static_cast<std::size_t>(v - 1)] < 0) {
                const std::string &pl = next_line(lines, at);
                if (rt::read_list_all(tail(pl, 10), {rt::In(ph)}) != 0 || !all_finite(ph))
                    bad_line(pl);
            }
            for (int r = 1; r <= d; ++r)
                for (int c = 1; c <= d; ++c) {
                    // Values are given row by row: for d = 2, row 2 and column 1 is entry 2.
                    const auto e = static_cast<std::size_t>((r - 1) * d + (c - 1));
                    irrep_modulus(r, c, v, i) = val[e];
                    irrep_phase(r, c, v, i) = ph[e];
                }
        }
    }
    // Only the size is kept from here on; the sign has done its work.
    for (int v = 1; v <= nirr; ++v)
        irrep_dims[static_cast<std::size_t>(v - 1)] =
            std::abs(dims[static_cast<std::size_t>(v - 1)]);
    return at;
}

void List_Read_Irreps(int unit, const Vec3f &k, std::string_view label, std::string_view symbol,
                      const std::vector<std::string> &lines) {
    // A comma tells a list of generators from a space group symbol.
    Space_Group_Cosets(unit, symbol, symbol.find(',') != std::string_view::npos, nullptr);
    rt::write_record(unit, "");
    rt::write_record(unit, "  --------------------------------------------------");
    rt::write_record(unit, full_group_irreps
                               ? "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"
                               : "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
    rt::write_record(unit, "  --------------------------------------------------");
    rt::write_record(unit, "");
    rt::write_unit(unit, "(a,3f9.5,2a)",
                   {" => The conventional k-vector is: (", k[0], k[1], k[2],
                    " )  with label: ", trimmed(label)});
    rt::write_record(unit, "");
    std::size_t at = 0;
    // Searching from position 0 only tests how a line begins, so this stops at the first line that
    // starts with either keyword.
    while (at < lines.size() && lines[at].rfind("LITTLE_GROUP", 0) != 0 &&
           lines[at].rfind("FULL_GROUP_IR", 0) != 0)
        ++at;
    if (at == lines.size())
        return;
    rt::write_record(unit, lines[at]);
    // The dimensions are read again from the line because irrep_dims has lost the signs, which
    // tell how many lines each irrep takes up.
    std::vector<int> dims(static_cast<std::size_t>(2 + num_irreps));
    rt::read_list(tail(lines[at], 14), {rt::In(dims)});
    for (int i = 1; i <= num_gk_ops && at + 1 < lines.size(); ++i) {
        rt::write_record(unit, lines[++at]);
        for (int v = 1; v <= num_irreps; ++v) {
            // Index v + 1 skips the two counts: the first irrep is at position 2.
            const int lines_of_irrep = dims[static_cast<std::size_t>(v + 1)] < 0 ? 2 : 1;
            for (int q = 0; q < lines_of_irrep && at + 1 < lines.size(); ++q)
                rt::write_record(unit, lines[++at]);
        }
    }
}

} // namespace lkrn_orbisect
