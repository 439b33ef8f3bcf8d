// quevalt's restraint lines read by kstr, and the geometry CIF of a kstr run that asks for
// distances, restraints and bond-valence sums (Jdi 3) with the structure CIF (Rpa -1): PbSO4 on the
// round-robin neutron data, two of its O renamed with four and five characters. gemmi reads the
// file (it had no data block, which both readers refuse), each label of its bond and angle rows is
// an atom of the phase (labels had been cut to four characters, and those of four to three in the
// angle rows), and its bonds are those cctbx finds up to 3.2 A in the structure CIF of the same
// run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

// The phase line of the PbSO4 example with nd distance and na angle restraints.
std::string rt_counts(std::size_t nd, std::size_t na) {
    char line[64];
    std::snprintf(line, sizeof line, "   5 %3zu %3zu   0   0   0   0       1213.0400", nd, na);
    return line;
}

const fs::path Gc_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

const std::vector<std::pair<std::string, std::string>> Gc_Edits = {
    {"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"},
    {"\n 30  0.10", "\n  2  0.10"},
    {"   5   0   0   0   0   0   0       1213.0400   0   0\n",
     "   5   0   0   0   0   0   0       1213.0400   0   1\n"
     "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   3   0   0   0   0      0\n"},
    {"P n m a                  <--Space group symbol",
     "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.2000      2.0000        BVS\n"
     "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
     "       2           1                20.00\nPB+2 S+6\nO-2\n!\n"
     "P n m a                  <--Space group symbol"},
    {"Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    0",
     "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    1"},
    {"S      S        0.06300  0.25000  0.68600  0.78957   0.50000   0   0   0    0",
     "S      S        0.06300  0.25000  0.68600  0.78957   0.50000   0   0   0    2"},
    {"O1     O       -0.09500  0.25000  0.60000  0.78957   0.50000   0   0   0    0",
     "O1ab   O       -0.09500  0.25000  0.60000  0.78957   0.50000   0   0   0    3"},
    {"O2     O        0.18100  0.25000  0.54300  0.78957   0.50000   0   0   0    0",
     "O2     O        0.18100  0.25000  0.54300  0.78957   0.50000   0   0   0    3"},
    {"O3     O        0.08500  0.02600  0.80600  0.78957   1.00000   0   0   0    0",
     "O3xyz  O        0.08500  0.02600  0.80600  0.78957   1.00000   0   0   0    3"},
};

// Arguments: the geometry CIF, the structure CIF and its phase block.
const char *const Gc_Check = R"(
import sys
import gemmi
from cctbx import crystal
import iotbx.cif
doc = gemmi.cif.read(sys.argv[1])
assert len(doc) == 1, [b.name for b in doc]
b = doc.sole_block()
xs = iotbx.cif.reader(file_path=sys.argv[2]).build_crystal_structures()[sys.argv[3]]
labels = [s.label for s in xs.scatterers()]
assert set(labels) == {'Pb', 'S', 'O1ab', 'O2', 'O3xyz'}, labels
bonds = b.find('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2', 'distance'])
angles = b.find('_geom_angle_', ['atom_site_label_1', 'atom_site_label_2', 'atom_site_label_3'])
assert len(angles) > 0
for row in bonds:
    assert row[0] in labels and row[1] in labels, list(row)
for row in angles:
    assert all(row[k] in labels for k in range(3)), list(row)
# cctbx's neighbours of each atom up to 3.2 A; the CIF's distances carry the digits of
# their deviations, so they match within a half unit of their last place.
sc, uc = xs.scatterers(), xs.unit_cell()
pat = xs.pair_asu_table(distance_cutoff=3.2)
am = pat.asu_mappings()
want = []
for i, row in enumerate(pat.table()):
    for j, groups in row.items():
        for g in groups:
            for j_sym in g:
                want.append((sc[i].label, sc[j].label, uc.distance(
                    am.get_rt_mx(i, 0) * sc[i].site, am.get_rt_mx(j, j_sym) * sc[j].site)))
assert len(bonds) == len(want), (len(bonds), len(want))
for r in bonds:
    d = float(r[2].split('(')[0])
    k = next(k for k, w in enumerate(want) if w[:2] == (r[0], r[1]) and abs(w[2] - d) < 6e-4)
    want.pop(k)
print(len(bonds), 'bonds', len(angles), 'angles')
)";

TEST(KstrGeometryCif, IsReadWithEveryAtomAndEveryBond) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi, iotbx.cif", dir.path()))
        GTEST_SKIP() << "python3-gemmi and python3-cctbx are not installed";
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(Gc_Examples / "pbso4n" / f, dir.path() / f);
    std::string lacking;
    ASSERT_TRUE(
        lkrn_kstr_run_files::edit_control_file(dir.path() / "pbso4n.pcr", Gc_Edits, lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(fs::exists(dir.path() / "pbso4n_1_dis.cif"));
    const auto py = lkrn_test::run_process(
        lkrn_test::Reference_Python, {"-c", Gc_Check, "pbso4n_1_dis.cif", "pbso4n.cif", "PbSO4"},
        dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

// The lines for the control file that quevalt writes in its restraints file, pasted into the
// soft distance and angle restraints of kstr's PbSO4 at the same structure, are measured by
// kstr at their own values: the operator numbers of the rotation table and the translations
// that include the operators' own name the images quevalt measured (no cycle, so the
// structure stays as quevalt saw it).
TEST(KstrGeometryCif, QuevaltRestraintLinesAreMeasuredAtTheirValues) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(Gc_Examples / "pbso4n" / f, dir.path() / f);
    lkrn_test::write_file("start.lkf", "Title PbSO4 start\nCell 8.480 5.398 6.958 90 90 90\n"
                                       "Spgr P n m a\n"
                                       "Atom Pb Pb+2 0.18820 0.25000 0.16700 0.5\n"
                                       "Atom S S+6 0.06300 0.25000 0.68600 0.5\n"
                                       "Atom O1 O-2 -0.09500 0.25000 0.60000 0.5\n"
                                       "Atom O2 O-2 0.18100 0.25000 0.54300 0.5\n"
                                       "Atom O3 O-2 0.08500 0.02600 0.80600 0.5\n"
                                       "DMAX 3.0 1.7\nRESTR\nRESTDA 3.0 45\n");
    ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {"start"}, dir.path()).status, 0);
    std::vector<std::string> dist, ang;
    bool in_dist = false;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file("LKRN_Restraints.tpcr"))) {
        if (l.rfind(" At1   At2  ITnum", 0) == 0) {
            in_dist = true;
            continue;
        }
        if (in_dist && l.empty())
            in_dist = false;
        if (in_dist)
            dist.push_back(l.substr(2));
        else if (l.size() > 90 && l[0] != ' ' && l.rfind("=>", 0) != 0)
            ang.push_back(l);
    }
    ASSERT_GT(dist.size(), 10u);
    ASSERT_GT(ang.size(), 5u);
    std::string block = "! Soft distance constraints:\n";
    for (const auto &l : dist)
        block += l + "\n";
    block += "! Soft angle constraints:\n";
    for (const auto &l : ang)
        block += l + "\n";
    const std::string counts = rt_counts(dist.size(), ang.size());
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        dir.path() / "pbso4n.pcr",
        {{"\n 30  0.10", "\n  0  0.10"},
         {"   5   0   0   0   0   0   0       1213.0400", counts},
         {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot",
          block + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot"}},
        lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    // "    (Pb   - O1  ):          2.61370   2.61368     2.07424" and the angles' rows.
    int nd = 0, na = 0;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file("pbso4n.out"))) {
        if (l.rfind("    (", 0) != 0 || l.find("):") == std::string::npos)
            continue;
        std::istringstream in(l.substr(l.find("):") + 2));
        double obs = 0, calc = 0;
        if (!(in >> obs >> calc))
            continue;
        const std::string head = l.substr(0, l.find("):"));
        const bool angle = head.find(" - ") != head.rfind(" - ");
        EXPECT_NEAR(calc, obs, angle ? 0.006 : 6e-5) << l;
        ++(angle ? na : nd);
    }
    EXPECT_EQ(nd, static_cast<int>(dist.size()));
    EXPECT_EQ(na, static_cast<int>(ang.size()));
}

} // namespace
