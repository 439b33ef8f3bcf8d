// CORPEX as a process and through its routines: the SO4 group of the PbSO4 CIF oriented by
// three of its atoms, checked against numpy's frame and gemmi's distances
// (scripts/fixtures/make_corpex_fixtures.py); file names, molecule and cell scans, the
// rigid-body blocks against hand-laid lines, and the failures.
#include "tools/corpex/corpex.h"

#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
namespace cx = lkrn_corpex;
namespace mo = lkrn_molecules;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::write_file;
using lkrn_vec3::Vec3;

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "corpex";

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

lkrn_test::Process_Result corpex(const std::vector<std::string> &args,
                                 const std::string &input = {}) {
    return lkrn_test::run_process(CORPEX_PATH, args, fs::current_path(), input);
}

// The index of the line equal to text, from `from` on; -1 when there is none.
int find_line(const std::vector<std::string> &lines, const std::string &text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)] == text)
            return i;
    return -1;
}

struct So4_References {
    std::array<std::array<double, 3>, 3> frame{};
    std::map<std::pair<int, int>, double> dist;
};

So4_References so4_references() {
    So4_References r;
    std::istringstream in(read_file(Data / "so4_references.txt"));
    int row = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "frame") {
            for (double &v : r.frame[static_cast<std::size_t>(row)])
                s >> v;
            ++row;
        } else if (key == "dist") {
            int i = 0, j = 0;
            double d = 0;
            s >> i >> j >> d;
            r.dist[{i, j}] = r.dist[{j, i}] = d;
        }
    }
    return r;
}

constexpr const char *Spherical_Title = " => Spherical internal coordinates r,the,phi";
constexpr const char *Cartesian_Title = " => Cartesian internal coordinates xc,yc,zc";
constexpr const char *Zmatrix_Title = " => Z-matrix type: distance - bond angle - torsion angle";

// The atom lines of a block: from the line after its two headers to the blank line after them.
std::string block_of(const std::vector<std::string> &tpcr, const std::string &title) {
    const int t = find_line(tpcr, title);
    std::string block;
    if (t < 0)
        return block;
    for (auto i = static_cast<std::size_t>(t + 4); i < tpcr.size() && !tpcr[i].empty(); ++i)
        block += tpcr[i] + "\n";
    return block;
}

// The SO4 group of the structure file as the group atoms S1 ... S5.
const std::map<std::string, std::array<double, 3>> So4_Positions{
    {"S1", {0.066, 0.25, 0.6843}},
    {"S2", {-0.09209, 0.25, 0.59528}},
    {"S3", {0.19396, 0.25, 0.54336}},
    {"S4", {0.08098, 0.02715, 0.80844}},
    {"S5", {0.08098, 0.47285, 0.80844}}};

// kstr's positions of the labels asked for after its cycle: x, y, z are the first of each group
// of three numbers under the new parameters.
std::map<std::string, std::array<double, 3>>
kstr_positions(const std::string &listing, const std::map<std::string, std::array<double, 3>> &of,
               int atoms) {
    std::map<std::string, std::array<double, 3>> found;
    const auto out = lines_of(listing);
    const int shifts = find_line(out, " => New parameters, shifts, and standard deviations");
    if (shifts < 0)
        return found;
    for (auto i = static_cast<std::size_t>(shifts);
         i < out.size() && static_cast<int>(found.size()) < atoms; ++i) {
        std::istringstream in(out[i]);
        std::string label;
        in >> label;
        if (!of.count(label) || found.count(label))
            continue;
        std::array<double, 9> v{};
        for (double &x : v)
            in >> x;
        found[label] = {v[0], v[3], v[6]};
    }
    return found;
}

class Corpex_Test : public testing::Test {
protected:
    void SetUp() override { cx::Reset_Corpex(); }
    void TearDown() override {
        cx::Close_Files();
        cx::Reset_Corpex();
    }
    lkrn_test::Scratch_Dir dir;
};

TEST_F(Corpex_Test, So4GroupOrientedByItsAtoms) {
    fs::copy_file(Data / "so4.lkf", "so4.lkf");
    const auto r = corpex({"so4"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, " => Number of molecules read:  1\n"
                           "        Name of molecule # 1: SO4\n"
                           "        Type of coordinates : F\n"));
    EXPECT_TRUE(has(r.out, " => Program finished ... see output file: so4.tpcr\n"));
    const auto lines = lines_of(read_file("so4.tpcr"));
    const std::string hyphens = "  " + std::string(70, '-');
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], hyphens);
    EXPECT_EQ(lines[1], "  PROGRAM CORPEX: Conversion of molecules to rigid bodies for Kestrand");
    EXPECT_EQ(lines[2], hyphens);
    EXPECT_EQ(lines[3].substr(0, 19), std::string(18, ' ') + "(");
    EXPECT_EQ(lines[4], std::string(18, ' '));
    EXPECT_EQ(lines[5], "  Information about the unit cell and reference frames: ");

    // The frame listing: its rows against numpy's frame, the points and the cell's matrix.
    const int head = find_line(lines, " => INPUT MOLECULE # 1");
    ASSERT_GT(head, 6);
    EXPECT_EQ(lines[static_cast<std::size_t>(head - 1)], "");
    EXPECT_EQ(lines[static_cast<std::size_t>(head + 1)],
              "  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
    EXPECT_EQ(lines[static_cast<std::size_t>(head + 2)],
              "  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
    EXPECT_EQ(lines[static_cast<std::size_t>(head + 3)], "");
    EXPECT_EQ(lines[static_cast<std::size_t>(head + 4)],
              " => Euler Matrix (get_euler_from_fract)                      Input Points        "
              "              Fractional to Cartesian");
    const So4_References ref = so4_references();
    const std::array<std::array<double, 3>, 3> points{
        {{-0.09209, 0.25, 0.59528}, {0.19396, 0.25, 0.54336}, {0.066, 0.25, 0.6843}}};
    const std::array<double, 3> cell{8.46468, 5.388, 6.94678};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string &row = lines[static_cast<std::size_t>(head + 5) + k];
        ASSERT_EQ(row.size(), 120u);
        std::array<double, 9> v{};
        for (std::size_t c = 0; c < 9; ++c) {
            EXPECT_EQ(row.substr(40 * (c / 3), 10), std::string(10, ' '));
            v[c] = std::stod(row.substr(40 * (c / 3) + 10 + 10 * (c % 3), 10));
        }
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(v[c], ref.frame[k][c], 1e-5) << k << c;
            EXPECT_NEAR(v[3 + c], points[k][c], 1e-6);
            EXPECT_NEAR(v[6 + c], k == c ? cell[k] : 0.0, 1e-5);
        }
    }
    const int output = find_line(lines, " => OUTPUT MOLECULE # 1");
    ASSERT_GT(output, head);
    const std::string text = read_file("so4.tpcr");
    EXPECT_EQ(count(text, " =>  MOLECULE of name :  SO4"), 5);
    for (const char *kind : {"SPHERICAL", "FRACTIONAL", "CARTESIAN", "Z-MATRIX"})
        EXPECT_TRUE(has(text, std::string("Type of Molecular description: ") + kind)) << kind;
    // Three blocks of 5 frame lines and four lines for each of the five atoms.
    for (const char *title : {Spherical_Title, Cartesian_Title, Zmatrix_Title}) {
        SCOPED_TRACE(title);
        const int t = find_line(lines, title, output);
        ASSERT_GT(t, output);
        EXPECT_EQ(lines[static_cast<std::size_t>(t - 1)], "");
        const int end = t - 1 + 5 + 4 * 5;
        ASSERT_LE(end, static_cast<int>(lines.size()));
        EXPECT_TRUE(end == static_cast<int>(lines.size()) ||
                    lines[static_cast<std::size_t>(end)].empty());
        EXPECT_EQ(lines[static_cast<std::size_t>(end - 4)].substr(0, 4), "S5  ");
    }

    // The numbers, through the routines: every r the S-O distance, the Cartesian form
    // placed back through the cell, centre S and numpy's frame, the Z-matrix bond lengths.
    ASSERT_EQ(cx::corpex_main({"so4"}), 0);
    ASSERT_EQ(cx::Failed_Kind, cx::Kind_None);
    const mo::Molecule_Type &input = cx::Molecule_List[0];
    ASSERT_EQ(cx::Mol_Spherical.N_Atoms, 5);
    for (int j = 2; j <= 5; ++j)
        EXPECT_NEAR(cx::Mol_Spherical.Atom_Coord[static_cast<std::size_t>(j - 1)][0],
                    ref.dist.at({1, j}), 1e-4)
            << j;
    const auto &orth_cr = cx::Crystal_Cell.Orth_Cr_cel;
    for (std::size_t a = 0; a < 5; ++a) {
        const Vec3 &xc = cx::Mol_Cartesian.Atom_Coord[a];
        for (std::size_t i = 0; i < 3; ++i) {
            double frac = input.Atom_Coord[0][i];
            for (std::size_t k = 0; k < 3; ++k) {
                double rotated = 0;
                for (std::size_t c = 0; c < 3; ++c)
                    rotated += ref.frame[k][c] * xc[c];
                frac += orth_cr(static_cast<int>(i), static_cast<int>(k)) * rotated;
            }
            EXPECT_NEAR(frac, input.Atom_Coord[a][i], 1e-5) << a << i;
        }
    }
    // The Z-matrix form, with its own orientation, places the atoms where they were.
    mo::Molecule_Type back;
    mo::init_err_molec();
    mo::Zmatrix_to_Fractional(cx::Mol_Zmatrix, cx::Crystal_Cell, &back);
    ASSERT_FALSE(mo::ERR_Molec) << mo::ERR_Molec_Mess;
    for (std::size_t a = 0; a < 5; ++a)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(back.Atom_Coord[a][i], input.Atom_Coord[a][i], 1e-5) << a << i;
    for (std::size_t a = 1; a < 5; ++a) {
        const int to = cx::Mol_Zmatrix.Atom_Connect[a][0];
        ASSERT_GE(to, 1);
        EXPECT_NEAR(cx::Mol_Zmatrix.Atom_Coord[a][0], ref.dist.at({static_cast<int>(a + 1), to}),
                    1e-4)
            << a;
    }
}

// The Cartesian block as CORPEX writes it goes into a control file of the PbSO4 neutron
// data (GSAS-II licence, LICENCE-PbSO4.txt) in place of its marker line: kstr reads the
// group and places its atoms at the molecule's positions, those of the GSAS-II refinement.
// The molecule's labels S, O1 ... O3m say nothing of a group, so CORPEX numbers them. The
// group lies on the mirror of P n m a: every atom's occupancy is its share of the general
// position (gemmi's images, so4_references.txt), whether the block lists O3's mirror partner
// or not, and kstr finds the cell's content of four PbSO4, 4 x 303.2626 (Pb 207.2, S 32.065,
// O 15.9994).
// The SiO4 tetrahedron of quartz on hexagonal axes: the blocks' internal coordinates give
// numpy's distances (scripts/fixtures/make_corpex_fixtures.py), the Cartesian ones between
// every two atoms, the spherical radii from Si, and the fractional columns are the input's.
TEST_F(Corpex_Test, Sio4OfQuartzOnHexagonalAxes) {
    fs::copy_file(Data / "sio4.lkf", "sio4.lkf");
    const auto r = corpex({"sio4"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::map<std::pair<int, int>, double> dist;
    {
        std::istringstream in(read_file(Data / "sio4_references.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            std::string key;
            int i = 0, j = 0;
            double d = 0;
            if (w >> key >> i >> j >> d && key == "dist")
                dist[{i, j}] = d;
        }
    }
    ASSERT_EQ(dist.size(), 10u);
    const auto lines = lines_of(read_file("sio4.tpcr"));
    const std::vector<std::string> input = lines_of(read_file("sio4.lkf"));
    // Atom i's four lines of a block, from its title.
    const auto atom = [&](const char *title, int i) {
        const int t = find_line(lines, title);
        EXPECT_GT(t, 0) << title;
        return static_cast<std::size_t>(t + 4 + 4 * (i - 1));
    };
    const auto number = [](const std::string &line, std::size_t from, std::size_t width) {
        return std::stod(line.substr(from, width));
    };
    std::vector<std::array<double, 3>> xc;
    for (int i = 1; i <= 5; ++i) {
        const std::size_t a = atom(Cartesian_Title, i);
        ASSERT_LT(a + 2, lines.size());
        const std::string &c = lines[a + 2];
        xc.push_back({number(c, 2, 9), number(c, 11, 9), number(c, 20, 9)});
        // The fractional columns of line a are the input's.
        std::istringstream w(input[static_cast<std::size_t>(2 + i)]);
        std::string label, symbol;
        double x = 0, y = 0, z = 0;
        w >> label >> symbol >> x >> y >> z;
        EXPECT_NEAR(number(lines[a], 11, 9), x, 1e-5) << lines[a];
        EXPECT_NEAR(number(lines[a], 20, 9), y, 1e-5) << lines[a];
        EXPECT_NEAR(number(lines[a], 29, 9), z, 1e-5) << lines[a];
        if (i > 1) {
            const std::string &s = lines[atom(Spherical_Title, i) + 2];
            EXPECT_NEAR(number(s, 2, 9), dist.at({1, i}), 2e-5) << s;
        }
    }
    // Si at the origin, O1 up the z axis (P1 - P3), O2 in the xz plane on the side of +x.
    EXPECT_NEAR(std::hypot(xc[0][0], xc[0][1], xc[0][2]), 0.0, 1e-5);
    EXPECT_NEAR(xc[1][2], dist.at({1, 2}), 1e-3);
    EXPECT_GT(xc[2][0], 0.0);
    EXPECT_NEAR(xc[2][1], 0.0, 1e-3);
    for (const auto &[ij, d] : dist) {
        const auto &p = xc[static_cast<std::size_t>(ij.first - 1)];
        const auto &q = xc[static_cast<std::size_t>(ij.second - 1)];
        EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), d, 2e-3)
            << ij.first << " " << ij.second;
    }
}

TEST_F(Corpex_Test, KstrReadsTheCartesianBlock) {
    std::map<std::pair<int, int>, double> share;
    {
        std::istringstream in(read_file(Data / "so4_references.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream s(line);
            std::string key;
            int n = 0, i = 0;
            double v = 0;
            if (s >> key >> n >> i >> v && key == "share")
                share[{n, i}] = v;
        }
    }
    const std::string so4 = read_file(Data / "so4.lkf");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                  "PBSO4.CWN");
    for (const int atoms : {5, 4}) {
        SCOPED_TRACE(std::to_string(atoms) + " atoms");
        std::string lkf = so4;
        if (atoms == 4) {
            lkf.replace(lkf.find("MOLE 5"), 6, "MOLE 4");
            const std::size_t mirror = lkf.find("  O3m");
            lkf.erase(mirror, lkf.find('\n', mirror) + 1 - mirror);
        }
        write_file("so4.lkf", lkf);
        const auto r = corpex({"so4"});
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string renamed = atoms == 5 ? "  O3m -> S5\n" : "\n";
        EXPECT_TRUE(has(r.out, " => Atoms renamed in the rigid-body blocks (a group's atoms share "
                               "their letters; the origin atom's number is 1):\n"
                               "     S -> S1  O1 -> S2  O2 -> S3  O3 -> S4" +
                                   renamed));
        const auto tpcr = lines_of(read_file("so4.tpcr"));
        for (const char *title : {Spherical_Title, Cartesian_Title, Zmatrix_Title}) {
            SCOPED_TRACE(title);
            const int t = find_line(tpcr, title);
            ASSERT_GT(t, 0);
            for (int i = 1; i <= atoms; ++i) {
                const std::string &line = tpcr[static_cast<std::size_t>(t + 4 * i)];
                ASSERT_EQ(line.substr(0, 4), "S" + std::to_string(i) + "  ");
                EXPECT_NEAR(std::stod(line.substr(47, 9)), share.at({atoms, i}), 1e-5) << i;
            }
        }
        const std::string block = block_of(tpcr, Cartesian_Title);
        std::string pcr = read_file(Data / "pbso4n_corpex.pcr");
        const std::size_t marker = pcr.find("@CORPEX@\n");
        ASSERT_NE(marker, std::string::npos);
        pcr.replace(marker, 9, block);
        // Nat: Pb and the group's atoms.
        const std::size_t nat = pcr.find("\n   6   0   0   4");
        ASSERT_NE(nat, std::string::npos);
        pcr[nat + 4] = static_cast<char>('1' + atoms);
        write_file("rb.pcr", pcr);
        const auto k = lkrn_test::run_process(KSTR_PATH, {"rb"}, fs::current_path());
        ASSERT_EQ(k.status, 0) << k.out;

        const std::string listing = read_file("rb.out");
        const std::string atz = " the program has calculated: ";
        const std::size_t at = listing.find(atz);
        ASSERT_NE(at, std::string::npos);
        EXPECT_NEAR(std::stod(listing.substr(at + atz.size(), 14)), 4 * 303.2626, 0.05);
        const auto placed = kstr_positions(listing, So4_Positions, atoms);
        EXPECT_EQ(static_cast<int>(placed.size()), atoms);
        for (const auto &[label, x] : placed)
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(x[c], So4_Positions.at(label)[c], 2e-4) << label << " " << c;
    }
}

// The block in a phase whose free atoms carry the labels a CIF gives them (Pb1, O1): kstr reads
// it, finds the cell's content of four PbSO4 (4 x 303.2626, O1 has no occupancy) and reads its
// own written-back file again. A free atom with the group's letters (S6 beside S1 ... S5) is
// refused naming the atom, the group and the rule.
TEST_F(Corpex_Test, KstrReadsTheBlockBesideUsualLabels) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                  "PBSO4.CWN");
    write_file("so4.lkf", read_file(Data / "so4.lkf"));
    ASSERT_EQ(corpex({"so4"}).status, 0);
    const auto tpcr = lines_of(read_file("so4.tpcr"));
    const int title = find_line(tpcr, Cartesian_Title);
    ASSERT_GT(title, 0);
    std::string block;
    for (auto i = static_cast<std::size_t>(title + 4); i < tpcr.size() && !tpcr[i].empty(); ++i)
        block += tpcr[i] + "\n";
    const auto free_atom = [](const std::string &label, const std::string &type) {
        return lkrn_text::fit(label, 7) + lkrn_text::fit(type, 4) +
               "   0.10000  0.10000  0.10000  0.50000  0.00000   0   0   0    0\n"
               "                   0.00     0.00     0.00     0.00     0.00\n";
    };
    const std::string pb = "Pb     Pb       0.18820";
    const std::string pcr = read_file(Data / "pbso4n_corpex.pcr");
    ASSERT_NE(pcr.find(pb), std::string::npos);
    // The phase with its atoms: Nat, then the lines in place of the marker.
    const auto phase = [&](int nat, const std::string &after_pb, const std::string &atoms) {
        std::string f = pcr;
        const std::size_t at_pb = f.find(pb);
        f.replace(at_pb, 7, "Pb1    ");
        // After Pb1's codeword line, the line after its atom line.
        f.insert(f.find('\n', f.find('\n', at_pb) + 1) + 1, after_pb);
        f.replace(f.find("@CORPEX@\n"), 9, atoms);
        f[f.find("\n   6   0   0   4") + 4] = static_cast<char>('0' + nat);
        return f;
    };
    write_file("rb.pcr", phase(7, free_atom("O1", "O"), block));
    auto k = lkrn_test::run_process(KSTR_PATH, {"rb"}, fs::current_path());
    ASSERT_EQ(k.status, 0) << k.out;
    const std::string listing = read_file("rb.out");
    const std::string atz = " the program has calculated: ";
    const std::size_t at = listing.find(atz);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(listing.substr(at + atz.size(), 14)), 4 * 303.2626, 0.05);
    k = lkrn_test::run_process(KSTR_PATH, {"rb"}, fs::current_path());
    EXPECT_EQ(k.status, 0) << k.out;

    write_file("clash.pcr", phase(8, "", block + free_atom("S6", "S") + free_atom("O1", "O")));
    k = lkrn_test::run_process(KSTR_PATH, {"clash"}, fs::current_path());
    EXPECT_EQ(k.status, 1);
    EXPECT_TRUE(has(k.out, " => Rigid-body atom S6: its label makes it a member of group S1, but "
                           "no internal coordinates follow\n"
                           " =>     (a group's atoms carry its head's letters and a number other "
                           "than 1; a free atom needs other letters, or no number)\n"))
        << k.out;
}

// The three points of an XYZ_FRAME line give polar angles, and the blocks hand them to kstr as
// such, whatever letter a MOLEX block gave the molecule: the blocks are those of the plain MOLE
// block, the listing names polar angles, and kstr places the group from each block where the
// structure file has it. An Euler letter used to turn the angles into another matrix, and kstr
// put the oxygens of the spherical and Cartesian blocks 1 to 2 A from their sites.
TEST_F(Corpex_Test, FrameAnglesArePolarWhateverTheMoleculeBlockSays) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                  "PBSO4.CWN");
    const std::string so4 = read_file(Data / "so4.lkf");
    const std::string head = "MOLE 5 SO4 F\n";
    ASSERT_NE(so4.find(head), std::string::npos);
    std::map<std::string, std::string> reference;
    for (const char *molex : {"", " 0.5 0.5 0.5 10 20 30 P NNN\n 0 0 0 0 0 0\n",
                              " 0.5 0.5 0.5 10 20 30 E NNN\n 0 0 0 0 0 0\n",
                              " 0.1 0.2 0.3 -75 140 -20 e NNN\n 0 0 0 0 0 0\n"}) {
        SCOPED_TRACE(molex);
        std::string lkf = so4;
        if (*molex)
            lkf.replace(lkf.find(head), head.size(), "MOLEX 5 SO4 F\n" + std::string(molex));
        write_file("so4.lkf", lkf);
        const auto r = corpex({"so4"});
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string text = read_file("so4.tpcr");
        EXPECT_TRUE(has(text, "Orientation POLAR angles (PHI,THE,CHI)"));
        EXPECT_FALSE(has(text, "EULER"));
        const auto tpcr = lines_of(text);
        for (const char *title : {Spherical_Title, Cartesian_Title, Zmatrix_Title}) {
            SCOPED_TRACE(title);
            const std::string block = block_of(tpcr, title);
            ASSERT_FALSE(block.empty());
            if (!*molex)
                reference[title] = block;
            EXPECT_EQ(block, reference[title]);
            std::string pcr = read_file(Data / "pbso4n_corpex.pcr");
            pcr.replace(pcr.find("@CORPEX@\n"), 9, block);
            pcr[pcr.find("\n   6   0   0   4") + 4] = '6';
            write_file("rb.pcr", pcr);
            const auto k = lkrn_test::run_process(KSTR_PATH, {"rb"}, fs::current_path());
            ASSERT_EQ(k.status, 0) << k.out;
            const auto placed = kstr_positions(read_file("rb.out"), So4_Positions, 5);
            EXPECT_EQ(placed.size(), 5u);
            for (const auto &[label, x] : placed)
                for (std::size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(x[c], So4_Positions.at(label)[c], 2e-4) << label << " " << c;
        }
    }
}

// Every form CORPEX lists of a molecule placed by a MOLEX block keeps angles that give its
// listed matrix again in the convention the listing names, the Z-matrix form included: the
// Z-matrix form of an Euler molecule used to list polar angles as Euler ones.
TEST_F(Corpex_Test, ListedAnglesGiveTheListedMatrix) {
    std::string so4 = read_file(Data / "so4.lkf");
    so4.erase(so4.find("XYZ_FRAME"));
    const std::string head = "MOLE 5 SO4 F\n";
    for (const char rotation : {'E', 'P'}) {
        SCOPED_TRACE(rotation);
        std::string lkf = so4;
        lkf.replace(lkf.find(head), head.size(),
                    std::string("MOLEX 5 SO4 F\n 0.066 0.25 0.6843 -40 70 130 ") + rotation +
                        " NNN\n 0 0 0 0 0 0\n");
        write_file("so4.lkf", lkf);
        ASSERT_EQ(corpex({"so4"}).status, 0);
        const auto tpcr = lines_of(read_file("so4.tpcr"));
        const std::string angles = rotation == 'E' ? "   Orientation EULER angles (alp,bet,gam): "
                                                   : "   Orientation POLAR angles (PHI,THE,CHI): ";
        int forms = 0;
        for (std::size_t i = 0; i < tpcr.size(); ++i) {
            if (tpcr[i].rfind("   Orientation ", 0) != 0)
                continue;
            ASSERT_EQ(tpcr[i].rfind(angles, 0), 0u) << tpcr[i];
            std::istringstream in(tpcr[i].substr(angles.size()));
            std::array<float, 3> a{};
            in >> a[0] >> a[1] >> a[2];
            lkrn_vec3::Mat3 e{};
            mo::Get_Euler_Matrix(rotation, a[0], a[1], a[2], e);
            std::size_t j = i;
            while (j < tpcr.size() && !has(tpcr[j], "=> Euler Matrix of molecule"))
                ++j;
            ASSERT_LT(j + 3, tpcr.size());
            for (std::size_t r = 0; r < 3; ++r) {
                std::istringstream row(tpcr[j + 1 + r]);
                for (std::size_t c = 0; c < 3; ++c) {
                    float v = 0;
                    row >> v;
                    EXPECT_NEAR(v, e(r, c), 2e-5f) << tpcr[i] << " " << r << c;
                }
            }
            ++forms;
        }
        // The molecule read, its Cartesian and its Z-matrix forms.
        EXPECT_EQ(forms, 3);
    }
}

// A linear group inside a molecule (C-C#C-C, the end hydrogens off the axis): the Z-matrix
// block gives every atom a torsion atom off the line of its other two references, so kstr
// builds the group from it, and from the other blocks, where the structure file has its
// atoms. The torsion atoms used to lie on the triple bond's line, and kstr stopped with
// "Z-matrix rigid-body group RGB_C cannot be built".
TEST_F(Corpex_Test, KstrBuildsALinearGroupFromEveryBlock) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                  "PBSO4.CWN");
    const std::array<double, 3> cell{8.46468, 5.388, 6.94678};
    const std::array<std::array<double, 3>, 6> cartesian{{{0, 0, 0},
                                                          {-0.36, 1.03, 0},
                                                          {1.46, 0, 0},
                                                          {2.67, 0, 0},
                                                          {4.13, 0, 0},
                                                          {4.49, 0.51, 0.89}}};
    const char *species[] = {"C", "H", "C", "C", "C", "H"};
    // Turned by 30 degrees about c and put at a general position of P n m a.
    const double c30 = std::cos(30.0 * 3.14159265358979 / 180.0), s30 = 0.5;
    std::map<std::string, std::array<double, 3>> sites;
    std::string lkf = "CELL 8.46468 5.38800 6.94678 90 90 90\nSpgr P n m a\nMOLE 6 BUTYNE F\n";
    for (std::size_t i = 0; i < cartesian.size(); ++i) {
        const auto &p = cartesian[i];
        const std::array<double, 3> f{0.3 + (c30 * p[0] - s30 * p[1]) / cell[0],
                                      0.1 + (s30 * p[0] + c30 * p[1]) / cell[1],
                                      0.2 + p[2] / cell[2]};
        sites["C" + std::to_string(i + 1)] = f;
        lkf +=
            lkrn_runtime::write_fmt("(2x,a,i0,1x,a,3f12.7)", {species[i], static_cast<int>(i) + 1,
                                                              species[i], f[0], f[1], f[2]}) +
            "\n";
    }
    const auto point = [&](const char *label) {
        const auto &f = sites.at(label);
        return lkrn_runtime::write_fmt("(3f12.7)", {f[0], f[1], f[2]});
    };
    lkf += "XYZ_FRAME" + point("C3") + point("C2") + point("C1") + "\n";
    write_file("yne.lkf", lkf);
    const auto r = corpex({"yne"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto tpcr = lines_of(read_file("yne.tpcr"));
    for (const char *title : {Spherical_Title, Cartesian_Title, Zmatrix_Title}) {
        SCOPED_TRACE(title);
        const std::string block = block_of(tpcr, title);
        ASSERT_FALSE(block.empty());
        std::string pcr = read_file(Data / "pbso4n_corpex.pcr");
        pcr.replace(pcr.find("@CORPEX@\n"), 9, block);
        pcr[pcr.find("\n   6   0   0   4") + 4] = '7';
        write_file("rb.pcr", pcr);
        const auto k = lkrn_test::run_process(KSTR_PATH, {"rb"}, fs::current_path());
        ASSERT_EQ(k.status, 0) << k.out;
        const auto placed = kstr_positions(read_file("rb.out"), sites, 6);
        EXPECT_EQ(placed.size(), 6u);
        for (const auto &[label, x] : placed)
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(x[c] * cell[c], sites.at(label)[c] * cell[c], 2e-3)
                    << label << " " << c;
    }
}

TEST_F(Corpex_Test, FileNames) {
    struct Case {
        std::vector<std::string> words;
        std::string input, output;
    };
    for (const Case &c :
         std::vector<Case>{{{"abc"}, "abc.lkf", "abc.tpcr"},
                           {{"abc", "out"}, "abc.lkf", "out.tpcr"},
                           {{"abc.lkf", "res.old"}, "abc.lkf", "res.tpcr"},
                           {{"abc", "dir.old/x"}, "abc.lkf", "dir.old/x.tpcr"},
                           {{"data.txt"}, "data.txt", "data.tpcr"},
                           {{"../run.1/abc"}, "../run.1/abc.lkf", "../run.1/abc.tpcr"},
                           {{"./a.b/c.d.lkf"}, "./a.b/c.d.lkf", "./a.b/c.tpcr"}}) {
        SCOPED_TRACE(c.input + " " + c.output);
        cx::Get_File_Names(c.words);
        EXPECT_FALSE(cx::File_Names_Error);
        EXPECT_EQ(cx::Input_File_Name, c.input);
        EXPECT_EQ(cx::Output_File_Name, c.output);
    }
    cx::Get_File_Names({"a", "b", "c"});
    EXPECT_TRUE(cx::File_Names_Error);

    // The prompts, when the command line has no word.
    fs::copy_file(Data / "so4.lkf", "so4.lkf");
    auto r = corpex({}, "so4\nsulfate\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, " =>  Input Data File (.lkf ):  => Output Data File (.tpcr): "));
    EXPECT_TRUE(fs::exists("sulfate.tpcr"));

    r = corpex({"so4", "x", "y"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " => No molecule is loaded!... program interrupted!\n");
    EXPECT_FALSE(fs::exists("so4.tpcr"));
    EXPECT_FALSE(fs::exists("x.tpcr"));
}

// Z-matrix molecules of three atoms, without a frame or a cell.
std::string zmatrix_block(int n) {
    return "MOLE 3 W" + std::to_string(n) +
           " Z\n  O1 O 0 0 0\n  H1 H 0.96 0 0 1 0 0\n  H2 H 0.96 104.5 0 1 2 0\n";
}

// A torsion written past the range the reader folds into (600, folded once to 240) is the
// torsion -120: the spherical and Cartesian forms are those of the same chain written with
// -120. They used to be its mirror image.
TEST_F(Corpex_Test, TorsionsPastOneTurnGiveTheSameChain) {
    const auto forms = [&](const char *torsion) {
        write_file("t.lkf", std::string("MOLE 5 CHAIN Z\n  C1 C 0 0 0\n  C2 C 1.53 0 0 1 0 0\n"
                                        "  C3 C 1.53 112 0 2 1 0\n  C4 C 1.53 112 ") +
                                torsion + " 3 2 1\n  C5 C 1.53 109 60 4 3 2\n");
        EXPECT_EQ(corpex({"t"}).status, 0);
        const std::string text = read_file("t.tpcr");
        const std::size_t at = text.find("Type of Molecular description: SPHERICAL");
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    const std::string reference = forms("-120");
    ASSERT_TRUE(has(reference, "CARTESIAN COORDINATES"));
    for (const char *torsion : {"240", "600", "-480"}) {
        SCOPED_TRACE(torsion);
        EXPECT_EQ(forms(torsion), reference);
    }
}

TEST_F(Corpex_Test, TenMoleculesAtMost) {
    std::string text;
    for (int n = 1; n <= 10; ++n)
        text += zmatrix_block(n);
    write_file("many.lkf", text);
    const auto r = corpex({"many"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, " => Number of molecules read: 10\n"));
    EXPECT_TRUE(has(r.out, "        Name of molecule #10: W10\n"));
    // Without a cell and frames: the Z-matrix, spherical and Cartesian forms of each.
    EXPECT_EQ(count(r.out, " => Transformation from Z-matrix to cartesian of molecule #"), 10);
    EXPECT_TRUE(has(r.out, " => No cell given in the file"));
    const std::string out = read_file("many.tpcr");
    EXPECT_EQ(count(out, "Type of Molecular description: CARTESIAN"), 10);
    EXPECT_FALSE(has(out, "Metric information"));
    EXPECT_FALSE(has(out, Spherical_Title));
    // An eleventh, or more, is left out, said once by the line of the first left out: the
    // first ten are read and converted as before.
    const std::size_t line = lkrn_test::lines_of(text).size() + 1;
    for (const std::string &after : {zmatrix_block(11), zmatrix_block(11) + zmatrix_block(12)}) {
        SCOPED_TRACE(after);
        write_file("many.lkf", text + after);
        const auto more = corpex({"many"});
        EXPECT_EQ(more.status, 0) << more.out;
        const std::string said = " => many.lkf, line " + std::to_string(line) +
                                 ": molecule 11 (\"W11\"): at most 10 molecules can be "
                                 "converted: the molecules after the tenth are left out\n";
        EXPECT_TRUE(has(more.out, said)) << more.out;
        EXPECT_EQ(count(more.out, "at most 10 molecules"), 1) << more.out;
        EXPECT_TRUE(has(more.out, " => Number of molecules read: 10\n"));
        EXPECT_EQ(read_file("many.tpcr"), out);
    }
}

TEST_F(Corpex_Test, CellLinesInAnyCaseTheLastValidWins) {
    for (const char *line : {"CELL 5 6 7 90 90 90", "Cell 5 6 7 90 90 90", "cel 5 6 7 90 90 90"}) {
        SCOPED_TRACE(line);
        cx::Reset_Corpex();
        write_file("c.lkf", std::string(line) + "\n" + zmatrix_block(1));
        cx::Get_File_Names({"c"});
        ASSERT_TRUE(cx::read_molecule());
        cx::Close_Files();
        EXPECT_TRUE(cx::Cell_Given);
        EXPECT_FLOAT_EQ(cx::Crystal_Cell.cell[1], 6.0f);
    }
    cx::Reset_Corpex();
    write_file("c.lkf",
               "CELL 3 3 3 90 90 90\n" + zmatrix_block(1) + "  cell 4 4 4 90 90 90\nCELL 1 2 3\n");
    cx::Get_File_Names({"c"});
    ASSERT_TRUE(cx::read_molecule());
    EXPECT_TRUE(cx::Cell_Given);
    EXPECT_FLOAT_EQ(cx::Crystal_Cell.cell[0], 4.0f);
    EXPECT_EQ(cx::Crystal_Cell.CartType, 'A');
}

TEST_F(Corpex_Test, FrameLinesBelongToTheBlockBeforeThem) {
    write_file("f.lkf", "XYZ_FRAME 9 9 9 9 9 9 9 9 9\n" + zmatrix_block(1) +
                            "XYZ_Frame 1 2 3\n"
                            "  xyz_frame 0.1 0.2 0.3  0.4 0.5 0.6  0.7 0.8 0.9\n"
                            "XYZ_FRAME 1 1 1 2 2 2 3 3 3\n" +
                            zmatrix_block(2) + zmatrix_block(3) + "Xyz_frame 1 0 0 0 1 0 0 0 0\n");
    cx::Get_File_Names({"f"});
    ASSERT_TRUE(cx::read_molecule());
    ASSERT_EQ(cx::N_Molecules, 3);
    EXPECT_TRUE(cx::Xyz_Frame_Given[0]);
    EXPECT_FLOAT_EQ(cx::Xyz_Frame_P1[0][0], 0.1f);
    EXPECT_FLOAT_EQ(cx::Xyz_Frame_P2[0][1], 0.5f);
    EXPECT_FLOAT_EQ(cx::Xyz_Frame_P3[0][2], 0.9f);
    EXPECT_FALSE(cx::Xyz_Frame_Given[1]);
    EXPECT_TRUE(cx::Xyz_Frame_Given[2]);
    EXPECT_FLOAT_EQ(cx::Xyz_Frame_P2[2][1], 1.0f);
    cx::Close_Files();

    // Through the program: the frame line passed over is named with its line.
    const auto r = corpex({"f"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, " => f.lkf, line 6: the XYZ_FRAME line does not give nine numbers "
                           "and is passed over\n"))
        << r.out;
    EXPECT_EQ(count(r.out, "XYZ_FRAME line does not give"), 1);

    // A fraction reads its numerator and ends the read: the points (0, 0, 0), (1, 0, 0) and
    // (0, 0, 0) were taken for the frame.
    write_file("g.lkf", zmatrix_block(1) + "XYZ_FRAME 0 0 0  1/2 0 0  0 1/2 0\n");
    const auto g = corpex({"g"});
    EXPECT_EQ(g.status, 0) << g.out;
    EXPECT_TRUE(has(g.out, " => g.lkf, line 5: the XYZ_FRAME line does not give nine numbers "
                           "and is passed over\n"))
        << g.out;
}

// Files that give no molecule: status 1, the reader's message once after the file and the line
// it stopped at, then the no-molecule message; the structure file and an old output are left
// as they were.
TEST_F(Corpex_Test, FilesThatGiveNoMolecule) {
    struct Case {
        std::string text, where, why;
    };
    const std::string no_molecule = " => No molecule is loaded!... program interrupted!\n";
    const std::vector<Case> cases{
        {"CELL 5 5 5 90 90 90\nATOM O O 0 0 0\n", "m.lkf", "Molecule not found in file!"},
        // A count the atom arrays would be sized from before a single atom is read.
        {"MOLE 999999999 SO4 F\n  S S 0 0 0\n", "m.lkf, line 1",
         "Error reading the number of atoms in a molecule: MOLE 999999999 SO4 F"},
        // A coordinate no real holds: no molecule rather than infinities in the rigid bodies.
        {"MOLE 2 W F\n  O1 O 0 1e40 0\n  H1 H 0.1 0 0\n", "m.lkf, line 2",
         "Error reading the atoms in the molecule: W"},
        // Numbers as written: getnum reads "e5" and "." as 0, "1.2.3" as 1.23, stops at "1,5".
        {"MOLE 2 W F\n  O1 O 0 0 0\n  H1 H 0.1 e5 0\n", "m.lkf, line 3",
         "Error reading the atoms in the molecule: W: \"e5\" is not a number"},
        {"MOLE 2 W F\n  O1 O . 0 0\n  H1 H 0.1 0 0\n", "m.lkf, line 2",
         "Error reading the atoms in the molecule: W: \".\" is not a number"},
        {"MOLE 1 W F\n  O1 O 1.2.3 0 0\n", "m.lkf, line 2",
         "Error reading the atoms in the molecule: W: \"1.2.3\" is not a number"},
        {"MOLE 1 W F\n  O1 O 0 1,5 0\n", "m.lkf, line 2",
         "Error reading the atoms in the molecule: W: \"1,5\" is not a number"},
        {"MOLE -3 W Z\n", "m.lkf, line 1",
         "Error reading the number of atoms in a molecule: MOLE -3 W Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file("m.lkf", c.text);
        write_file("m.tpcr", "an earlier result\n");
        const auto r = corpex({"m"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out,
                  "  Error in read_molecule: " + c.where + ": " + c.why + "\n" + no_molecule);
        EXPECT_EQ(read_file("m.lkf"), c.text);
        EXPECT_EQ(read_file("m.tpcr"), "an earlier result\n");
    }

    auto r = corpex({"absent"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " => absent.lkf: the structure file is not found\n");

    // A group the library does not know: no block could give the occupancies.
    write_file("g.lkf", std::string("CELL 5 5 5 90 90 90\nSpgr Q 7 z\n") + zmatrix_block(1));
    r = corpex({"g"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, " => The space group \"Q 7 z\" of g.lkf, line 2, is not understood: Wrong "
                     "space-group symbol: Q 7 z\n");
    EXPECT_EQ(read_file("g.tpcr"), "");

    write_file("w.lkf", zmatrix_block(1));
    r = corpex({"w", "nodir/out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " => The output file nodir/out.tpcr cannot be created\n");
}

// The blocks of a three-atom molecule laid out by hand, column by column.
class Corpex_Blocks_Test : public Corpex_Test {
protected:
    static mo::Molecule_Type molecule(char kind, const std::vector<Vec3> &coords) {
        mo::Molecule_Type m;
        mo::Reset_Molecule(m, static_cast<int>(coords.size()));
        m.Coordinates_Type = kind;
        m.Centre = Vec3{0.125f, 0.25f, 0.5f};
        m.Orientation = Vec3{10.0f, 20.0f, 30.0f};
        const std::array<const char *, 3> labels{"Carbon1", "O", "N22"};
        const std::array<const char *, 3> species{"C", "O", "N"};
        for (std::size_t k = 0; k < coords.size(); ++k) {
            m.Atom_Label[k] = labels[k];
            m.Atom_Symbol[k] = species[k];
            m.Atom_Coord[k] = coords[k];
            m.Atom_Biso[k] = 0.5f + static_cast<float>(k);
            m.Atom_Occ[k] = 1.0f;
        }
        m.Atom_Connect[1] = {1, 0, 0};
        m.Atom_Connect[2] = {1, 2, 0};
        return m;
    }
    void SetUp() override {
        Corpex_Test::SetUp();
        cx::Mol_Fractional =
            molecule('F', {{0.1f, 0.2f, 0.3f}, {0.2f, 0.2f, 0.3f}, {0.1f, 0.3f, 0.3f}});
        cx::Mol_Spherical = molecule('S', {{0, 0, 0}, {1.5f, 90, 0}, {1.4f, 90, 120}});
        cx::Mol_Cartesian = molecule('C', {{0, 0, 0}, {1.5f, 0, 0}, {-0.7f, 1.21244f, 0}});
        cx::Mol_Zmatrix = molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 120, 0}});
    }
    static std::string blocks(int failed_kind) {
        lkrn_runtime::open_unit(cx::Output_Unit, "blocks.txt", {lkrn_runtime::Status::Replace});
        cx::Write_Rigid_Body_Blocks(failed_kind);
        lkrn_runtime::close_unit(cx::Output_Unit);
        return read_file("blocks.txt");
    }
};

TEST_F(Corpex_Blocks_Test, ThreeAtomsGiveThreeBlocksOfSeventeenLines) {
    const auto lines = lines_of(blocks(cx::Kind_None));
    ASSERT_EQ(lines.size(), 51u);
    const std::vector<std::string> spherical{
        "",
        Spherical_Title,
        "",
        "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc",
        "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND",
        "Ca1  C       0.10000  0.20000  0.30000  0.50000  1.00000  1.00000   20.000   10.000  0",
        "                0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
        "    0.00000    0.000    0.000  0.12500  0.25000  0.50000   30.000    0.000     1     0",
        "       0.00     0.00     0.00     0.00     0.00     0.00     0.00",
        "Ca2  O       0.20000  0.20000  0.30000  1.50000  1.00000                     0 0 0   0",
        "                0.00     0.00     0.00     0.00     0.00",
        "    1.50000   90.000    0.000",
        "       0.00     0.00     0.00",
        "Ca3  N       0.10000  0.30000  0.30000  2.50000  1.00000                     0 0 0   0",
        "                0.00     0.00     0.00     0.00     0.00",
        "    1.40000   90.000  120.000",
        "       0.00     0.00     0.00"};
    for (std::size_t i = 0; i < spherical.size(); ++i)
        EXPECT_EQ(lines[i], spherical[i]) << i;
    EXPECT_EQ(lines[18], Cartesian_Title);
    EXPECT_EQ(lines[24], "    0.00000    0.000    0.000  0.12500  0.25000  0.50000   30.000    "
                         "0.000     1     1");
    EXPECT_EQ(lines[32], "   -0.70000    1.212    0.000");
    EXPECT_EQ(lines[35], Zmatrix_Title);
    EXPECT_EQ(
        lines[38],
        "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND");
    EXPECT_EQ(lines[39], "Ca1  C       0.10000  0.20000  0.30000  0.50000  1.00000  4.00000   "
                         "20.000   10.000  0");
    EXPECT_EQ(lines[41], "    0.00000    0.000    0.000  0.12500  0.25000  0.50000   30.000    "
                         "0.000     1     3");
    EXPECT_EQ(lines[47], "Ca3  N       0.10000  0.30000  0.30000  2.50000  1.00000           1   "
                         "2   0         0");
}

TEST_F(Corpex_Blocks_Test, FailedKindsLeaveOutTheirBlock) {
    std::string text = blocks(cx::Kind_Cartesian);
    EXPECT_TRUE(has(text, Spherical_Title));
    EXPECT_FALSE(has(text, Cartesian_Title));
    EXPECT_TRUE(has(text, Zmatrix_Title));
    EXPECT_EQ(lines_of(text).size(), 34u);

    // A failed fractional conversion leaves its molecule empty: zeros in its columns.
    mo::Reset_Molecule(cx::Mol_Fractional);
    text = blocks(cx::Kind_Fractional);
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[5], "Ca1  C       0.00000  0.00000  0.00000  0.00000  0.00000  1.00000   "
                        "20.000   10.000  0");
    EXPECT_EQ(lines[9], "Ca2  O       0.00000  0.00000  0.00000  1.50000  1.00000                  "
                        "   0 0 0   0");

    // An empty work molecule that failed_kind does not name has no block either.
    mo::Reset_Molecule(cx::Mol_Spherical);
    text = blocks(cx::Kind_Zmatrix);
    EXPECT_FALSE(has(text, Spherical_Title));
    EXPECT_TRUE(has(text, Cartesian_Title));
    EXPECT_FALSE(has(text, Zmatrix_Title));
}

constexpr const char *Cell_Line = "CELL 6 7 8 90 90 90\n";
constexpr const char *Cartesian_Off_Origin = "MOLE 3 CO2 C\n"
                                             "  C1 C 1.0 0.0 0.0\n"
                                             "  O1 O 2.16 0.0 0.0\n"
                                             "  O2 O -0.16 0.0 0.0\n";

TEST_F(Corpex_Test, CartesianMoleculeOffTheOriginHasNoZmatrix) {
    write_file("co.lkf", std::string(Cell_Line) +
                             "MOLE 3 W C\n  O1 O 1.0 0 0\n"
                             "  H1 H 1.96 0 0\n  H2 H 0.76 0.93 0\n"
                             "XYZ_FRAME 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5\n");
    const auto r = corpex({"co"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string message =
        "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided";
    const std::string text = read_file("co.tpcr");
    EXPECT_TRUE(has(text, "\n\n => ERROR for Molecule # 1\n   " + message + "\n\n")) << text;
    EXPECT_TRUE(has(r.out, "\n => ERROR for Molecule # 1\n    " + message + "\n\n"));
    EXPECT_TRUE(has(text, " => OUTPUT MOLECULE # 1"));
    EXPECT_FALSE(has(text, "Z-MATRIX"));
    EXPECT_FALSE(has(text, Zmatrix_Title));
    EXPECT_TRUE(has(text, Spherical_Title));
    EXPECT_TRUE(has(text, Cartesian_Title));
}

// Frames that give no orientation: the error lines, and the molecule's conversions and
// blocks left out; the run goes on with the next molecule. When no molecule is converted the
// run ends with status 1 and a console line naming the file; the output keeps the errors.
TEST_F(Corpex_Test, FramesThatGiveNoOrientation) {
    write_file("line.lkf", std::string(Cell_Line) + Cartesian_Off_Origin +
                               "XYZ_FRAME 0.1 0.1 0.1 0.2 0.2 0.2 0.3 0.3 0.3\n" +
                               zmatrix_block(2) +
                               "XYZ_FRAME 0.5 0.5 0.5 0.5 0.5 0.5 0.2 0.3 0.4\n");
    auto r = corpex({"line"});
    ASSERT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(lkrn_test::lines_of(r.out).back(), " => line.lkf: no molecule could be converted");
    std::string text = read_file("line.tpcr");
    // The geometry module's message keeps its leading blank.
    const std::string message = " Error in Get_PhiTheChi ... the input matrix is not orthogonal!";
    EXPECT_TRUE(has(text, "\n\n => ERROR for Molecule # 1\n   " + message + "\n\n")) << text;
    EXPECT_TRUE(has(text, "\n\n => ERROR for Molecule # 2\n   " + message + "\n\n"));
    EXPECT_TRUE(has(r.out, " => ERROR for Molecule # 2\n    " + message + "\n"));
    EXPECT_FALSE(has(text, "INPUT MOLECULE"));
    EXPECT_FALSE(has(text, "OUTPUT MOLECULE"));
    EXPECT_FALSE(has(text, Spherical_Title));

    // A frame but no cell: the same lines with their own message; frameless molecules go on.
    write_file("nocell.lkf", std::string(Cartesian_Off_Origin) +
                                 "XYZ_FRAME 0.1 0.1 0.1 0.2 0.3 0.2 0.3 0.3 0.3\n" +
                                 zmatrix_block(2));
    r = corpex({"nocell"});
    ASSERT_EQ(r.status, 0) << r.out;
    text = read_file("nocell.tpcr");
    EXPECT_TRUE(has(text, " => ERROR for Molecule # 1\n   XYZ_Frame given but no cell given in "
                          "the file\n"));
    EXPECT_FALSE(has(text, Spherical_Title));
    EXPECT_TRUE(has(r.out, " => Transformation from Z-matrix to cartesian of molecule #"));
    EXPECT_EQ(count(text, "Type of Molecular description: CARTESIAN"), 1);
}

// An atom line without a species (a blank line, a label alone) in the first block of any
// kind: no molecule is converted, the console names the line, and an earlier .tpcr stays as
// it was.
TEST_F(Corpex_Test, AtomLinesWithoutSpeciesAreRefused) {
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const std::string blank = "Error reading the atoms in the molecule: W: a blank line stands "
                              "in place of atom ";
    const std::vector<Case> cases{
        {std::string(Cell_Line) + "MOLE 3 W F\n  O1 O 0.1 0.2 0.3\n\n  H2 H 0.2 0.2 0.3\n", 4,
         blank + "2"},
        {"MOLE 3 W Z\n  O1 O 0 0 0\n  H1 H 0.96 0 0 1 0 0\n  \n", 4, blank + "3"},
        {"MOLE 2 W C\n! the water\n\n  H1 H 0.96 0 0\n", 3, blank + "1"},
        {std::string(Cell_Line) +
             "MOLEX 2 W S\n 0.5 0.5 0.5 0 0 0 E .\n 0 0 0 0 0 0\n  O1 O 0 0 0\n  H1\n",
         6, "Error reading the atoms in the molecule: W: atom \"H1\" has no chemical symbol"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file("a.lkf", c.text);
        write_file("a.tpcr", "an earlier result\n");
        const auto r = corpex({"a"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lkrn_test::lines_of(r.out).front(), "  Error in read_molecule: a.lkf, line " +
                                                          std::to_string(c.line) + ": " + c.reason);
        EXPECT_EQ(count(r.out, c.reason), 1) << r.out;
        EXPECT_EQ(read_file("a.tpcr"), "an earlier result\n");
    }
}

// A block after the first that cannot be read, of any kind and for any fault, ends the
// reading there: the molecules before it are converted, and the console says once why the
// reading stopped, with the file and the line.
TEST_F(Corpex_Test, LaterBlockThatCannotBeReadEndsTheReading) {
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const std::string first = zmatrix_block(1);
    const std::vector<Case> cases{
        {first + "MOLE 2 W F\n  O1 O 0 0 0\n  H1 ! species left out\n", 7,
         "Error reading the atoms in the molecule: W: atom \"H1\" has no chemical symbol"},
        {first + "MOLE 3 W2 Z\n  O1 O 0 0 0\n\n  H2 H 0.96 104.5 0 1 2 0\n", 7,
         "Error reading the atoms in the molecule: W2: a blank line stands in place of atom 2"},
        {std::string(Cell_Line) + "MOLE 2 W1 F\n  O1 O 0.1 0.2 0.3\n  H1 H 0.2 0.2 0.3\n" +
             "MOLE 2 W2 C\n  O1 O 0 0 0\n  H1\n",
         7, "Error reading the atoms in the molecule: W2: atom \"H1\" has no chemical symbol"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file("a.lkf", c.text);
        write_file("a.tpcr", "an earlier result\n");
        const auto r = corpex({"a"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(has(r.out, "  Error in read_molecule: a.lkf, line " + std::to_string(c.line) +
                                   ": " + c.reason + "\n"))
            << r.out;
        EXPECT_EQ(count(r.out, c.reason), 1) << r.out;
        EXPECT_TRUE(has(r.out, " => Number of molecules read:  1\n")) << r.out;
        const std::string out = read_file("a.tpcr");
        EXPECT_TRUE(has(out, "W1")) << out;
        EXPECT_FALSE(has(out, "W2")) << out;
    }
}

// Structure files as other systems and editors leave them: tabs between the words of every
// line (the group's symbol too) or before them (the MOLE line, read from column 1, aside), CR LF
// line ends and a byte-order mark give the plain file's blocks.
TEST_F(Corpex_Test, FilesFromOtherEditorsGiveThePlainBlocks) {
    struct Form {
        const char *name;
        std::string (*make)(const std::string &);
    };
    const Form forms[] = {
        {"tabs",
         [](const std::string &t) {
             return std::regex_replace(t, std::regex("(\n|[^ \n]) +(?=[^ \n])"), "$1\t");
         }},
        {"crlf",
         [](const std::string &t) { return std::regex_replace(t, std::regex("\n"), "\r\n"); }},
        {"bom", [](const std::string &t) { return "\xEF\xBB\xBF" + t; }},
        {"indent",
         [](const std::string &t) {
             return "\t" + std::regex_replace(t, std::regex("\n(?!MOLE)(?=.)"), "\n\t");
         }},
    };
    for (const char *code : {"so4", "sio4"}) {
        const std::string plain = read_file(Data / (std::string(code) + ".lkf"));
        write_file("a.lkf", plain);
        const auto p = corpex({"a"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::string blocks = read_file("a.tpcr");
        for (const Form &f : forms) {
            SCOPED_TRACE(std::string(code) + " " + f.name);
            write_file("a.lkf", f.make(plain));
            ASSERT_NE(read_file("a.lkf"), plain);
            const auto r = corpex({"a"});
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.out, p.out);
            EXPECT_EQ(read_file("a.tpcr"), blocks);
        }
    }
}

// A cell line that does not read is passed over, as is every cell line from one whose cell
// is rejected; the console names each such line, and the last valid cell before it is used.
TEST_F(Corpex_Test, CellLinesPassedOverAreNamed) {
    struct Case {
        std::string cells;
        std::vector<std::string> named;
        float a;
    };
    const std::vector<Case> cases{
        {"CELL 5 6 7 90 90 90\nCELL 8.1 6.2 7.3 90 90\n",
         {" => c.lkf, line 2: the cell line does not give six numbers and is passed over"},
         5.0f},
        {"cell 5 6 7 90 90 90\ncell 8.1 6.2 7.3 190 90 90\nCELL 9 9 9 90 90 90\n",
         {" => c.lkf, line 2: Bad cell parameters: this cell line and the cell lines after it "
          "are passed over"},
         5.0f},
        {"CELL 5 6 7 90 90 90\nCell 5 6 x 90 90 90\nCELL 4 6 7 90 95 90\n",
         {" => c.lkf, line 2: the cell line does not give six numbers and is passed over"},
         4.0f},
        {"CELL 5 6 7 90 90 90\n", {}, 5.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cells);
        write_file("c.lkf",
                   c.cells + zmatrix_block(1) + "XYZ_FRAME 0.1 0.1 0.1 0.2 0.3 0.2 0.3 0.3 0.3\n");
        const auto r = corpex({"c"});
        EXPECT_EQ(r.status, 0) << r.out;
        std::vector<std::string> named;
        for (const std::string &l : lkrn_test::lines_of(r.out))
            if (l.starts_with(" => c.lkf"))
                named.push_back(l);
        EXPECT_EQ(named, c.named);
        const std::string text = read_file("c.tpcr");
        EXPECT_TRUE(has(text, lkrn_runtime::write_fmt("(a,f13.4)", {"         a =", c.a}))) << text;
    }
}

} // namespace

constexpr const char *Spherical_Form = "Type of Molecular description: SPHERICAL COORDINATES";
constexpr const char *Cartesian_Form = "Type of Molecular description: CARTESIAN COORDINATES";
constexpr const char *Zmatrix_Form = "Type of Molecular description: Z-MATRIX";

// A molecule without a frame whose conversions cannot take its kind (no cell for a molecule
// that is not a Z-matrix, a Z-matrix given with a cell) is named by the error lines and its
// empty forms are not written; a run that converts no molecule ends with status 1.
TEST_F(Corpex_Test, FramelessMoleculesThatCannotBeConverted) {
    const std::string fractional = "MOLE 3 W F\n  O1 O 0.1 0.2 0.3\n  H1 H 0.2 0.2 0.3\n"
                                   "  H2 H 0.1 0.3 0.3\n";
    const std::string not_zmatrix =
        "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix";
    const struct {
        std::string text;
        int status;
        std::string error; // the message of molecule 1, blank for none
        std::vector<std::string> titles, absent;
    } cases[] = {
        {fractional, 1, not_zmatrix, {}, {Spherical_Form, Cartesian_Form}},
        {Cartesian_Off_Origin, 1, not_zmatrix, {}, {Spherical_Form, Zmatrix_Form}},
        {zmatrix_block(1), 0, "", {Spherical_Form, Cartesian_Form}, {}},
        {std::string(Cell_Line) + zmatrix_block(1),
         1,
         "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
         {},
         {Cartesian_Form}},
        // The run goes on with the next molecule and ends well when one was converted.
        {fractional + zmatrix_block(2), 0, not_zmatrix, {Spherical_Form, Cartesian_Form}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        write_file("m.lkf", c.text);
        const auto r = corpex({"m"});
        EXPECT_EQ(r.status, c.status) << r.out;
        const std::string text = read_file("m.tpcr");
        EXPECT_EQ(has(text, " => ERROR for Molecule # 1\n   "), !c.error.empty()) << text;
        if (!c.error.empty()) {
            EXPECT_TRUE(has(text, " => ERROR for Molecule # 1\n   " + c.error + "\n")) << text;
            EXPECT_TRUE(has(r.out, " => ERROR for Molecule # 1\n    " + c.error + "\n"));
        }
        EXPECT_EQ(has(r.out, " => m.lkf: no molecule could be converted\n"), c.status != 0);
        for (const std::string &t : c.titles)
            EXPECT_TRUE(has(text, t)) << t;
        for (const std::string &t : c.absent)
            EXPECT_FALSE(has(text, t)) << t;
    }
}
