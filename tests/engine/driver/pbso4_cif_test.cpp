// The export files of the shipped PbSO4 neutron example run with Rpa -1: the
// structure CIF read by cctbx's iotbx into a structure with the run's refined
// cell and atoms, the profile CIF read by gemmi, and the VESTA file naming them.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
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

} // namespace
