// The keyword scan of the structure file and the file code of the command line.
#include "tools/quevalt/quevalt.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"

namespace {

using lkrn_quevalt::Quevalt_Settings;

// Runs the scan on lines held in memory, so no structure file is needed. Each line is fitted to
// 256 characters first, and S starts from its defaults, so a field that no line sets still shows
// its default to the checks.
Quevalt_Settings scan(const std::vector<std::string> &lines) {
    lkrn_structure_files::File_List_Type list;
    for (const auto &l : lines)
        list.line.push_back(lkrn_text::fit(l, 256));
    // The count is a field of its own beside the vector, so it is taken only after the loop has
    // added the last line.
    list.nlines = static_cast<int>(list.line.size());
    Quevalt_Settings S;
    lkrn_quevalt::Scan_Quevalt_Keywords(list, S);
    return S;
}

// One input line and the checks on the settings it gives; the line also serves as the label of a
// failure.
struct Case {
    const char *line;
    std::function<void(const Quevalt_Settings &)> check;
};

TEST(QuevaltKeywords, OneLineEach) {
    const Case cases[] = {
        {"TITLE  Lithium iron phosphate",
         [](const Quevalt_Settings &S) {
             // The title is all that follows the five letters of the keyword, in upper case: both
             // blanks after TITLE stay, and trim_right takes off only the padding up to 256.
             EXPECT_EQ(lkrn_text::trim_right(S.title), "  LITHIUM IRON PHOSPHATE");
             EXPECT_EQ(S.title.size(), 256u);
         }},
        {"Title LKF from x",
         [](const Quevalt_Settings &S) {
             EXPECT_EQ(lkrn_text::trim_right(S.title), " LKF FROM X");
         }},
        {"DMAX  3.5  2.5",
         [](const Quevalt_Settings &S) {
             EXPECT_FLOAT_EQ(S.dmax, 3.5f);
             EXPECT_FLOAT_EQ(S.dangl, 2.5f);
         }},
        {"DMAX 3.7",
         [](const Quevalt_Settings &S) {
             EXPECT_FLOAT_EQ(S.dmax, 3.7f);
             // With one number on the line, the second limit is zero.
             EXPECT_FLOAT_EQ(S.dangl, 0.0f);
         }},
        {"RESTDA 2.0 100",
         [](const Quevalt_Settings &S) {
             EXPECT_FLOAT_EQ(S.rdmax, 2.0f);
             EXPECT_FLOAT_EQ(S.ramin, 100.0f);
             // RESTDA sets the two limits only; it takes a RESTRAINTS or RESTR_FILE line to ask
             // for the restraints.
             EXPECT_FALSE(S.restraints);
         }},
        {"RESTDA x",
         [](const Quevalt_Settings &S) {
             // A field that is no number leaves both defaults, 2.5 and 45, in place.
             EXPECT_FLOAT_EQ(S.rdmax, 2.5f);
             EXPECT_FLOAT_EQ(S.ramin, 45.0f);
         }},
        {"TOL 0.0005", [](const Quevalt_Settings &S) { EXPECT_FLOAT_EQ(S.tol, 30.0f); }},
        {"TOL 25", [](const Quevalt_Settings &S) { EXPECT_FLOAT_EQ(S.tol, 25.0f); }},
        {"TOL", [](const Quevalt_Settings &S) { EXPECT_FLOAT_EQ(S.tol, 30.0f); }},
        {"MAP", [](const Quevalt_Settings &S) { EXPECT_FALSE(S.bvs_map || S.soft_bvs); }},
        {"MAP20 20 20 LI+1 4.0", [](const Quevalt_Settings &S) { EXPECT_FALSE(S.bvs_map); }},
        {"MAPS 32 32 32 LI+1 4.0", [](const Quevalt_Settings &S) { EXPECT_FALSE(S.bvs_map); }},
        {"MAP 32 32 32 LI+1 4.0 0.1",
         [](const Quevalt_Settings &S) {
             EXPECT_TRUE(S.bvs_map);
             // A MAP line turns the soft parameters on as well, which a BVEL line does not.
             EXPECT_TRUE(S.soft_bvs);
             EXPECT_FALSE(S.bvel_map);
             EXPECT_FLOAT_EQ(S.delta, 0.1f);
         }},
        {"BVEL 40 40 40 LI+1 8.0 1.5",
         [](const Quevalt_Settings &S) {
             EXPECT_TRUE(S.bvel_map);
             EXPECT_FALSE(S.soft_bvs);
             EXPECT_EQ(S.map_div, (std::array<int, 3>{40, 40, 40}));
             EXPECT_EQ(S.test_ion, "LI+1");
             // The symbol is split at its sign: LI+1 gives the element LI and the charge +1.
             EXPECT_EQ(S.test_ion_element, "LI");
             EXPECT_FLOAT_EQ(S.test_ion_charge, 1.0f);
             EXPECT_FLOAT_EQ(S.drmax, 8.0f);
             EXPECT_FLOAT_EQ(S.delta, 1.5f);
         }},
        {"bvel 20,24,28 o-2 6.0",
         [](const Quevalt_Settings &S) {
             // Commas separate the divisions as blanks do.
             EXPECT_EQ(S.map_div, (std::array<int, 3>{20, 24, 28}));
             // The ion is held in upper case and padded to four characters, so O-2 ends in a
             // blank.
             EXPECT_EQ(S.test_ion, "O-2 ");
             EXPECT_FLOAT_EQ(S.test_ion_charge, -2.0f);
             EXPECT_FLOAT_EQ(S.delta, 0.0f);
         }},
        // A symbol without a sign carries no charge.
        {"BVEL 10 10 10 LI 6.0 1.0",
         [](const Quevalt_Settings &S) {
             // The scan still accepts the map line; a run with such an ion stops later, when the
             // species are set.
             EXPECT_TRUE(S.bvel_map);
             EXPECT_FLOAT_EQ(S.test_ion_charge, 0.0f);
         }},
        {"BVEL 10 10",
         [](const Quevalt_Settings &S) {
             // An incomplete line is dropped whole: even the two readable divisions do not replace
             // the default 32.
             EXPECT_EQ(S.map_div, (std::array<int, 3>{32, 32, 32}));
             EXPECT_EQ(S.test_ion, "    ");
             EXPECT_FLOAT_EQ(S.drmax, 4.0f);
         }},
        {"BVELPAR li+1 o-2 5.0 1.17 5.5 0.98 1.94 1.93",
         [](const Quevalt_Settings &S) {
             // BVELPAR begins with the letters of BVEL but must not ask for a map.
             EXPECT_FALSE(S.bvel_map);
             EXPECT_TRUE(S.bvelpar_given);
             ASSERT_EQ(S.n_bvelpar, 1);
             EXPECT_EQ(S.bvelpar_lines[0], "LI+1 O-2 5.0 1.17 5.5 0.98 1.94 1.93");
         }},
        {"BVPARM Ti+4 O-2 1.8 0.37",
         [](const Quevalt_Settings &S) {
             // BVPARM fills the same list as BVPAR.
             ASSERT_EQ(S.n_bvpar, 1);
             EXPECT_EQ(S.bvpar_lines[0], "TI+4 O-2 1.8 0.37");
         }},
        {"RESTR_FILE My_Restraints.tpcr",
         [](const Quevalt_Settings &S) {
             EXPECT_TRUE(S.restraints);
             EXPECT_TRUE(S.restraints_file_given);
             // Unlike the parameter lines, the file name keeps its case, since it may matter to
             // the file system.
             EXPECT_EQ(S.restraints_file, "My_Restraints.tpcr");
         }},
        {"RESTRAINTS",
         [](const Quevalt_Settings &S) {
             EXPECT_TRUE(S.restraints);
             EXPECT_FALSE(S.restraints_file_given);
         }},
        {"DISTANCE", [](const Quevalt_Settings &S) { EXPECT_TRUE(S.list_distances); }},
        {"   vdist", [](const Quevalt_Settings &S) { EXPECT_TRUE(S.vdist); }},
        {"SOFTBVS", [](const Quevalt_Settings &S) { EXPECT_TRUE(S.soft_bvs); }},
        {"OUTMAP",
         [](const Quevalt_Settings &S) {
             EXPECT_TRUE(S.out_map);
             EXPECT_FALSE(S.denscope_format);
         }},
        {"OUTMAP  dscp", [](const Quevalt_Settings &S) { EXPECT_TRUE(S.denscope_format); }},
        {"  KST_CMD  CONN Fe O 0.0 2.3",
         [](const Quevalt_Settings &S) {
             ASSERT_EQ(S.n_viewer_cmd, 1);
             // Viewer commands keep their case too, and lose the blanks around the keyword.
             EXPECT_EQ(S.viewer_cmd[0], "CONN Fe O 0.0 2.3");
         }},
        {"Atom Fe Fe+3 0 0 0",
         [](const Quevalt_Settings &S) {
             // An Atom line is no keyword of this scan, so the defaults stay, 3.2 for dmax among
             // them.
             EXPECT_FLOAT_EQ(S.dmax, 3.2f);
             EXPECT_FALSE(S.restraints || S.vdist || S.bvs_map || S.bvel_map || S.soft_bvs);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // An ASSERT that fails inside a check leaves only that lambda, so the remaining cases
        // still run.
        c.check(scan({c.line}));
    }
}

TEST(QuevaltKeywords, ListsKeepTheirOrderAndGrowPastFifteen) {
    std::vector<std::string> lines = {"BVPAR Ti+4 O-2 1.8", "BVPAR Ti+4 F-1 1.7"};
    for (int k = 1; k <= 20; ++k)
        lines.push_back("BVELPAR L" + std::to_string(k));
    for (int k = 1; k <= 17; ++k)
        lines.push_back("KST_CMD POLY X" + std::to_string(k));
    const Quevalt_Settings S = scan(lines);
    EXPECT_EQ(S.n_bvpar, 2);
    // The count is asserted before the elements are read, since an index past the end would be
    // undefined. Indices start at zero: element 5 is L6.
    ASSERT_EQ(S.n_bvelpar, 20);
    EXPECT_EQ(S.bvelpar_lines[5], "L6");
    EXPECT_EQ(S.bvelpar_lines[19], "L20");
    ASSERT_EQ(S.n_viewer_cmd, 17);
    EXPECT_EQ(S.viewer_cmd[16], "POLY X17");
}

TEST(QuevaltKeywords, LaterLinesOverrideAndMapLineSetsSoftParameters) {
    const Quevalt_Settings S =
        scan({"DMAX 3.0 2.0", "DMAX 2.8 0", "BVEL 20 20 20 LI+1 5.0 0.5", "MAP 10 10 10 AG+1 4.0"});
    EXPECT_FLOAT_EQ(S.dmax, 2.8f);
    // The flags add up: the MAP line does not clear what the BVEL line set. The ion fields are
    // shared, so there the later line wins.
    EXPECT_TRUE(S.bvel_map && S.bvs_map && S.soft_bvs);
    EXPECT_EQ(S.test_ion, "AG+1");
    // The second map line gave no delta: the first one's stays.
    EXPECT_FLOAT_EQ(S.delta, 0.5f);
}

TEST(QuevaltKeywords, CodeDropsTheExtensions) {
    EXPECT_EQ(lkrn_quevalt::Quevalt_Code("abc"), "abc");
    EXPECT_EQ(lkrn_quevalt::Quevalt_Code("abc.lkf"), "abc");
    EXPECT_EQ(lkrn_quevalt::Quevalt_Code("abc.cif"), "abc");
    // The code ends where the first extension starts, so .bak goes with .lkf, while the folder
    // stays.
    EXPECT_EQ(lkrn_quevalt::Quevalt_Code("dir/x.lkf.bak"), "dir/x");
    EXPECT_EQ(lkrn_quevalt::Quevalt_Code("x.cif.lkf"), "x");
}

} // namespace
