// The export files of the shipped PbSO4 neutron example run with Rpa -1: the
// structure CIF read by cctbx's iotbx into a structure with the run's refined
// cell and atoms, the profile CIF read by gemmi, and the VESTA file naming them. A run whose
// phases' names give one block name: every phase keeps a block of its own, read by gemmi and
// cctbx with the run's values. Groups given by their operators are named by the symbols of the
// group those operators make, or "?" where no symbol names them in their origin. Each atom
// site's type is one of the file's atom types, for neutrons, X-rays and magnetic atoms alike.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "library/runtime/format.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;
const fs::path Cif_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

int python(const std::vector<std::string> &args) {
    if (!fs::exists("/usr/bin/python3"))
        return -1;
    std::vector<std::string> a = {"/usr/bin/python3"};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Pbso4_Cif, NeutronRunWritesCifsThatReadersAccept) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Cif_Examples / "pbso4n" / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
    // The example with Rpa -1 (fourth value of the output-option line).
    std::vector<std::string> pcr = lkrn_test::lines_of(Cif_Examples / "pbso4n" / "pbso4n.pcr");
    bool changed = false;
    for (std::size_t i = 1; i < pcr.size(); ++i)
        if (pcr[i - 1].rfind("!Mat Pcr NLI Rpa", 0) == 0) {
            pcr[i] = "   0   1   0  -1   0   0";
            changed = true;
        }
    ASSERT_TRUE(changed);
    {
        std::ofstream out(dir.path() / "pbso4n.pcr");
        for (const auto &l : pcr)
            out << l << "\n";
    }
    ASSERT_EQ(lkrn_test::run_refinement("pbso4n"), 0);
    for (const char *f : {"pbso4n.cif", "pbso4n.vesta", "PBSO4_prof.cif"})
        ASSERT_TRUE(fs::exists(f)) << f;
    const auto vesta = lkrn_test::lines_of(fs::path("pbso4n.vesta"));
    ASSERT_GE(vesta.size(), 12u);
    EXPECT_EQ(vesta[8], "pbso4n.cif");
    // The refined cell of the run, which the CIF must carry.
    const auto &cell = t::Phase_Cell[0][0];
    if (python({"-c", "import iotbx.cif"}) != 0)
        GTEST_SKIP() << "python3-cctbx is not installed";
    const std::string check =
        "import iotbx.cif,sys\n"
        "m=iotbx.cif.reader(file_path='pbso4n.cif').model()\n"
        "b=[k for k in m.keys() if k!='global'][0]\n"
        "blk=m[b]\n"
        "assert '(' in blk['_cell_length_a'], blk['_cell_length_a']\n"
        "xs=iotbx.cif.builders.crystal_structure_builder(blk).structure\n"
        "c=xs.unit_cell().parameters()\n"
        "ref=[float(v) for v in sys.argv[1:4]]\n"
        "assert all(abs(c[i]-ref[i])<2e-4 for i in range(3)),(c,ref)\n"
        "sc=xs.scatterers()\n"
        "assert [s.label for s in sc]==['Pb','S','O1','O2','O3'],[s.label for s in sc]\n"
        "peer={'Pb':(0.18747,0.25,0.16703),'O3':(0.08098,0.02715,0.80844)}\n"
        "for s in sc:\n"
        "  assert abs(s.occupancy-1)<1e-4,(s.label,s.occupancy)\n"
        "  assert 0<s.u_iso<0.05,(s.label,s.u_iso)\n"
        "  if s.label in peer:\n"
        "    assert all(abs(s.site[i]-peer[s.label][i])<2e-3 for i in range(3)),(s.label,s.site)\n"
        "assert xs.space_group().order_z()==8\n";
    EXPECT_EQ(python({"-c", check, lkrn_runtime::write_fmt("(f10.5)", {cell[0]}),
                      lkrn_runtime::write_fmt("(f10.5)", {cell[1]}),
                      lkrn_runtime::write_fmt("(f10.5)", {cell[2]})}),
              0);
    if (python({"-c", "import gemmi"}) != 0)
        return;
    EXPECT_EQ(python({"-c",
                      "import gemmi,sys\n"
                      "b=gemmi.cif.read('PBSO4_prof.cif')[0]\n"
                      "n=int(b.find_value('_pd_proc_number_of_points'))\n"
                      "ids=list(b.find_loop('_pd_proc_point_id'))\n"
                      "assert n==len(ids) and n>1000,(n,len(ids))\n"
                      "h=[int(x) for x in b.find_loop('_refln_index_h')]\n"
                      "k=[int(x) for x in b.find_loop('_refln_index_k')]\n"
                      "l=[int(x) for x in b.find_loop('_refln_index_l')]\n"
                      "d=[float(x) for x in b.find_loop('_refln_d_spacing')]\n"
                      "assert len(h)>100,len(h)\n"
                      "a,bb,c=[float(v) for v in sys.argv[1:4]]\n"
                      "for i in range(len(h)):\n"
                      "  dd=(h[i]**2/a**2+k[i]**2/bb**2+l[i]**2/c**2)**-0.5\n"
                      "  assert abs(d[i]-dd)<2e-5*dd+1e-5,(h[i],k[i],l[i],d[i],dd)\n",
                      lkrn_runtime::write_fmt("(f10.5)", {cell[0]}),
                      lkrn_runtime::write_fmt("(f10.5)", {cell[1]}),
                      lkrn_runtime::write_fmt("(f10.5)", {cell[2]})}),
              0);
}

// Each block of the file as gemmi names it, then per structure cctbx builds: its block, space
// group, cell, and per atom the label, site, occupancy and U (Uiso, or U11 ... U23 of an
// anisotropic atom), each with its su from the CIF's parentheses.
const char *const Blocks_Read = R"(
import sys, gemmi, iotbx.cif
sys.stdout = open(sys.argv[2], 'w')
print(' '.join(b.name for b in gemmi.cif.read(sys.argv[1])))
m = iotbx.cif.reader(file_path=sys.argv[1]).model()
for name in m.keys():
    b = m[name]
    if '_cell_length_a' not in b:
        continue
    xs = iotbx.cif.builders.crystal_structure_builder(b).structure
    print('block', name, xs.space_group_info().type().lookup_symbol().replace(' ', ''),
          ' '.join('%.5f' % v for v in xs.unit_cell().parameters()))
    aniso = {}
    if '_atom_site_aniso_label' in b:
        for i, l in enumerate(b['_atom_site_aniso_label']):
            aniso[l] = ' '.join(b['_atom_site_aniso_U_' + k][i] for k in ('11', '22', '33', '12', '13', '23'))
    for i, l in enumerate(b['_atom_site_label']):
        print('atom', l, ' '.join(b['_atom_site_fract_' + c][i] for c in 'xyz'),
              b['_atom_site_occupancy'][i], aniso.get(l, b['_atom_site_U_iso_or_equiv'][i]))
)";

// A CIF number: its value, its su and the unit of its last digit (0.1234(5): 0.1234, 0.0005,
// 0.0001), which bounds the rounding of both.
struct Cif_Number {
    double v, s, unit;
};
Cif_Number cif_number(const std::string &w) {
    const std::size_t open = w.find('(');
    const std::string v = w.substr(0, open);
    const std::size_t point = v.find('.');
    const double unit =
        std::pow(10.0, point == std::string::npos ? 0 : -static_cast<int>(v.size() - point - 1));
    return {std::stod(v), open == std::string::npos ? 0.0 : std::stod(w.substr(open + 1)) * unit,
            unit};
}

TEST(Pbso4_Cif, PhasesOfOneBlockNameKeepABlockEach) {
    namespace m = lkrn_model_slots;
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Cif_Examples / "pbso4n" / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "engine" / "pbso4n_cif_blocks.pcr",
                  dir.path() / "pbso4n_cif_blocks.pcr");
    ASSERT_EQ(lkrn_test::run_refinement("pbso4n_cif_blocks"), 0);
    if (python({"-c", "import gemmi, iotbx.cif"}) != 0)
        GTEST_SKIP() << "python3-gemmi or python3-cctbx is not installed";
    const fs::path out = dir.path() / "read.txt";
    ASSERT_EQ(python({"-c", Blocks_Read, "pbso4n_cif_blocks.cif", out.string()}), 0);
    const auto lines = lkrn_test::lines_of(out);
    ASSERT_FALSE(lines.empty());
    // "PbSO4 Pbnm" is PbSO4_Pbnm, and so is the next phase's name; "global" is the global
    // block's, "pbso4_pbnm" both earlier ones' but for the case.
    EXPECT_EQ(lines[0], "global PbSO4_Pbnm PbSO4_Pbnm_2 global_3 pbso4_pbnm_4");
    std::vector<std::vector<std::string>> blocks; // the words of each block's lines
    std::vector<std::vector<std::vector<std::string>>> atoms;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> w;
        std::istringstream in(lines[i]);
        for (std::string x; in >> x;)
            w.push_back(x);
        if (w[0] == "block") {
            blocks.push_back(w);
            atoms.emplace_back();
        } else if (!atoms.empty()) {
            atoms.back().push_back(w);
        }
    }
    ASSERT_EQ(blocks.size(), 4u) << lkrn_test::read_file(out);
    auto &at = t::Atom_Param_Table;
    const auto &sig = lkrn_results_state::Param_Sigma;
    // The su of an atom slot as the run printed it: its parameter's, the codes' multipliers 1.
    const auto su = [&](int a, int s) {
        const int n = at.param_number(a, s);
        return n > 0 ? static_cast<double>(sig[static_cast<std::size_t>(n)]) : 0.0;
    };
    const std::vector<std::string> names = {"PbSO4_Pbnm", "PbSO4_Pbnm_2", "global_3",
                                            "pbso4_pbnm_4"};
    int first = 0; // atoms of the earlier phases
    for (int ph = 1; ph <= 4; ++ph) {
        SCOPED_TRACE("phase " + std::to_string(ph));
        const auto &b = blocks[static_cast<std::size_t>(ph - 1)];
        ASSERT_EQ(b.size(), 9u);
        EXPECT_EQ(b[1], names[static_cast<std::size_t>(ph - 1)]);
        EXPECT_EQ(b[2], ph == 1 ? "Pbnm" : "Pnma");
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(std::stod(b[3 + j]), t::Phase_Cell[static_cast<std::size_t>(ph - 1)][0][j],
                        1e-4);
        const int nat = t::Phase_Header(ph).Nat;
        const auto &rows = atoms[static_cast<std::size_t>(ph - 1)];
        ASSERT_EQ(static_cast<int>(rows.size()), nat);
        for (int i = 1; i <= nat; ++i) {
            const int a = first + i;
            const auto &r = rows[static_cast<std::size_t>(i - 1)];
            SCOPED_TRACE(r[1]);
            EXPECT_EQ(r[1], t::Atom(a));
            for (int c = 0; c < 3; ++c) {
                const Cif_Number x = cif_number(r[static_cast<std::size_t>(2 + c)]);
                EXPECT_NEAR(x.v, at.value(a, m::Atom_Slot::X + c), 0.51 * x.unit);
                EXPECT_NEAR(x.s, su(a, m::Atom_Slot::X + c), 0.51 * x.unit);
            }
            // Occupancy per site: the run's over the site's share of the general position (the
            // mirror's four of eight, the last atom of each phase on the general position).
            const Cif_Number occ = cif_number(r[5]);
            const double share = i < nat ? 0.5 : 1.0;
            EXPECT_NEAR(occ.v, at.value(a, m::Atom_Slot::Occ) / share, 0.51 * occ.unit);
            EXPECT_NEAR(occ.s, su(a, m::Atom_Slot::Occ) / share, 0.51 * occ.unit);
        }
        first += nat;
    }
    // Phase 1's anisotropic atoms: their six U with the betas' su, as cctbx converts the
    // run's betas (U_ij = beta_ij / (2 pi^2 a*_i a*_j) in an orthorhombic cell).
    const auto &cell = t::Phase_Cell[0][0];
    for (int a : {1, 5}) {
        const auto &r = atoms[0][static_cast<std::size_t>(a - 1)];
        ASSERT_EQ(r.size(), 12u);
        static constexpr int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
        for (int k = 0; k < 6; ++k) {
            const double f = static_cast<double>(cell[static_cast<std::size_t>(I[k])]) *
                             cell[static_cast<std::size_t>(J[k])] / (2.0 * M_PI * M_PI);
            const Cif_Number u = cif_number(r[static_cast<std::size_t>(6 + k)]);
            EXPECT_NEAR(u.v, f * at.value(a, m::Atom_Slot::Beta11 + k), 0.51 * u.unit) << k;
            EXPECT_NEAR(u.s, f * su(a, m::Atom_Slot::Beta11 + k), 0.51 * u.unit) << k;
        }
    }
}

// Per block: its name, the H-M and Hall items as written, whether cctbx finds the Hall symbol's
// group the operator loop's, and the atoms of the cell that gemmi (by the symbol) and cctbx (by
// the operators) place.
const char *const Symbols_Read = R"(
import sys, gemmi, iotbx.cif
from cctbx import sgtbx
out = open(sys.argv[2], 'w')
doc = gemmi.cif.read(sys.argv[1])
m = iotbx.cif.reader(file_path=sys.argv[1]).model()
for b in doc:
    if b.find_value('_cell_length_a') is None:
        continue
    hm = b.find_value('_symmetry_space_group_name_H-M')
    hall = b.find_value('_symmetry_space_group_name_Hall')
    ops = sgtbx.space_group()
    for o in b.find_loop('_symmetry_equiv_pos_as_xyz'):
        ops.expand_smx(gemmi.cif.as_string(o))
    same = '-' if hall == '?' else str(sgtbx.space_group(gemmi.cif.as_string(hall)) == ops)
    xs = iotbx.cif.builders.crystal_structure_builder(m[b.name]).structure
    ss = gemmi.make_small_structure_from_block(b)
    print(b.name, hm.replace(' ', ''), hall.replace(' ', ''), same,
          len(ss.get_all_unit_cell_sites()), xs.expand_to_p1().scatterers().size(), file=out)
)";

TEST(Pbso4_Cif, GroupsOfGivenOperatorsAreNamedInTheirOrigin) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Cif_Examples / "pbso4n" / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "engine" / "pbso4n_cif_operators.pcr",
                  dir.path() / "pbso4n_cif_operators.pcr");
    ASSERT_EQ(lkrn_test::run_refinement("pbso4n_cif_operators"), 0);
    if (python({"-c", "import gemmi, iotbx.cif"}) != 0)
        GTEST_SKIP() << "python3-gemmi or python3-cctbx is not installed";
    const fs::path out = dir.path() / "read.txt";
    ASSERT_EQ(python({"-c", Symbols_Read, "pbso4n_cif_operators.cif", out.string()}), 0);
    // P n m a by its symbol, then given by its operators ("unknown" was written, which gemmi read
    // as P 1: one atom a site), in another origin (no symbol names them there), and in P b n m.
    // PbSO4 has 5 sites, 24 atoms in the cell; each fixed phase Pb, S (4 each) and O3 (8).
    EXPECT_EQ(lkrn_test::read_file(out), "PbSO4 'Pnma' '-P2ac2n' True 24 24\n"
                                         "ops_pnma 'Pnma' '-P2ac2n' True 16 16\n"
                                         "ops_shifted ? ? - 3 16\n"
                                         "ops_pbnm 'Pbnm' '-P2c2ab' True 16 16\n");
}

// The example run of code in folder with Rpa -1: its structure CIF's name.
std::string run_example_with_cif(const std::string &folder, const std::string &code) {
    for (const auto &e : fs::directory_iterator(Cif_Examples / folder))
        fs::copy_file(e.path(), fs::current_path() / e.path().filename());
    std::vector<std::string> pcr = lkrn_test::lines_of(fs::path(code + ".pcr"));
    for (std::size_t i = 1; i < pcr.size(); ++i)
        if (pcr[i - 1].rfind("!Mat Pcr NLI Rpa", 0) == 0)
            pcr[i] = "   0   1   0  -1   0   0";
    {
        std::ofstream out(code + ".pcr");
        for (const auto &l : pcr)
            out << l << "\n";
    }
    return lkrn_test::run_refinement(code) == 0 ? code + ".cif" : std::string();
}

// Every atom site's type symbol names an atom type of the file (types are listed once a file,
// in the first block that uses them), whose f' and f'' gemmi then finds for X-rays.
const char *const Types_Read = R"(
import sys, gemmi
doc = gemmi.cif.read(sys.argv[1])
types = {}
for b in doc:
    for r in b.find('_atom_type_', ['symbol']):
        types[r[0]] = b
sites = [s for b in doc for s in b.find_values('_atom_site_type_symbol')]
assert sites and all(s in types for s in sites), (sorted(types), sites)
for b in doc:
    if b.find_value('_cell_length_a') is None:
        continue
    ss = gemmi.make_small_structure_from_block(b)
    if not b.find_values('_atom_type_scat_dispersion_real'):
        continue
    known = {t.symbol: t.dispersion_imag for t in ss.atom_types}
    for s in ss.sites:
        if types[s.type_symbol] is b:
            assert known.get(s.type_symbol, 0) > 0, (s.type_symbol, known)
)";

TEST(Pbso4_Cif, AtomSitesNameTheirAtomTypes) {
    // Neutrons (Pb, S, O), X-rays (pb, s, o in the tables), time of flight (La and BS,
    // boron 11: Bs), and a nuclear and a magnetic phase (LA, MN; MMN3).
    const std::pair<const char *, const char *> runs[] = {{"pbso4n", "pbso4n"},
                                                          {"pbso4x", "pbso4x"},
                                                          {"lab6tof", "lab6tof"},
                                                          {"lamno3n", "lamno3n_two_phases"}};
    for (const auto &[folder, code] : runs) {
        SCOPED_TRACE(code);
        lkrn_test::Scratch_Dir dir;
        const std::string cif = run_example_with_cif(folder, code);
        ASSERT_FALSE(cif.empty());
        if (python({"-c", "import gemmi"}) != 0)
            GTEST_SKIP() << "python3-gemmi is not installed";
        EXPECT_EQ(python({"-c", Types_Read, cif}), 0);
    }
}

} // namespace
