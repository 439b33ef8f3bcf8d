// Magnetic CIF writer: its rows, its files as gemmi reads them, and the round trip through
// the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/clock.h"
#include "library/runtime/format.h"
#include "tests/library/magnetic_symmetry/magnetic_spglib_fixture.h"
#include "tests/library/magnetic_symmetry/magnetic_test_support.h"
#include "tests/support/text_table.h"

namespace ms = lkrn_magnetic_symmetry;
using magnetic_test::op_key;
using magnetic_test::Op_Key;

namespace {

using Lines = std::vector<std::string>;

// Holds what the reader returns so that the writer can be given it again. A default-built one is
// not yet an empty record: the tests that want one pass g through Init_Magnetic_Space_Group first.
struct Structure {
    lkrn_crystal_metrics::Cell_Type cell;
    ms::Magnetic_Space_Group_Type g;
    lkrn_atoms::Matom_List_Type atoms;
};

// Does not look at the outcome. The reader reports failure through the global ERR_MagSym, so
// callers check that flag after the call.
Structure read_mcif_structure(const std::string &path) {
    Structure s;
    ms::Read_Magnetic_Cif(path, s.cell, s.g, s.atoms);
    return s;
}

// Runs the writer under a pinned clock and returns its output as lines. The header carries the
// time of writing, so without the pin the output could not equal the kept files. The values {2026,
// 12, 19, 0, 8, 30, 5, 250} come out as "19/12/2026  Time: 08:30:05.250"; the fourth is not shown.
Lines write(const Structure &s, const lkrn_crystal_metrics::Cell_Type *cell = nullptr) {
    lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2026, 12, 19, 0, 8, 30, 5, 250});
    Lines l = magnetic_test::capture(
        [&] { ms::Write_Magnetic_Cif(magnetic_test::Unit, s.cell, s.g, s.atoms, cell); });
    lkrn_runtime::fix_date_and_time(std::nullopt);
    return l;
}

// Compares whole lines, blanks included, so it checks column widths too; where the line stands is
// not checked.
bool has_line(const Lines &l, const std::string &line) {
    return std::find(l.begin(), l.end(), line) != l.end();
}

// A multiset ignores the order of the operators but still counts repeats, so a doubled operator
// cannot stand in for a lost one. Phase is a float and is rounded for the key: -1.0f gives -1.
std::multiset<Op_Key> mcif_write_keys(const ms::Magnetic_Space_Group_Type &g) {
    std::multiset<Op_Key> s;
    for (int i = 0; i < g.Multip; ++i)
        s.insert(op_key(g.SymOp[i].Rot, g.SymOp[i].Tr,
                        static_cast<int>(std::lround(g.MSymOp[i].Phase))));
    return s;
}

std::string data(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/magnetic_symmetry/" + name;
}

// LaMnO3 with two representations, a propagation vector, constraints and long labels.
Structure example() {
    Structure s = read_mcif_structure(data("LaMnO3_MAGNDATA_0.1.mcif"));
    // EXPECT and not ASSERT, because ASSERT_* returns without a value and does not compile in a
    // function that returns a Structure.
    EXPECT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    auto &g = s.g;
    g.standard_setting = true;
    g.OG_number = "62.8.509";
    g.OG_symbol = "Pn'ma'";
    // The lists below run in parallel, one entry per representation. The second one has 0 for its
    // small dimension and mode count and an empty direction, which the writer is expected to show
    // as "?".
    g.n_irreps = 2;
    g.irrep_id = {"mGM4+", "mGM2+"};
    g.irrep_dim = {2, 1};
    g.small_irrep_dim = {1, 0};
    g.irrep_direction = {"special", ""};
    g.irrep_action = {"primary", "secondary"};
    g.irrep_modes_number = {3, 0};
    g.n_kv = 1;
    g.kv = {ms::Vec3f{0.5f, 0.0f, 0.0f}};
    g.kv_label = {"k1"};
    g.m_constr = true;
    auto &a = s.atoms.Atom;
    a[0].Label = "Fe1_long1";
    a[0].Scatt_Symbol = "MFE3";
    a[0].Biso = 0.78957f;
    // At odds with the components on the next lines: the expected moment rows show 1.5, 0 and
    // -2.25 and never 99, so they must come from Sk_Real.
    a[0].Moment = 99.0f;
    a[0].Sk_Real[0] = {1.5f, 0.0f, -2.25f};
    // A nonzero uncertainty is written in brackets, a zero one leaves a plain number with five
    // decimals: 1.5 with 0.02 becomes 1.500(20), -2.25 with 0 becomes -2.25000.
    a[0].Sk_Real_Std[0] = {0.02f, 0.0f, 0.0f};
    a[0].Info = "Fe1_long1 mx,0,mz";
    a[1].Label = "Fe1_long2";
    a[1].Info = "Mn mx";
    a[3].Mult = 0; // no occupancy can be given back
    return s;
}

} // namespace

TEST(WriteMagneticCif, RowsOfTheFile) {
    Structure s = example();
    auto &g = s.g;
    // The row of an operator joins its two texts with the sign of Phase between them, so the three
    // are set together. Ids count from 1, which makes this operator row 2.
    g.MSymOp[1].Phase = -1.0f;
    g.SymopSymb[1] = "-x,y+1/2,-z";
    g.MSymopSymb[1] = "mx,-my,mz";
    // Neither +1 nor -1: the number is still written with a sign, as ",+0" in row 3.
    g.MSymOp[2].Phase = 0.0f;
    s.atoms.Atom[0].Occ = 0.5f;
    s.atoms.Atom[0].Mult = 4;
    s.g.Multip = 8;
    const Lines l = write(s);
    ASSERT_GT(l.size(), 40u);
    EXPECT_EQ(l[4], "#   Date: 19/12/2026  Time: 08:30:05.250");
    EXPECT_EQ(l[6], "data_magnetic_structure");
    EXPECT_TRUE(has_line(l, "_magnetic_space_group_standard_setting  'yes'"));
    EXPECT_TRUE(has_line(l, "_parent_space_group.name_H-M  \"P  n  m  a\""));
    EXPECT_TRUE(has_line(l, "_parent_space_group.IT_number   62"));
    // Not set in example(): this number was read from the source file, so the row depends on the
    // reader as well as the writer.
    EXPECT_TRUE(has_line(l, "_space_group.magn_number_BNS  62.448"));
    EXPECT_TRUE(has_line(l, "_space_group.magn_number_OG 62.8.509"));
    EXPECT_TRUE(has_line(l, "_space_group.magn_name_OG  \"Pn'ma'\""));
    EXPECT_TRUE(has_line(l, "  2 -x,y+1/2,-z,-1 mx,-my,mz"));
    bool plus_zero = false;
    for (const auto &x : l)
        plus_zero = plus_zero || (x.starts_with("  3 ") && x.find(",+0 ") != std::string::npos);
    EXPECT_TRUE(plus_zero);
    EXPECT_TRUE(has_line(l, "mGM4+     2   1   special  primary   3"));
    EXPECT_TRUE(has_line(l, "mGM2+     1   ?   ?  secondary   ?"));
    EXPECT_TRUE(has_line(l, "k1  '1/2,0,0'"));
    EXPECT_TRUE(has_line(l, "_cell_length_b     7.6637(4)"));
    EXPECT_TRUE(has_line(l, "Fe1_long1 mx,0,mz"));
    EXPECT_FALSE(has_line(l, "Mn mx")); // fewer than 8 characters
    // Whole labels, the Uiso of Biso 0.78957 (0.78957 / 78.95683 = 0.0100000215, all its
    // figures), the occupancy 0.5 x 8 / 4.
    EXPECT_TRUE(has_line(l, "Fe1_long1  MFE3  0.0513(7)    0.25000     -0.0095(5)    0.010000021  "
                            "1.00000     4 ."));
    EXPECT_TRUE(has_line(l, "Fe1_long1  1.500(20)   0.00000    -2.25000"));
    // Blank texts keep their columns.
    Structure blank = s;
    // The vector and Natoms are separate counts and have to be changed together.
    blank.atoms.Atom.resize(1);
    blank.atoms.Natoms = 1;
    blank.atoms.Atom[0].Label.clear();
    // Blanks alone count as no text, just as the empty label does: label and symbol become "?",
    // the Wyckoff letter becomes ".".
    blank.atoms.Atom[0].Scatt_Symbol = "  ";
    blank.atoms.Atom[0].Wyckoff = " ";
    const Lines bl = write(blank);
    EXPECT_TRUE(has_line(bl, "?         ?  0.0513(7)    0.25000     -0.0095(5)    0.010000021  "
                             "1.00000     4 ."));
    EXPECT_TRUE(has_line(bl, "?        1.500(20)   0.00000    -2.25000"));
    // Searched in l and not in bl, because the cut to one atom dropped O2. Its Mult of 0 would be
    // the divisor of the occupancy, so "?" is written instead of a number.
    bool unknown_occ = false;
    for (const auto &x : l)
        unknown_occ = unknown_occ || (x.starts_with("O2 ") && x.find(" ?  ") != std::string::npos);
    EXPECT_TRUE(unknown_occ);
}

TEST(WriteMagneticCif, EmptyRecord) {
    Structure s;
    ms::Init_Magnetic_Space_Group(s.g);
    const Lines l = write(s);
    const Lines tail(l.begin() + 29, l.end());
    // The list also fixes what an empty record leaves out: it has no cell, BNS, OG, propagation
    // vector or constraint rows. The loop of representations gets one row of six "?", while the
    // operator and atom loops keep their tags with nothing under them.
    const Lines expected = {"_magnetic_space_group_standard_setting  'no'",
                            "_parent_space_group.name_H-M  \"\"",
                            "_parent_space_group.IT_number    0",
                            "_magnetic_space_group.transform_from_parent_Pp_abc  ''",
                            "_magnetic_space_group.transform_to_standard_Pp_abc  ''",
                            "",
                            "",
                            "loop_",
                            "_irrep_id",
                            "_irrep_dimension",
                            "_small_irrep_dimension",
                            "_irrep_direction_type",
                            "_irrep_action",
                            "_irrep_modes_number",
                            " ?  ?  ?  ?  ?  ?",
                            "",
                            "",
                            "loop_",
                            "_space_group.magn_symop_id",
                            "_space_group.magn_symop_operation_xyz",
                            "_space_group.magn_symop_operation_mxmymz",
                            "",
                            "loop_",
                            "_atom_site_label",
                            "_atom_site_type_symbol",
                            "_atom_site_fract_x",
                            "_atom_site_fract_y",
                            "_atom_site_fract_z",
                            "_atom_site_U_iso_or_equiv",
                            "_atom_site_occupancy",
                            "_atom_site_symmetry_multiplicity",
                            "_atom_site_Wyckoff_label",
                            "",
                            "loop_",
                            "_atom_site_moment_label",
                            "_atom_site_moment_crystalaxis_x",
                            "_atom_site_moment_crystalaxis_y",
                            "_atom_site_moment_crystalaxis_z",
                            ""};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(l[0], "#  --------------------------------------");
    EXPECT_EQ(l[1], "#  Magnetic CIF file generated by Latkern");
    EXPECT_EQ(l[18], "_atomic_positions_source_other    .  ");
    EXPECT_EQ(l[28], " ");

    // The cell of the optional argument when the group has no magnetic cell.
    lkrn_crystal_metrics::Cell_Type c;
    // Only beta differs from 90, so the expected row cannot come from another angle.
    lkrn_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 100, 90}, c);
    const Lines w = write(s, &c);
    EXPECT_TRUE(has_line(w, "_cell_angle_beta   100.00000"));
}

// Files the tests keep under tests/data, read by gemmi (scripts/fixtures/
// magnetic_cif_references.py): each loop holds the values written.
TEST(WriteMagneticCif, FilesAsGemmiReadsThem) {
    Structure full = example(), empty;
    ms::Init_Magnetic_Space_Group(empty.g);
    // The check has two steps. The present output must equal the kept files line by line; only
    // then does the table gemmi made from those files say anything about the writer.
    const std::map<std::string, Lines> files = {{"written_example.mcif", write(full)},
                                                {"written_empty.mcif", write(empty)}};
    // When this variable is set, the kept files are overwritten with the present output before the
    // comparison, which then compares the output with itself. The reference table is only read
    // here and has to be made again separately.
    const char *dump = std::getenv("LATKERN_WRITE_MCIF_FIXTURES");
    for (const auto &[name, lines] : files) {
        if (dump) {
            // The block ends the life of out, which flushes and closes the file before it is
            // opened again for reading.
            std::ofstream out(data(name));
            for (const auto &x : lines)
                out << x << '\n';
        }
        std::ifstream in(data(name));
        Lines kept;
        for (std::string x; std::getline(in, x);)
            kept.push_back(x);
        EXPECT_EQ(lines, kept) << name << " differs from the file the references were made of";
    }

    std::map<std::string, std::string> loops; // file|first tag -> rows
    std::map<std::string, std::string> pairs;
    for (const auto &row :
         test_support::read_text_table("magnetic_symmetry/written_gemmi.txt", '|')) {
        ASSERT_GE(row.size(), 3u);
        // The third field of a loop lists its tags, and the first of them names the loop. With a
        // single tag find gives npos, and substr then keeps the whole text.
        const std::string first = row[2].substr(0, row[2].find(' '));
        if (row[1] == "loop")
            loops[row[0] + "|" + first] = row.size() > 3 ? row[3] : "";
        else
            pairs[row[0] + "|" + row[2]] = row.size() > 3 ? row[3] : "";
    }
    const std::string f = "written_example.mcif|";
    EXPECT_EQ(pairs.count(f + "magnetic_structure"), 1u); // the block code
    EXPECT_EQ(pairs[f + "_exptl_crystal_magnetic_properties_details"], ";\\n;");
    // A loop without rows has the value "", which is also what operator[] would give for an absent
    // loop, so count is needed to tell the two apart.
    EXPECT_EQ(loops.count("written_empty.mcif|_atom_site_label"), 1u);
    EXPECT_EQ(pairs[f + "_space_group.magn_number_BNS"], "62.448");
    EXPECT_EQ(pairs[f + "_parent_space_group.name_H-M"], "\"P  n  m  a\"");
    EXPECT_EQ(pairs[f + "_cell_length_a"], "5.74610(20)");
    EXPECT_EQ(pairs[f + "_magnetic_space_group_standard_setting"], "'yes'");

    // Operators: "id xyz,tr mxmymz" rows give back the record's operators.
    std::stringstream ops(loops[f + "_space_group.magn_symop_id"]);
    std::vector<std::string> op_rows;
    for (std::string x; std::getline(ops, x, ';');)
        op_rows.push_back(x);
    // op_rows is indexed by operator below, so a wrong number of rows has to end the test here.
    ASSERT_EQ(op_rows.size(), static_cast<std::size_t>(full.g.Multip));
    for (int i = 0; i < full.g.Multip; ++i) {
        const std::string tr = std::lround(full.g.MSymOp[i].Phase) < 0 ? "-1" : "+1";
        EXPECT_EQ(op_rows[i], lkrn_runtime::int_text(i + 1) + " " + full.g.SymopSymb[i] + "," + tr +
                                  " " + full.g.MSymopSymb[i]);
    }
    EXPECT_EQ(loops[f + "_irrep_id"], "mGM4+ 2 1 special primary 3;mGM2+ 1 ? ? secondary ?");
    EXPECT_EQ(loops[f + "_magnetic_propagation_vector_seq_id"], "k1 '1/2,0,0'");
    EXPECT_EQ(loops[f + "_magnetic_atom_site_moment_symmetry_constraints_label"],
              "Fe1_long1 mx,0,mz");
    const std::string sites = loops[f + "_atom_site_label"];
    EXPECT_EQ(sites.substr(0, sites.find(';')), "Fe1_long1 MFE3 0.0513(7) 0.25000 -0.0095(5) "
                                                "0.010000021 1.00000 4 .");
    // The leading ";" ends the row before, so the match has to begin at the start of a row.
    EXPECT_NE(sites.find(";Fe1_long2 Mn 0.00000 0.00000 0.50000 0.00000 1.00000 4 ."),
              std::string::npos);
    EXPECT_NE(sites.find(";O2 O 0.3085(5) 0.0408(4) 0.7227(5) 0.00000 ? 0 ."), std::string::npos);
    EXPECT_EQ(loops[f + "_atom_site_moment_label"],
              "Fe1_long1 1.500(20) 0.00000 -2.25000;Fe1_long2 3.87(3) 0.00000 0.00000");
}

TEST(WriteMagneticCif, RoundTrip) {
    Structure s = read_mcif_structure(data("LaMnO3_MAGNDATA_0.1.mcif"));
    ASSERT_FALSE(ms::ERR_MagSym);
    // A blank magnetic text is written "?" and read back as the part its operator implies.
    s.g.MSymopSymb[3].clear();
    const Lines l = write(s);
    const std::string path = testing::TempDir() + "mcif_round_trip.mcif";
    {
        // Closed at the end of the block, so that the reader below finds the complete file.
        std::ofstream out(path);
        for (const auto &x : l)
            out << x << '\n';
    }
    const Structure r = read_mcif_structure(path);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(mcif_write_keys(r.g), mcif_write_keys(s.g));
    // Ties each magnetic matrix to its own space operator, which comparing matrices and operators
    // separately would not do. The sign in the key is fixed at 1, since the comparison above
    // already covers it.
    auto magnetic_parts = [](const ms::Magnetic_Space_Group_Type &g) {
        std::multiset<std::pair<Op_Key, std::array<int, 9>>> m;
        for (int i = 0; i < g.Multip; ++i) {
            std::array<int, 9> r{};
            for (int a = 0; a < 9; ++a)
                r[static_cast<std::size_t>(a)] = g.MSymOp[i].Rot(a / 3, a % 3);
            m.insert({op_key(g.SymOp[i].Rot, g.SymOp[i].Tr, 1), r});
        }
        return m;
    };
    EXPECT_EQ(magnetic_parts(r.g), magnetic_parts(s.g));
    EXPECT_EQ(r.g.MagType, s.g.MagType);
    EXPECT_EQ(r.g.BNS_number, s.g.BNS_number);
    EXPECT_EQ(r.g.BNS_symbol, s.g.BNS_symbol);
    EXPECT_EQ(r.g.Parent_spg, s.g.Parent_spg);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(r.cell.cell[i], s.cell.cell[i]);
        EXPECT_FLOAT_EQ(r.cell.cell_std[i], s.cell.cell_std[i]);
        EXPECT_FLOAT_EQ(r.cell.ang[i], s.cell.ang[i]);
    }
    ASSERT_EQ(r.atoms.Natoms, s.atoms.Natoms);
    // Values come back as written: to the last digit of their uncertainty, or to 1e-5.
    auto near = [](float a, float b, float su) { return std::abs(a - b) <= std::max(su, 1e-5f); };
    for (int k = 0; k < s.atoms.Natoms; ++k) {
        const auto &a = r.atoms.Atom[k], &b = s.atoms.Atom[k];
        EXPECT_EQ(a.Label, b.Label);
        EXPECT_EQ(a.Mult, b.Mult);
        // The file holds the occupancy scaled by Multip / Mult, so an equal Occ shows that the
        // reader takes that factor out again.
        EXPECT_FLOAT_EQ(a.Occ, b.Occ);
        // The moment loop has no column for this total; the reader has to get it from the three
        // components.
        EXPECT_FLOAT_EQ(a.Moment, b.Moment);
        for (int i = 0; i < 3; ++i) {
            // A tenth of the uncertainty: for 0.0513(7) that is 0.00007, more than the 0.00005 by
            // which rounding to four decimals can shift a value.
            EXPECT_TRUE(near(a.X[i], b.X[i], 0.1f * b.X_Std[i])) << a.Label;
            EXPECT_TRUE(near(a.X_Std[i], b.X_Std[i], 0.0f)) << a.Label;
            EXPECT_TRUE(near(a.Sk_Real[0][i], b.Sk_Real[0][i], 0.0f)) << a.Label;
            EXPECT_TRUE(near(a.Sk_Real_Std[0][i], b.Sk_Real_Std[0][i], 0.0f)) << a.Label;
        }
    }
}
