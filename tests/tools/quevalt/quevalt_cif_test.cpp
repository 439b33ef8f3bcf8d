// quevalt on a CIF whose operator loop is in another origin than its symbol's default (the
// AMCSD quartz file with its charged types): the sums follow the operators' group, against
// numpy over cctbx's cell content (scripts/fixtures/make_cif_operator_fixtures.py). CIFs
// laid out with tabs, as other programs write them: the distances against cctbx's
// (scripts/fixtures/cif_distances_cctbx.py, run here).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/structure_files/structure_files.h"
#include "tests/functional/process.h"
#include "tests/support/cif_layouts.h"
#include "tests/support/text_table.h"
#include "tests/tools/quevalt/quevalt_test_util.h"

namespace {

using namespace quevalt_test;

const std::string Python = "/usr/bin/python3";

TEST(QuevaltCif, QuartzSumsFollowTheOperatorLoop) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file(
        "quartz.cif", lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                           "/structure_files/cif_operators/quartz_charged.cif"));
    // The CIF gives the library's structure file with its operators; the user adds the
    // instructions to it.
    Outcome r = run({"quartz"});
    ASSERT_FALSE(r.stopped) << r.console;
    ASSERT_TRUE(has(r.console, " => A LKF-file has been generated from CIF -> LKF_file.lkf"));
    lkrn_test::write_file("q.lkf", lkrn_test::read_file("LKF_file.lkf") + "  distance\n");
    r = run({"q"});
    ASSERT_FALSE(r.stopped) << r.console;
    // Label, coordination and sum of each summary row.
    std::map<std::string, std::pair<int, double>> rows;
    for (std::string l : lkrn_test::lines_of(lkrn_test::read_file("q_sum.bvs"))) {
        if (l.size() < 9 || l.rfind("    ", 0) != 0 || l[4] == ' ')
            continue;
        for (char &c : l)
            if (c == '(' || c == ')')
                c = ' ';
        std::istringstream in(l);
        std::string label;
        in >> label;
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (v.size() >= 7)
            rows[label] = {static_cast<int>(v[0]), v[v.size() - 2]};
    }
    const auto ref =
        test_support::read_text_table("structure_files/cif_operators/quartz_bvs.txt", '|');
    ASSERT_EQ(rows.size(), ref.size()) << lkrn_test::read_file("q_sum.bvs");
    for (const auto &row : ref) {
        SCOPED_TRACE(row[0]);
        ASSERT_TRUE(rows.count(row[0]));
        EXPECT_NEAR(rows.at(row[0]).second, std::stod(row[1]), 1e-3);
        EXPECT_EQ(rows.at(row[0]).first, std::stoi(row[2]));
    }
}

#ifdef QUEVALT_PATH
// The distances of a quevalt listing, by the label of the atom they start from; each with the
// half unit of its last decimal, which its standard deviation may shorten, and, for a
// structure of rounded coordinates, that deviation too.
std::map<std::string, std::vector<std::pair<double, double>>>
listed_distances(const std::string &listing, bool rounded) {
    std::map<std::string, std::vector<std::pair<double, double>>> out;
    std::string atom;
    for (const std::string &l : lkrn_test::lines_of(listing)) {
        if (const std::size_t at = l.find("to atom:"); at != std::string::npos) {
            std::istringstream in(l.substr(at + 8));
            in >> atom;
            continue;
        }
        // A row from this atom: its label is the first of the pair.
        const std::size_t open = l.find('('), colon = l.find("): ");
        if (atom.empty() || colon == std::string::npos || open > colon)
            continue;
        std::string first;
        std::istringstream(l.substr(open + 1, l.find(')', open) - open - 1)) >> first;
        if (first != atom)
            continue;
        std::string word;
        std::istringstream(l.substr(colon + 3)) >> word;
        const std::string number = word.substr(0, word.find('('));
        const std::size_t dot = number.find('.');
        const int decimals = dot == std::string::npos ? 0 : int(number.size() - dot - 1);
        const double unit = std::pow(10.0, -decimals);
        // The file written from a CIF rounds each coordinate to its standard deviation.
        const double su = rounded && word.find('(') != std::string::npos
                              ? std::stod(word.substr(word.find('(') + 1)) * unit
                              : 0.0;
        out[atom].push_back({std::stod(number), 0.5 * unit + su + 1e-5});
    }
    for (auto &[label, d] : out)
        std::sort(d.begin(), d.end());
    return out;
}

void expect_cctbx_distances(const std::string &listing, const std::string &reference,
                            bool rounded = false) {
    const auto got = listed_distances(listing, rounded);
    std::vector<std::vector<std::string>> ref;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(reference)))
        if (const std::size_t bar = l.find('|'); bar != std::string::npos)
            ref.push_back({l.substr(0, bar), l.substr(bar + 1)});
    ASSERT_EQ(got.size(), ref.size()) << listing;
    for (const auto &row : ref) {
        SCOPED_TRACE(row[0]);
        ASSERT_TRUE(got.count(row[0]));
        std::istringstream in(row[1]);
        std::vector<double> want;
        for (double d; in >> d;)
            want.push_back(d);
        const auto &have = got.at(row[0]);
        ASSERT_EQ(have.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(have[i].first, want[i], have[i].second) << i;
    }
}

// The script that writes cctbx's distances of a CIF, or "" where /usr/bin/python3 lacks the
// modules it needs (the test then skips).
std::string distance_script(const char *modules = "cctbx") {
    namespace fs = std::filesystem;
    if (!fs::exists(Python) ||
        lkrn_test::run_process(Python, {"-c", std::string("import ") + modules}, fs::current_path())
                .status != 0)
        return {};
    return (fs::path(LATKERN_TEST_DATA).parent_path().parent_path() /
            "scripts/fixtures/cif_distances_cctbx.py")
        .string();
}

// cctbx's distances in `cif` (a file of dir) to dir/ref.txt.
bool write_cctbx_distances(const std::string &script, const std::string &cif,
                           const std::filesystem::path &dir) {
    return lkrn_test::run_process(Python, {script, cif, "3.2", "ref.txt"}, dir).status == 0;
}

// quevalt on the CIF t.cif of dir, against cctbx's distances in `reference` (t.cif itself, or the
// file it was made from); quevalt's console text to *out where asked.
void expect_quevalt_as_cctbx(const std::string &script, const std::filesystem::path &dir,
                             const std::string &reference = "t.cif", std::string *out = nullptr) {
    ASSERT_TRUE(write_cctbx_distances(script, reference, dir));
    const auto p = lkrn_test::run_process(QUEVALT_PATH, {"t"}, dir);
    ASSERT_EQ(p.status, 0) << p.out;
    if (out)
        *out = p.out;
    expect_cctbx_distances(lkrn_test::read_file("t.bvs"), (dir / "ref.txt").string());
}

// CIFs laid out as other programs write them, read as their blank layouts are: a tab
// separates a data name from its value and the values of a loop's row as blanks do (a tab
// after _cell_length_a read as no cell, tabs in an atom row as a file cut short), and a row
// past 132 characters is read whole (cut there, it took the next row's words for its last
// values and lost every other atom of NAC, exit 0). Every structure of the family, whatever
// its group, setting or origin, has the distances cctbx finds in the same file, and the
// structure file written from it reads back.
TEST(QuevaltCif, CifLayoutsOfOtherProgramsGiveCctbxDistances) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    // Symbol and loop (P n m a), operators in a shifted origin (quartz), a repeated item and
    // hexagonal axes (corundum), a cubic acentric group with standard uncertainties (NAC),
    // face centring (CaF2), an anisotropic tetragonal structure (rutile).
    for (const char *name : {"PbSO4-Wyckoff", "quartz_AMCSD_0000789", "corundum_AMCSD_0009325",
                             "NAC", "CaF2", "rutile_AMCSD_0019092", "LaMnO3"})
        for (const bool tabs : {true, false}) {
            SCOPED_TRACE(std::string(name) + (tabs ? ", tabs" : ", wide rows"));
            lkrn_test::Scratch_Dir dir;
            const std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                          "/structure_files/cif/" + name + ".cif");
            const std::string laid = tabs ? test_support::cif_with_tabs(text)
                                          : test_support::cif_with_wide_rows(text, 26);
            std::size_t longest = 0;
            for (const std::string &l : lkrn_test::lines_of(laid))
                longest = std::max(longest, l.size());
            ASSERT_TRUE(tabs ? laid.find("_cell_length_a\t") != std::string::npos : longest > 132);
            lkrn_test::write_file("t.cif", laid);
            ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path()));
            lkrn_test::write_file("back.lkf", lkrn_test::read_file("LKF_file.lkf") + "DISTANCE\n");
            const auto back = lkrn_test::run_process(QUEVALT_PATH, {"back"}, dir.path());
            ASSERT_EQ(back.status, 0) << back.out;
            expect_cctbx_distances(lkrn_test::read_file("back.bvs"),
                                   (dir.path() / "ref.txt").string(), true);
        }
}

// CIFs laid out as the CIF syntax allows and other programs write them: each item's value on
// the line after its name (the cell refused, naming its line), and loop_ sharing a line with
// its names and first row, further rows two a line and the cell on one line (the loop and the
// cell lost, the file refused). Every structure of the family, whatever its group, setting,
// origin or anisotropic loop, has the distances cctbx finds in the same file.
TEST(QuevaltCif, EveryLayoutOfTheCifSyntaxGivesCctbxDistances) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    for (const char *name : {"PbSO4-Wyckoff", "quartz_AMCSD_0000789", "corundum_AMCSD_0009325",
                             "NAC", "CaF2", "rutile_AMCSD_0019092", "LaMnO3"})
        for (const bool below : {true, false}) {
            SCOPED_TRACE(std::string(name) + (below ? ", values below" : ", shared lines"));
            lkrn_test::Scratch_Dir dir;
            const std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                          "/structure_files/cif/" + name + ".cif");
            const std::string laid = below ? test_support::cif_with_values_below(text)
                                           : test_support::cif_with_shared_lines(text);
            ASSERT_NE(laid.find(below ? "_cell_length_a\n" : "loop_ _"), std::string::npos);
            lkrn_test::write_file("t.cif", laid);
            ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path()));
        }
}

// CIFs written elsewhere: the family as cctbx writes it (DDLm names, operators unquoted after
// their ids, a symbol of a shifted origin, a text field inside a loop) and the CIFs of
// cctbx's own tests that Debian ships (a molecular structure of 78 atoms, cu3182sup1, and
// thpp), each against cctbx's distances in the same file.
TEST(QuevaltCif, CifsWrittenElsewhereGiveCctbxDistances) {
    namespace fs = std::filesystem;
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const fs::path writer = fs::path(script).parent_path() / "cif_as_cctbx_writes.py";
    std::vector<fs::path> files;
    for (const char *name : {"PbSO4-Wyckoff", "quartz_AMCSD_0000789", "corundum_AMCSD_0009325",
                             "NAC", "CaF2", "rutile_AMCSD_0019092", "LaMnO3"})
        files.push_back(fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif" /
                        (std::string(name) + ".cif"));
    const auto where = lkrn_test::run_process(
        Python, {"-c", "import iotbx, os; print(os.path.dirname(os.path.dirname(iotbx.__file__)))"},
        fs::current_path());
    const fs::path packages = lkrn_text::trimmed(where.out);
    for (const fs::path &shipped : {packages / "iotbx/regression/data/cu3182sup1.cif",
                                    packages / "smtbx/regression/test_data/thpp.cif"})
        if (fs::exists(shipped))
            files.push_back(shipped);
    for (const fs::path &file : files) {
        const bool ours = file.string().starts_with(LATKERN_TEST_DATA);
        SCOPED_TRACE(file.filename().string() + (ours ? ", as cctbx writes it" : ""));
        lkrn_test::Scratch_Dir dir;
        if (ours)
            ASSERT_EQ(lkrn_test::run_process(Python, {writer.string(), file.string(), "t.cif"},
                                             dir.path())
                          .status,
                      0);
        else
            fs::copy_file(file, dir.path() / "t.cif");
        ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path()));
    }
}

// A CIF whose loops have an empty line after every row, their longer rows cut in two over one,
// reads whole: blank lines separate values as blanks do. The rows after the first blank
// line were lost (PbSO4 kept Pb and S, exit 0) and an operator loop kept its rows before it (a
// group of half the order, with a remark). Every structure of the family against cctbx's
// distances in the same file.
TEST(QuevaltCif, LoopsSpacedByBlankLinesGiveCctbxDistances) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    // Symbol and operator loop with an id column (P n m a), operators in a shifted origin
    // (quartz), hexagonal axes (corundum), charged types and an anisotropic loop (NAC), face
    // centring (CaF2), a tetragonal anisotropic structure (rutile).
    for (const char *name : {"PbSO4-Wyckoff", "quartz_AMCSD_0000789", "corundum_AMCSD_0009325",
                             "NAC", "CaF2", "rutile_AMCSD_0019092", "LaMnO3"}) {
        SCOPED_TRACE(name);
        lkrn_test::Scratch_Dir dir;
        const std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                      "/structure_files/cif/" + name + ".cif");
        const std::string spaced = test_support::cif_with_spaced_rows(text);
        const auto empty_lines = [](const std::string &t) {
            const auto lines = lkrn_test::lines_of(t);
            return std::count(lines.begin(), lines.end(), std::string());
        };
        ASSERT_GT(empty_lines(spaced), empty_lines(text) + 4);
        lkrn_test::write_file("t.cif", spaced);
        std::string out;
        ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path(), "t.cif", &out));
        // Only quartz's operators differ from its symbol's.
        EXPECT_EQ(out.find("are not those of") == std::string::npos,
                  std::string(name) != "quartz_AMCSD_0000789")
            << out;
    }
}

// A loop's quoted values are values without their quotes: labels and types in apostrophes or
// double quotes, and a label with a blank in it. Rows were split at blanks with only double
// quotes grouped: 'Ca1' kept its apostrophes (its type 'Ca2+ no ion) and 'Fe 1' shifted
// every column after it. Each structure of the family, and cctbx's cu3182sup1 (labels such
// as C13'), against cctbx's distances in the same file.
TEST(QuevaltCif, QuotedLoopValuesGiveCctbxDistances) {
    namespace fs = std::filesystem;
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    std::vector<fs::path> files;
    for (const char *name : {"PbSO4-Wyckoff", "quartz_AMCSD_0000789", "corundum_AMCSD_0009325",
                             "NAC", "CaF2", "rutile_AMCSD_0019092", "LaMnO3"})
        files.push_back(fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif" /
                        (std::string(name) + ".cif"));
    const auto where = lkrn_test::run_process(
        Python, {"-c", "import iotbx, os; print(os.path.dirname(os.path.dirname(iotbx.__file__)))"},
        fs::current_path());
    const fs::path shipped =
        fs::path(lkrn_text::trimmed(where.out)) / "iotbx/regression/data/cu3182sup1.cif";
    if (fs::exists(shipped))
        files.push_back(shipped);
    const auto body = [](const std::string &lkf) { return lkf.substr(lkf.find('\n')); };
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.filename().string());
        lkrn_test::Scratch_Dir dir;
        const std::string text = lkrn_test::read_file(file);
        const std::string quoted = test_support::cif_with_quoted_values(text);
        const auto quotes = [](const std::string &t) {
            return std::count(t.begin(), t.end(), '\'') + std::count(t.begin(), t.end(), '"');
        };
        ASSERT_GT(quotes(quoted), quotes(text) + 4);
        lkrn_test::write_file("t.cif", quoted);
        ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path()));
        // Labels, types and all else as the file without quotes gives them.
        const std::string from_quoted = body(lkrn_test::read_file("LKF_file.lkf"));
        lkrn_test::write_file("u.cif", text);
        ASSERT_FALSE(run({"u.cif"}).stopped);
        EXPECT_EQ(from_quoted, body(lkrn_test::read_file("LKF_file.lkf")));
    }
    // A label with a blank: the atom keeps its place, type and coordinates, and its label
    // becomes one word, so that the structure file written from it reads back (a label with
    // a blank in it read as a label and a type).
    lkrn_test::Scratch_Dir dir;
    std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                            "/structure_files/cif/PbSO4-Wyckoff.cif");
    text.replace(text.find("O3     O "), 9, "'O3 b'  'O' ");
    lkrn_test::write_file("t.cif", text);
    Outcome r = run({"t.cif"});
    ASSERT_FALSE(r.stopped) << r.console;
    const std::string lkf = lkrn_test::read_file("LKF_file.lkf");
    EXPECT_TRUE(has(lkf, "Atom    O3_b  O     0.08500       0.02600       0.80600")) << lkf;
    lkrn_test::write_file("back.lkf", lkf);
    r = run({"back.lkf"});
    ASSERT_FALSE(r.stopped) << r.console;
    EXPECT_EQ(body(lkrn_test::read_file("LKF_file.lkf")), body(lkf));
}

// A text field is one value, whatever its lines look like: a title whose lines look like data
// names and a block (its data_ line ended the block before the cell), an author's address in a
// loop holding "_cell_length_c 9.0" (taken for the cell, wrong distances, exit 0), a text field
// as a value of the atom loop (its lines were taken for columns, the file refused) and a file
// kept in the CIF before the atoms, with a block, a cell, operators and an atom of its own (no
// atoms found). Each against cctbx's distances in the same file.
TEST(QuevaltCif, TextFieldsAreOneValueGiveCctbxDistances) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    struct Edit {
        std::string from, to;
    };
    struct Case {
        std::string file;
        std::vector<Edit> edits;
    };
    const std::string kept_file = "_iucr_refine_fcf_details\n;\ndata_kept\n_cell_length_a 5.0\n"
                                  "loop_\n_space_group_symop_operation_xyz\n'x, y, z'\nloop_\n"
                                  "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                  "_atom_site_fract_z\nX 0.1 0.1 0.1\n;\n";
    const std::vector<Case> cases = {
        {"PbSO4-Wyckoff",
         {{"data_pbso4-phase\n", "data_pbso4-phase\n_publ_section_title\n;\n_cell_length_a 1.0\n"
                                 "loop_\ndata_inner\n;\n"}}},
        {"rutile_AMCSD_0019092",
         {{"_publ_author_name\n'Howard C J'\n'Sabine T M'\n'Dickson F'\n",
           "_publ_author_name\n_publ_author_address\n'Howard C J'\n;\nLucas Heights\n"
           "_cell_length_c 9.0\n;\n'Sabine T M' ?\n'Dickson F' .\n"}}},
        {"PbSO4-Wyckoff",
         {{"   _atom_site_symmetry_multiplicity\n",
           "   _atom_site_symmetry_multiplicity\n   _atom_site_note\n"},
          {"Uiso 0.010      4   \nS", "Uiso 0.010      4 'heavy'\nS"},
          {"0.68600     1.000      Uiso 0.010      4   \n",
           "0.68600     1.000      Uiso 0.010      4\n;\nsulphur, 0.5 0.5\n;\n"},
          {"0.60000     1.000      Uiso 0.010      4   \n",
           "0.60000     1.000      Uiso 0.010      4 .\n"},
          {"0.54300     1.000      Uiso 0.010      4   \n",
           "0.54300     1.000      Uiso 0.010      4 ?\n"},
          {"0.80600     1.000      Uiso 0.010      8   \n",
           "0.80600     1.000      Uiso 0.010      8 'O'\n"}}},
        {"NAC", {{"# ATOMIC COORDINATES", kept_file + "# ATOMIC COORDINATES"}}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + ": " + c.edits.front().to);
        lkrn_test::Scratch_Dir dir;
        std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                "/structure_files/cif/" + c.file + ".cif");
        for (const Edit &e : c.edits) {
            const std::size_t at = text.find(e.from);
            ASSERT_NE(at, std::string::npos) << e.from;
            text.replace(at, e.from.size(), e.to);
        }
        lkrn_test::write_file("t.cif", text);
        ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path()));
    }
}

// A CIF written the DDLm way with the uncertainties as items and columns of their own
// (_cell.length_a_su before _cell.length_a, _atom_site.fract_x_su after _atom_site.fract_x): a
// name is the whole word, so an "_su" item is no cell value and an "_su" column no coordinate
// (the uncertainties were taken for the positions). Every structure of the family against
// cctbx's distances in the file it was made from.
TEST(QuevaltCif, UncertaintyItemsOfDdlmFilesAreNoValues) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    for (const char *name :
         {"PbSO4-Wyckoff", "PbSO4_neutron_GSASII_refined", "quartz_AMCSD_0000789",
          "corundum_AMCSD_0009325", "NAC", "CaF2", "rutile_AMCSD_0019092", "LaMnO3"}) {
        SCOPED_TRACE(name);
        lkrn_test::Scratch_Dir dir;
        const std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                      "/structure_files/cif/" + name + ".cif");
        const std::string ddlm = test_support::cif_with_ddlm_su(text);
        ASSERT_NE(ddlm.find("_atom_site.fract_x_su"), std::string::npos);
        ASSERT_NE(ddlm.find("_cell.length_a_su"), std::string::npos);
        lkrn_test::write_file("source.cif", text);
        lkrn_test::write_file("t.cif", ddlm);
        ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path(), "source.cif"));
    }
}

// The structure lines of the structure file quevalt writes from a CIF (cell, group, atoms and
// their anisotropic terms, each value with its su).
std::vector<std::string> structure_lines(const std::string &lkf) {
    std::vector<std::string> out;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(lkf)))
        for (const char *key : {"Cell", "Spgr", "Atom", "Beta"})
            if (l.rfind(key, 0) == 0)
                out.push_back(l);
    return out;
}

// A CIF whose numbers with uncertainties are written in powers of ten, the exponent after the
// parenthesis as some programs write it (2.13(3)e-2, read as 2.13(3): coordinates ten times too
// large, U a hundred) or before it as CIF has it (2.13e-2(3), its su read a thousand times too
// small). Refined structures of the family (GSAS-II's PbSO4, LaMnO3 and NAC, with anisotropic
// terms, and kstr's own CIF of PbSO4 in P b n m with a refined occupancy and anisotropic
// atoms, written by kstr from tests/data/engine/pbso4n_cif_blocks.pcr) give cctbx's distances
// in the file they were made from and the very structure file that file gives.
TEST(QuevaltCif, UncertaintiesInPowersOfTenReadAsWritten) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    for (const char *name : {"cif/PbSO4_neutron_GSASII_refined", "cif/LaMnO3",
                             "cif/NAC_TOF_GSASII_refined", "written/kstr_pbso4n_cif_blocks"})
        for (const bool after : {true, false}) {
            SCOPED_TRACE(std::string(name) + (after ? ", exponent after" : ", exponent before"));
            lkrn_test::Scratch_Dir dir;
            std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                    "/structure_files/" + name + ".cif");
            // kstr's first phase alone: the distance script reads one block.
            text = text.substr(0, text.find("data_PbSO4_Pbnm_2"));
            const std::string powers = test_support::cif_with_exponent_su(text, after);
            ASSERT_NE(powers.find(after ? ")e-" : "e-"), std::string::npos);
            lkrn_test::write_file("source.cif", text);
            const auto source = lkrn_test::run_process(QUEVALT_PATH, {"source"}, dir.path());
            ASSERT_EQ(source.status, 0) << source.out;
            const std::vector<std::string> want = structure_lines("LKF_file.lkf");
            lkrn_test::write_file("t.cif", powers);
            ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path(), "source.cif"));
            EXPECT_EQ(structure_lines("LKF_file.lkf"), want);
        }
}

// The CIF with the type symbols of its atom loop unknown and first: "_atom_site_type_symbol"
// heads the loop and every row starts with "?" (its type moved there, or one added).
std::string cif_with_unknown_types_first(const std::string &text) {
    std::vector<std::string> lines = lkrn_test::lines_of(text);
    for (std::string &l : lines)
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
    std::size_t label = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lkrn_text::trimmed(lines[i]) == "_atom_site_label")
            label = i;
    if (label == lines.size())
        return {};
    const bool typed = label + 1 < lines.size() &&
                       lkrn_text::trimmed(lines[label + 1]) == "_atom_site_type_symbol";
    std::size_t row = label;
    while (row < lines.size() && lkrn_text::trimmed(lines[row]).starts_with("_"))
        ++row;
    const std::size_t columns = row - label + (typed ? 0 : 1);
    lines[label] = "_atom_site_type_symbol";
    lines.insert(lines.begin() + static_cast<long>(label) + 1, "_atom_site_label");
    if (typed)
        lines.erase(lines.begin() + static_cast<long>(label) + 2);
    else
        ++row; // past the added name
    for (; row < lines.size(); ++row) {
        std::vector<std::string> w = test_support::cif_words(lines[row]);
        if (w.empty() || w[0][0] == '_' || w[0] == "loop_" || w[0][0] == '#')
            break;
        if (typed)
            w.erase(w.begin() + 1);
        w.insert(w.begin(), "?");
        if (w.size() != columns)
            return {}; // a row over several lines
        std::string l;
        for (const std::string &x : w)
            l += x + " ";
        lines[row] = l;
    }
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

// Atoms whose type symbol is unknown ("?") and stands first in their rows (an atom so written
// was dropped without a word): each takes its element from its label, as without a type column.
// Every structure of the family, typed or not, gives cctbx's distances in the file it was made
// from and the structure file that file gives.
TEST(QuevaltCif, AtomsOfUnknownTypeFirstAreRead) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    for (const char *name : {"PbSO4-Wyckoff", "PbSO4_neutron_GSASII_refined", "LaMnO3", "CaF2",
                             "quartz_AMCSD_0000789", "rutile_AMCSD_0019092"}) {
        SCOPED_TRACE(name);
        lkrn_test::Scratch_Dir dir;
        const std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                      "/structure_files/cif/" + name + ".cif");
        const std::string unknown = cif_with_unknown_types_first(text);
        ASSERT_NE(unknown.find("_atom_site_type_symbol\n_atom_site_label"), std::string::npos);
        lkrn_test::write_file("source.cif", text);
        const auto source = lkrn_test::run_process(QUEVALT_PATH, {"source"}, dir.path());
        ASSERT_EQ(source.status, 0) << source.out;
        std::vector<std::string> want = structure_lines("LKF_file.lkf");
        lkrn_test::write_file("t.cif", unknown);
        ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path(), "source.cif"));
        EXPECT_EQ(structure_lines("LKF_file.lkf"), want);
    }
}

// The CIF that quevalt writes from a structure file names the group by its symbols, or by "?"
// where the group comes from operators no symbol names in their origin (quartz's AMCSD origin:
// "unknown" was written, which gemmi takes for a symbol, reading the block as P 1). cctbx finds
// in that CIF the distances quevalt found in the structure file.
TEST(QuevaltCif, WrittenCifNamesNoSymbolForAGroupOfOperators) {
    const std::string script = distance_script("cctbx, gemmi");
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx or python3-gemmi is missing "
                        "(scripts/fixtures/install-references)";
    struct Case {
        const char *name, *hm;
    };
    for (const Case &c : {Case{"PbSO4-Wyckoff", "'P n m a'"}, Case{"quartz_AMCSD_0000789", "?"},
                          Case{"corundum_AMCSD_0009325", "'R -3 c'"}}) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("t.cif",
                              lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                   "/structure_files/cif/" + c.name + ".cif"));
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {"t"}, dir.path()).status, 0);
        lkrn_test::write_file("g.lkf", lkrn_test::read_file("LKF_file.lkf") + "DISTANCE\n");
        const auto g = lkrn_test::run_process(QUEVALT_PATH, {"g"}, dir.path());
        ASSERT_EQ(g.status, 0) << g.out;
        const auto items = lkrn_test::run_process(
            Python,
            {"-c", "import gemmi\nb=gemmi.cif.read('g_gen.cif').sole_block()\n"
                   "print(b.find_value('_symmetry_space_group_name_H-M'))"},
            dir.path());
        ASSERT_EQ(items.status, 0) << items.out;
        EXPECT_EQ(lkrn_test::lines_of(items.out).at(0), c.hm);
        ASSERT_TRUE(write_cctbx_distances(script, "g_gen.cif", dir.path()));
        expect_cctbx_distances(lkrn_test::read_file("g.bvs"), (dir.path() / "ref.txt").string());
    }
}

// A CIF number in any of its forms: a sign, "+" too, a leading point, an exponent, a standard
// uncertainty of an angle (+0.18820 was refused, and a cell length +8.48 read as 1 A once it was
// taken), against cctbx's reading of the same file.
TEST(QuevaltCif, CifNumbersOfEveryFormGiveCctbxDistances) {
    const std::string script = distance_script();
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    struct Case {
        const char *file, *from, *to;
    };
    for (const Case &c :
         {Case{"PbSO4-Wyckoff", "_cell_length_a  8.48", "_cell_length_a  +8.48"},
          Case{"PbSO4-Wyckoff", "0.18820     0.25000     0.16700", "+0.18820 +.25 1.67E-01"},
          Case{"PbSO4-Wyckoff", "_cell_angle_beta   90", "_cell_angle_beta   +90.00(0)"},
          Case{"quartz_AMCSD_0000789", "Si   0.46970   0.00000   0.00000",
               "Si   +4.697e-1   -0.0   +0"},
          Case{"quartz_AMCSD_0000789", "_cell_length_a 4.916", "_cell_length_a +4.916(1)"}}) {
        SCOPED_TRACE(c.to);
        lkrn_test::Scratch_Dir dir;
        std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                "/structure_files/cif/" + c.file + ".cif");
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        lkrn_test::write_file("t.cif", text);
        ASSERT_NO_FATAL_FAILURE(expect_quevalt_as_cctbx(script, dir.path()));
    }
}

// The structure file quevalt writes (code_gen.cif) is read by gemmi and cctbx as quevalt read
// it: its data line is one block code made of the title (a title's blanks had made
// "data_ LKF-file generated ...", which both refuse, exit 0), "data_?" without a title; the
// distances cctbx finds in it are those of quevalt's own listing, and gemmi's cell, sites,
// occupancies, U, elements and charges are those it reads in the source CIF (the ions of the
// structure file, Ca+2 and F-1, were written so: gemmi took F-1 for no element).
TEST(QuevaltCif, WrittenStructureReadsInGemmiAndCctbxAsItsSource) {
    namespace fs = std::filesystem;
    const std::string script = distance_script("cctbx, gemmi");
    if (script.empty())
        GTEST_SKIP() << "python3-cctbx or python3-gemmi is not installed "
                        "(scripts/fixtures/install-references)";
    // Block name, cell, then the position, occupancy and U (U_eq of an anisotropic site) of
    // each site, as gemmi reads a file's first block; a repeated item (the AMCSD corundum
    // file), which gemmi refuses, is read once.
    const std::string gemmi_sites =
        "import sys, gemmi\n"
        "kept, seen, text = [], set(), False\n"
        "for l in open(sys.argv[1], encoding='latin-1').read().splitlines():\n"
        "    text = text != l.startswith(';')\n"
        "    seen = set() if l.startswith('data_') else seen\n"
        "    w = l.split()\n"
        "    n = w[0].lower() if w and w[0].startswith('_') and not text else ''\n"
        "    if n and not n.startswith('_atom') and n in seen:\n"
        "        continue\n"
        "    seen.add(n)\n"
        "    kept.append(l)\n"
        "b = gemmi.cif.read_string('\\n'.join(kept) + '\\n')[0]\n"
        "st = gemmi.make_small_structure_from_block(b)\n"
        "c = st.cell\n"
        "m = c.metric_tensor()\n"
        "g = [[m.u11, m.u12, m.u13], [m.u12, m.u22, m.u23], [m.u13, m.u23, m.u33]]\n"
        "r = c.reciprocal()\n"
        "q = [r.a, r.b, r.c]\n"
        "print(b.name, c.a, c.b, c.c, c.alpha, c.beta, c.gamma, len(st.sites))\n"
        "for s in st.sites:\n"
        "    a = s.aniso\n"
        "    t = [[a.u11, a.u12, a.u13], [a.u12, a.u22, a.u23], [a.u13, a.u23, a.u33]]\n"
        "    u = sum(t[i][j] * q[i] * q[j] * g[i][j] for i in range(3) for j in range(3)) / 3\n"
        "    print(s.fract.x, s.fract.y, s.fract.z, s.occ, u if a.nonzero() else s.u_iso,\n"
        "          s.element.atomic_number, s.charge)\n";
    auto read = [&](const fs::path &dir, const std::string &file) {
        const auto g = lkrn_test::run_process(Python, {"-c", gemmi_sites, file}, dir);
        EXPECT_EQ(g.status, 0) << file << ": " << g.out;
        std::istringstream in(g.out);
        std::string name;
        in >> name;
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        return std::pair{name, v};
    };
    // Titles (the structure file's reader puts them in capitals): the one quevalt writes into
    // the structure file of a CIF, inner blanks and a tab with blanks around, none at all.
    struct Title {
        std::string line, code;
    };
    const std::vector<Title> titles = {
        {"", "LKF-FILE_GENERATED_FROM_CIF_FILE:_T.CIF"},
        {"Title    Rietveld\tresult  of run 3  ", "RIETVELD_RESULT__OF_RUN_3"},
        {"-", "?"}};
    int k = 0;
    for (const char *name : {"PbSO4-Wyckoff", "quartz_AMCSD_0000789", "corundum_AMCSD_0009325",
                             "NAC", "CaF2", "rutile_AMCSD_0019092", "LaMnO3", "NaCl"}) {
        const Title &title = titles[std::size_t(k++) % titles.size()];
        SCOPED_TRACE(std::string(name) + ", block " + title.code);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("t.cif",
                              lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                   "/structure_files/cif/" + name + ".cif"));
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {"t"}, dir.path()).status, 0);
        std::string lkf;
        for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file("LKF_file.lkf")))
            if (l.rfind("Title", 0) != 0 || title.line.empty())
                lkf += l + "\n";
            else if (title.line != "-")
                lkf += title.line + "\n";
        lkrn_test::write_file("back.lkf", lkf + "DISTANCE\n");
        const auto p = lkrn_test::run_process(QUEVALT_PATH, {"back"}, dir.path());
        ASSERT_EQ(p.status, 0) << p.out;
        EXPECT_EQ(lkrn_test::lines_of(lkrn_test::read_file("back_gen.cif"))[4],
                  "data_" + title.code);
        ASSERT_TRUE(write_cctbx_distances(script, "back_gen.cif", dir.path()));
        expect_cctbx_distances(lkrn_test::read_file("back.bvs"), (dir.path() / "ref.txt").string());
        const auto [block, got] = read(dir.path(), "back_gen.cif");
        const auto [source_block, want] = read(dir.path(), "t.cif");
        EXPECT_EQ(block, title.code);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_GE(got.size(), 7u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4 * want[i]) << "cell " << i;
        EXPECT_EQ(got[6], want[6]);
        for (std::size_t i = 7; i < got.size(); ++i) {
            const std::size_t field = (i - 7) % 7;
            // The structure file quevalt reads rounds a position to its standard deviation and
            // keeps five decimals of the occupancy times the site's share of the cell (1/48 of
            // fluorite's fluorine).
            const double tol = field == 3 ? 4e-4 : 1e-4;
            EXPECT_NEAR(got[i], want[i], tol) << "site " << (i - 7) / 7 << " field " << field;
        }
    }
}

// The structure files of bond-valence runs type their ions sign first (Ba+2, O-2, Cl-1); the
// structure CIF quevalt writes of them types them as CIFs do (Ba2+, O2-, Cl1-), so that gemmi
// finds each site's element and charge (it took O-2 for no element).
TEST(QuevaltCif, WrittenStructureKeepsTheElementAndChargeOfEveryIon) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi", dir.path()))
        GTEST_SKIP() << "python3-gemmi is not installed";
    const std::string sites = "import sys, gemmi\n"
                              "b = gemmi.cif.read(sys.argv[1])[0]\n"
                              "for s in gemmi.make_small_structure_from_block(b).sites:\n"
                              "    print(s.label, s.element.name, s.charge)\n";
    for (const char *name : {"batio3", "hematite", "lacamno3", "nacl", "pbso4", "zirconia"}) {
        SCOPED_TRACE(name);
        const std::string lkf =
            lkrn_test::read_file(std::string(LATKERN_TEST_DATA) + "/quevalt/" + name + ".lkf");
        lkrn_test::write_file("s.lkf", lkf);
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {"s"}, dir.path()).status, 0);
        // Label -> element and charge of the structure file's type (Ba+2: Ba, 2).
        std::map<std::string, std::pair<std::string, int>> want;
        for (const std::string &l : lkrn_test::lines_of(lkf)) {
            std::istringstream in(l);
            std::string word, label, type;
            if (!(in >> word >> label >> type) || lkrn_string_utilities::l_case(word) != "atom")
                continue;
            const std::size_t sign = type.find_first_of("+-");
            ASSERT_NE(sign, std::string::npos) << type;
            want[label] = {type.substr(0, sign),
                           (type[sign] == '-' ? -1 : 1) * std::stoi(type.substr(sign + 1))};
        }
        const auto g = lkrn_test::run_process(Python, {"-c", sites, "s_gen.cif"}, dir.path());
        ASSERT_EQ(g.status, 0) << g.out;
        std::map<std::string, std::pair<std::string, int>> got;
        for (const std::string &l : lkrn_test::lines_of(g.out)) {
            std::istringstream in(l);
            std::string label, element;
            int charge = 0;
            if (in >> label >> element >> charge)
                got[label] = {element, charge};
        }
        EXPECT_EQ(got, want) << lkrn_test::read_file("s_gen.cif");
    }
}

// A structure the reader refuses: the console's last line names the file once, with the line.
TEST(QuevaltCif, ARefusedAtomNamesItsLine) {
    lkrn_test::Scratch_Dir dir;
    std::string text = lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                            "/structure_files/cif/PbSO4-Wyckoff.cif");
    const std::string row = "O2     O    0.18100 ";
    const std::size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, row.size(), "O2     O    0.18z00 ");
    // The line in the file as it is laid out, its comments and shared lines counted.
    for (const std::string &layout :
         {text, test_support::cif_with_tabs(text), test_support::cif_with_shared_lines(text)}) {
        const std::size_t bad = layout.find("0.18z00");
        ASSERT_NE(bad, std::string::npos);
        const int line = int(std::count(layout.begin(), layout.begin() + long(bad), '\n')) + 1;
        lkrn_test::write_file("bad.cif", layout);
        const auto p = lkrn_test::run_process(QUEVALT_PATH, {"bad"}, dir.path());
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(lkrn_test::lines_of(p.out).back(),
                  " => bad.cif, line " + std::to_string(line) +
                      ": _atom_site_fract_x of atom O2 is not a finite number: 0.18z00")
            << p.out;
        EXPECT_FALSE(std::filesystem::exists("bad.bvs"));
    }
}
#endif

} // namespace

namespace {

// "0.0155(12)" as its value and its deviation (0 without parentheses).
std::pair<double, double> value_su(const std::string &word) {
    const std::size_t open = word.find('(');
    const std::string number = word.substr(0, open);
    if (open == std::string::npos)
        return {std::stod(number), 0.0};
    const std::size_t dot = number.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
    return {std::stod(number), std::stod(word.substr(open + 1, word.find(')') - open - 1)) *
                                   std::pow(10.0, -decimals)};
}

// The half unit of the last digit of a written value.
double half_digit(const std::string &word) {
    const std::string number = word.substr(0, word.find('('));
    const std::size_t dot = number.find('.');
    return dot == std::string::npos
               ? 0.5
               : 0.5 * std::pow(10.0, -static_cast<double>(number.size() - dot - 1));
}

using Su_Rows = std::map<std::string, std::vector<std::string>>;

// The label and the six terms of each line of a file that starts with key (blank: any label).
Su_Rows rows_of(const std::string &text, const std::string &key) {
    Su_Rows rows;
    std::string label;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        std::istringstream in(l);
        std::vector<std::string> w;
        for (std::string x; in >> x;)
            w.push_back(x);
        if (key == "!U_ij" && w.size() >= 2 && w[0] == "Atom")
            label = w[1];
        if (key.empty() && w.size() >= 7 && std::isalpha(static_cast<unsigned char>(w[0][0])) &&
            w[1].find('(') != std::string::npos)
            rows[w[0]] = {w.begin() + 1, w.begin() + 7};
        else if (!key.empty() && w.size() >= 7 && w[0] == key)
            rows[label] = {w.begin() + 1, w.begin() + 7};
    }
    return rows;
}

} // namespace

// The deviations of anisotropic terms read from a CIF come out again as the file gave them, in
// every file the suite writes of the structure: the LKF file from the CIF (its Beta line and
// its U_ij comment) and the CIF written from that LKF file or from one of U_ij lines. The U
// deviations were kept beside betas and then converted as betas: 0.0012 became 0.10 in
// cu3182sup1 (c = 41 A). Files from cctbx's tests and from GSAS-II, and one as B_ij, against
// the values and deviations that gemmi reads in them.
TEST(QuevaltCif, AnisotropicDeviationsComeOutAsTheFileGaveThem) {
    namespace fs = std::filesystem;
    if (!lkrn_test::references_installed("gemmi, iotbx", fs::current_path()))
        GTEST_SKIP() << "python3-gemmi or python3-cctbx is not installed";
    const auto where = lkrn_test::run_process(
        Python, {"-c", "import iotbx, os; print(os.path.dirname(os.path.dirname(iotbx.__file__)))"},
        fs::current_path());
    const fs::path shipped =
        fs::path(lkrn_text::trimmed(where.out)) / "iotbx/regression/data/cu3182sup1.cif";
    const fs::path nac =
        fs::path(LATKERN_TEST_DATA) / "structure_files/cif/NAC_TOF_GSASII_refined.cif";
    struct Case {
        fs::path file;
        bool as_b;
    };
    std::vector<Case> cases{{nac, false}, {nac, true}};
    if (fs::exists(shipped)) {
        cases.push_back({shipped, false});
        cases.push_back({shipped, true});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.filename().string() + (c.as_b ? " as B_ij" : ""));
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(c.file, dir.path() / "t.cif");
        const auto ref_run = lkrn_test::run_fixture_script("cif_aniso_su_reference.py",
                                                           {"ref", "t.cif"}, dir.path());
        ASSERT_EQ(ref_run.status, 0) << ref_run.out;
        std::map<std::string, std::vector<double>> ref;
        for (const std::string &l : lkrn_test::lines_of(ref_run.out)) {
            std::istringstream in(l);
            std::string label;
            in >> label;
            for (double x; in >> x;)
                ref[label].push_back(x);
        }
        ASSERT_GT(ref.size(), 5U);
        if (c.as_b) {
            ASSERT_EQ(lkrn_test::run_fixture_script("cif_aniso_su_reference.py",
                                                    {"bij", "t.cif", "b.cif"}, dir.path())
                          .status,
                      0);
        }
        Outcome r = run({c.as_b ? "b.cif" : "t.cif"});
        ASSERT_FALSE(r.stopped) << r.console;
        const std::string lkf = lkrn_test::read_file("LKF_file.lkf");
        // The LKF file again with U_ij lines in place of its Beta lines.
        std::string uij;
        for (const std::string &l : lkrn_test::lines_of(lkf))
            if (l.rfind("!U_ij", 0) == 0)
                uij += l.substr(1) + "\n";
            else if (l.rfind("Beta", 0) != 0)
                uij += l + "\n";
        lkrn_test::write_file("fromb.lkf", lkf);
        lkrn_test::write_file("fromu.lkf", uij);
        ASSERT_FALSE(run({"fromb"}).stopped);
        ASSERT_FALSE(run({"fromu"}).stopped);
        const std::vector<std::pair<std::string, Su_Rows>> written{
            {"LKF_file.lkf", rows_of(lkf, "!U_ij")},
            {"fromb_gen.cif", rows_of(lkrn_test::read_file("fromb_gen.cif"), "")},
            {"fromu_gen.cif", rows_of(lkrn_test::read_file("fromu_gen.cif"), "")}};
        for (const auto &[file, rows] : written) {
            ASSERT_EQ(rows.size(), ref.size()) << file;
            for (const auto &[label, terms] : rows) {
                ASSERT_TRUE(ref.count(label)) << file << " " << label;
                for (std::size_t k = 0; k < 6; ++k) {
                    const auto [u, su] = value_su(terms[k]);
                    const double ru = ref[label][2 * k], rsu = ref[label][2 * k + 1];
                    // The LKF file holds the file's figures; a CIF from its betas, rounded to
                    // their own deviations, stays within a deviation.
                    const double tol =
                        file == "LKF_file.lkf" ? half_digit(terms[k]) + 1e-6 : std::max(rsu, 3e-5);
                    EXPECT_NEAR(u, ru, tol) << file << " " << label << " U" << k;
                    EXPECT_NEAR(su, rsu, 0.12 * rsu + half_digit(terms[k]) + 1e-7)
                        << file << " " << label << " U" << k << " " << terms[k];
                }
            }
        }
    }
}

// A CIF whose only symmetry is a Hall symbol with its change of basis, as cctbx writes a
// setting other than the reference one ("-P 2ybc (z,x,y)", "-R 3 2"c (-y+z,x+z,-x+y+z)"): the
// group of that setting, every operator as cctbx builds it. Such a file was refused ("Wrong
// space-group symbol"), or, with a symbol longer than 20 characters, said to give no symmetry
// at all. Monoclinic axes and cell choices, orthorhombic axes, origin choices 1 of cubic and
// tetragonal groups, rhombohedral axes, and hexagonal axes in the reference setting.
TEST(QuevaltCif, HallSymbolWithItsChangeOfBasisGivesCctbxOperators) {
    namespace fs = std::filesystem;
    if (!lkrn_test::references_installed("cctbx", fs::current_path()))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(
        lkrn_test::run_fixture_script("cif_hall_only_cctbx.py", {"write", "."}, dir.path()).status,
        0);
    const auto names = lkrn_test::lines_of(lkrn_test::read_file("names.txt"));
    ASSERT_GE(names.size(), 8U);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        Outcome r = run({name + ".cif"});
        ASSERT_TRUE(fs::exists(name + ".bvs")) << r.console;
        EXPECT_FALSE(has(r.console, "symbol")) << r.console;
        const auto same = lkrn_test::run_fixture_script(
            "cif_hall_only_cctbx.py", {"same", name + ".cif", name + ".bvs"}, dir.path());
        EXPECT_EQ(same.status, 0) << same.out;
    }
}

// ICSD writes the origin choice of a group that has two as a letter after its symbol:
// "F d -3 m S" origin choice 1, "F d -3 m Z" origin choice 2. Every such group, each letter,
// a symbol alone in the file: the operators cctbx builds from the same symbol. S was dropped,
// which put the atoms of origin choice 1 in the group of origin choice 2.
TEST(QuevaltCif, OriginLettersGiveCctbxOperators) {
    namespace fs = std::filesystem;
    if (!lkrn_test::references_installed("cctbx", fs::current_path()))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(
        lkrn_test::run_fixture_script("cif_origin_letters_cctbx.py", {"write", "."}, dir.path())
            .status,
        0);
    const auto names = lkrn_test::lines_of(lkrn_test::read_file("names.txt"));
    ASSERT_EQ(names.size(), 48U);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        Outcome r = run({name + ".cif"});
        ASSERT_TRUE(fs::exists(name + ".bvs")) << r.console;
        const auto same = lkrn_test::run_fixture_script(
            "cif_origin_letters_cctbx.py", {"same", name + ".cif", name + ".bvs"}, dir.path());
        EXPECT_EQ(same.status, 0) << same.out;
    }
}

// The structure file that quevalt writes from a CIF gives back the betas cctbx reads from the
// CIF, to single precision, whatever the cell: five decimals left the betas of a 25 A cell
// (about 5e-4) two figures, their U some per cent off (scripts/fixtures/lkf_beta_digits_cctbx.py,
// run here: monoclinic, triclinic, hexagonal special positions, the large cell).
TEST(QuevaltCif, WrittenStructureFileKeepsTheBetasOfEveryCell) {
    namespace fs = std::filesystem;
    namespace sf = lkrn_structure_files;
    if (!lkrn_test::references_installed("cctbx", fs::current_path()))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(lkrn_test::run_fixture_script("lkf_beta_digits_cctbx.py", {"."}, dir.path()).status,
              0);
    for (const char *name : {"mono", "tric", "hexa", "large"}) {
        SCOPED_TRACE(name);
        fs::copy_file(std::string(name) + ".cif", "t.cif", fs::copy_options::overwrite_existing);
        const auto p = lkrn_test::run_process(QUEVALT_PATH, {"t"}, fs::current_path());
        ASSERT_EQ(p.status, 0) << p.out;
        sf::Cell_Type cell;
        sf::Space_Group_Type spg;
        sf::Atom_List_Type atoms;
        sf::init_err_form();
        sf::Read_Structure_File("LKF_file.lkf", cell, spg, atoms, "LKF");
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        std::size_t checked = 0;
        for (const std::string &line :
             lkrn_test::lines_of(lkrn_test::read_file(std::string(name) + ".ref"))) {
            std::istringstream in(line);
            std::string label;
            std::vector<double> v;
            in >> label;
            for (double x; in >> x;)
                v.push_back(x);
            const auto end = atoms.Atom.begin() + atoms.Natoms;
            const auto a = std::find_if(atoms.Atom.begin(), end,
                                        [&](const sf::Atom_Type &t) { return t.Label == label; });
            ASSERT_NE(a, end) << label;
            if (v.size() == 1) {
                EXPECT_EQ(a->Thermal_Kind, "isotr") << label;
                EXPECT_NEAR(a->Biso, 78.95683 * v[0], 1e-5) << label;
                continue;
            }
            ASSERT_EQ(v.size(), 6u);
            EXPECT_EQ(a->Thermal_Kind, "aniso") << label;
            const double scale = std::max({v[0], v[1], v[2]});
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(a->U[k], v[k], 2e-6 * scale) << label << " beta " << k;
            ++checked;
        }
        EXPECT_GE(checked, 2u);
    }
}

// The structure CIF that quevalt writes (code_gen.cif) names the setting of its operators, as
// gemmi reads the symbol (scripts/fixtures/cif_symbol_gemmi_check.py): an origin-choice-2
// setting, which the tables name without a suffix, carries ":2" ("F d -3 m" made gemmi expand
// the cell in origin choice 1, every atom 1/8,1/8,1/8 off), beside origin choice 1, permuted
// axes, both axes of R and the monoclinic settings, whose symbols stand as they are.
TEST(QuevaltCif, WrittenCifNamesTheSettingOfItsOperators) {
    namespace fs = std::filesystem;
    lkrn_test::Scratch_Dir dir;
    if (!fs::exists(Python) ||
        lkrn_test::run_process(Python, {"-c", "import gemmi"}, dir.path()).status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed (scripts/fixtures/install-references)";
    struct Written {
        const char *code, *group, *cell, *atoms, *symbol;
    };
    const Written cases[] = {
        {"fd2", "F d -3 m", "8.08 8.08 8.08 90 90 90",
         "Mg Mg+2 0.125 0.125 0.125;O O-2 0.263 0.263 0.263", "F d -3 m:2"},
        {"fd1", "F d -3 m:1", "8.08 8.08 8.08 90 90 90", "Mg Mg+2 0 0 0;O O-2 0.388 0.388 0.388",
         "F d -3 m:1"},
        {"pnnn", "P n n n", "6.0 6.6 7.1 90 90 90", "Fe Fe+3 0.25 0.25 0.25;O O-2 0.1 0.2 0.35",
         "P n n n:2"},
        {"pncb", "P n c b", "7.1 6.0 6.6 90 90 90", "Fe Fe+3 0.25 0.25 0.25;O O-2 0.35 0.1 0.2",
         "P n c b:2"},
        {"cccb", "C c c b", "7.3 6.4 11.2 90 90 90", "Fe Fe+3 0.25 0.25 0.0;O O-2 0.15 0.09 0.30",
         "C c c b:2"},
        {"abaa1", "A b a a:1", "6.4 11.2 7.3 90 90 90", "Fe Fe+3 0 0 0;O O-2 0.30 0.15 0.09",
         "A b a a:1"},
        {"r3ch", "R -3 c", "5.0356 5.0356 13.7489 90 90 120",
         "Fe Fe+3 0 0 0.3553;O O-2 0.3059 0 0.25", "R -3 c"},
        {"r3cr", "R -3 c:R", "5.4271 5.4271 5.4271 55.28 55.28 55.28",
         "Fe Fe+3 0.1053 0.1053 0.1053;O O-2 0.5559 -0.0559 0.25", "R -3 c:r"},
        {"p1121b", "P 1 1 21/b", "5.1 8.9 7.3 90 90 76", "Fe Fe+3 0 0 0;O O-2 0.79 0.08 0.13",
         "P 1 1 21/b"},
        {"i12a1", "I 1 2/a 1", "9.3 8.9 5.25 90 110 90", "Fe Fe+3 0 0.4 0.25;O O-2 0.11 0.09 0.14",
         "I 1 2/a 1"},
    };
    std::vector<std::string> files;
    for (const Written &c : cases) {
        SCOPED_TRACE(c.group);
        std::string atoms = c.atoms, text = std::string("Title ") + c.code + "\nCell " + c.cell +
                                            "\nSpgr " + c.group + "\n";
        for (std::size_t at = 0; at < atoms.size();) {
            const std::size_t end = std::min(atoms.find(';', at), atoms.size());
            text += "Atom " + atoms.substr(at, end - at) + " 0.5\n";
            at = end + 1;
        }
        lkrn_test::write_file(std::string(c.code) + ".lkf", text);
        const Outcome r = run({c.code});
        ASSERT_FALSE(r.stopped) << r.console;
        const std::string cif = std::string(c.code) + "_gen.cif";
        EXPECT_TRUE(
            has(lkrn_test::read_file(cif),
                lkrn_text::fit("_symmetry_space_group_name_H-M", 37) + "'" + c.symbol + "'"))
            << cif;
        files.push_back(cif);
    }
    const fs::path script = fs::path(LATKERN_TEST_DATA).parent_path().parent_path() /
                            "scripts/fixtures/cif_symbol_gemmi_check.py";
    std::vector<std::string> args{script.string()};
    args.insert(args.end(), files.begin(), files.end());
    const auto p = lkrn_test::run_process(Python, args, dir.path());
    EXPECT_EQ(p.status, 0) << p.out;
}
