// Phasmoro on real CIFs as a process and through its main routine: the written control file
// read back by the editor's reader and by kstr, positions and Biso against gemmi, betas
// against cctbx (scripts/fixtures/make_phasmoro_references.py).
#include "tools/phasmoro/phasmoro.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "editor/control_file/editor_read.h"
#include "editor/model/editor_model.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/lorentz_intensity_factor.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/cif_layouts.h"
#include "tests/support/cpu_time.h"
#include "tests/support/text_table.h"

namespace {

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace phm = lkrn_phasmoro;
using lkrn_model_slots::Atom_Slot;
using lkrn_test::read_file;
using lkrn_test::write_file;

const fs::path Cifs = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif";

struct Reference_Atom {
    std::string label;
    std::array<double, 6> v{}; // x y z Biso, or the six betas
};

// Reference atoms of one kind ("iso" or "aniso").
std::vector<Reference_Atom> references(const std::string &kind) {
    std::istringstream in(read_file(fs::path(LATKERN_TEST_DATA) / "phasmoro" / "references.txt"));
    std::vector<Reference_Atom> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string k;
        s >> k;
        if (k != kind)
            continue;
        Reference_Atom a;
        s >> a.label;
        for (std::size_t i = 0; i < (kind == "iso" ? 4u : 6u); ++i)
            s >> a.v[i];
        out.push_back(a);
    }
    return out;
}

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

float atom(int i, int slot) {
    return t::Atom_Param_Table.value(i, slot);
}

class Phasmoro_Test : public testing::Test {
protected:
    void TearDown() override {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        t::Pattern_Limit = t::Max_Patterns;
        lkrn_run_dimensions::Dimension_File_Folder =
            lkrn_run_dimensions::Dimension_Folder::Kestrand;
        g::Run_File_Names = {};
        lkrn_test::install_capture_roles();
    }
    static void copy(const std::string &from, const std::string &to) {
        fs::copy_file(Cifs / from, to, fs::copy_options::overwrite_existing);
    }
    static lkrn_test::Process_Result phasmoro(const std::vector<std::string> &args) {
        return lkrn_test::run_process(PHASMORO_PATH, args, fs::current_path());
    }
    // The written file read back by the editor's reader.
    static void read_back(const std::string &code) {
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
        const auto out = lkrn_editor_read::Read_Control_File(code);
        ASSERT_FALSE(out.open_error) << out.open_message;
        ASSERT_EQ(out.error_code, 0) << (out.messages.empty() ? "" : out.messages[0]);
    }
    lkrn_test::Scratch_Dir dir;
};

TEST_F(Phasmoro_Test, PbSO4CifGivesTheStartingControlFile) {
    copy("PbSO4_neutron_GSASII_refined.cif", "pbso4.cif");
    const auto r = phasmoro({"pbso4.cif"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string pcr = read_file("pbso4.pcr");
    const auto lines = lkrn_test::lines_of(pcr);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "COMM  Phases extracted from file: pbso4");
    EXPECT_EQ(lines[2], "! Files => DAT-file: pbso4.dat,  PCR-file: pbso4");
    EXPECT_EQ(lines[4],
              "   0   7   1  -5   2   0   1   0   0   0   0   0   0   0   0   0   0   0   1");

    read_back("pbso4");
    EXPECT_EQ(lkrn_run_dimensions::Run_Dimensions.NPATT, 1);
    EXPECT_EQ(t::Nph, 1);
    EXPECT_TRUE(t::Aut);
    EXPECT_EQ(t::Job(1), 0);
    EXPECT_EQ(t::Npr(1), 7);
    EXPECT_EQ(t::Nba(1) * t::Background_Sign(1), -5);
    EXPECT_EQ(t::Nex(1), 2);
    EXPECT_EQ(t::Ins(1), 10);
    EXPECT_FLOAT_EQ(t::Thmin(1), 4.0f);
    EXPECT_FLOAT_EQ(t::Step(1), 0.02f);
    EXPECT_FLOAT_EQ(t::Thmax(1), 120.0f);
    EXPECT_FLOAT_EQ(t::Wdt(1), 15.0f);
    // The X-ray template's polarisation is that of an unpolarised tube: the engine's factor
    // of the file read back goes as (1 + cos^2 2theta)/(sin^2 theta cos theta), worked by hand.
    EXPECT_FLOAT_EQ(t::Cthm(1), 1.0f);
    const auto engine_lp = [](double tt) {
        const double s = std::sin(tt / 2 * M_PI / 180), c = std::cos(tt / 2 * M_PI / 180);
        float L = 0;
        lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(
            1, 1, static_cast<float>(s * s), static_cast<float>(s), static_cast<float>(c),
            static_cast<float>(tt), L, 1);
        return static_cast<double>(L);
    };
    const auto hand_lp = [](double tt) {
        const double s = std::sin(tt / 2 * M_PI / 180), c = std::cos(tt / 2 * M_PI / 180);
        const double c2 = std::cos(tt * M_PI / 180);
        return (1 + c2 * c2) / (s * s * c);
    };
    for (double tt : {20.0, 60.0, 90.0, 120.0, 150.0})
        EXPECT_NEAR(engine_lp(tt) / engine_lp(30.0), hand_lp(tt) / hand_lp(30.0),
                    1e-5 * hand_lp(tt) / hand_lp(30.0))
            << tt;
    const std::array<float, 6> cell{8.46468f, 5.38800f, 6.94678f, 90.0f, 90.0f, 90.0f};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(t::Phase_Cell(1, 1)[k], cell[k], 1e-5f) << k;
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Symmetry(1).Spg_Symbol), "P n m a");
    const auto ref = references("iso");
    ASSERT_EQ(ref.size(), 5u);
    ASSERT_EQ(t::Phase_Header(1).Nat, 5);
    for (int i = 1; i <= 5; ++i) {
        const Reference_Atom &a = ref[static_cast<std::size_t>(i - 1)];
        SCOPED_TRACE(a.label);
        EXPECT_EQ(lkrn_text::trimmed(t::Atom(i)), a.label);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(atom(i, Atom_Slot::X + k), a.v[static_cast<std::size_t>(k)], 1e-5);
        EXPECT_NEAR(atom(i, Atom_Slot::Biso), a.v[3], 1e-3);
        EXPECT_EQ(t::N_t(i), 0);
    }
    EXPECT_NEAR(atom(1, Atom_Slot::Biso), 1.421, 1e-3);

    // The refinement program reads the whole control file and stops at the missing pattern.
    const auto k = lkrn_test::run_process(KSTR_PATH, {"pbso4"}, fs::current_path());
    EXPECT_TRUE(has(k.out, " => Reading intensity file of pattern  1  pbso4")) << k.out;
    const std::string listing = read_file("pbso4.out");
    EXPECT_TRUE(has(listing, " => Number of phases:    1"));
    EXPECT_TRUE(has(listing, " => Title:  Phases extracted from file: pbso4"));
}

// CIFs laid out as other programs write them give the control file of their blank layout: a
// tab separates as a blank does, and a row past 132 characters is read whole (cut there, NAC
// lost every other atom, exit 0). A family of groups and origins (su values and P n m a,
// operators of a shifted origin, hexagonal axes with a repeated item, an acentric cubic
// group); the PbSO4 atoms of both layouts are cctbx's.
TEST_F(Phasmoro_Test, CifLayoutsOfOtherProgramsGiveTheControlFileOfBlankOnes) {
    const std::vector<std::function<std::string(const std::string &)>> layouts{
        [](const std::string &text) { return test_support::cif_with_tabs(text); },
        [](const std::string &text) { return test_support::cif_with_wide_rows(text, 26); }};
    for (std::size_t k = 0; k < layouts.size(); ++k)
        for (const char *name : {"PbSO4_neutron_GSASII_refined.cif", "quartz_AMCSD_0000789.cif",
                                 "corundum_AMCSD_0009325.cif", "NAC.cif"}) {
            SCOPED_TRACE(std::string(name) + (k == 0 ? ", tabs" : ", wide rows"));
            copy(name, "t.cif");
            ASSERT_EQ(phasmoro({"t.cif"}).status, 0);
            const std::string blank = read_file("t.pcr");
            lkrn_test::write_file("t.cif", layouts[k](read_file("t.cif")));
            fs::remove("t.pcr");
            const auto r = phasmoro({"t.cif"});
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(read_file("t.pcr"), blank);
            if (!std::string_view(name).starts_with("PbSO4"))
                continue;
            read_back("t");
            const auto ref = references("iso");
            ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(ref.size()));
            for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
                const Reference_Atom &a = ref[static_cast<std::size_t>(i - 1)];
                SCOPED_TRACE(a.label);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(atom(i, Atom_Slot::X + c), a.v[static_cast<std::size_t>(c)], 1e-5);
                EXPECT_NEAR(atom(i, Atom_Slot::Biso), a.v[3], 1e-3);
            }
        }
}

TEST_F(Phasmoro_Test, AnisotropicAtomsGetCctbxBetas) {
    copy("NAC.cif", "nac.cif");
    ASSERT_EQ(phm::phasmoro_main({"nac.cif"}), 0);
    const auto ref = references("aniso");
    ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(ref.size()));
    for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
        const Reference_Atom &a = ref[static_cast<std::size_t>(i - 1)];
        SCOPED_TRACE(a.label);
        EXPECT_EQ(lkrn_text::trimmed(t::Atom(i)), a.label);
        EXPECT_EQ(t::N_t(i), 2);
        EXPECT_EQ(atom(i, Atom_Slot::Biso), 0.0f);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(atom(i, Atom_Slot::Beta11 + k), a.v[static_cast<std::size_t>(k)], 1e-6)
                << k;
    }
    // The file keeps them to its five decimals.
    read_back("nac");
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(atom(5, Atom_Slot::Beta11 + k), ref[4].v[static_cast<std::size_t>(k)], 5e-6);
}

// cctbx's references of a SHELX file (structure_files_shelx_references.py): per atom its
// occupancy and Ueq, and per anisotropic atom its six betas.
struct Shelx_Reference {
    std::vector<std::pair<std::string, double>> occupancy;
    std::vector<double> ueq;
    std::vector<std::pair<std::string, std::array<double, 6>>> beta;
};

Shelx_Reference shelx_reference(const std::string &file) {
    std::istringstream in(
        read_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx_references.txt"));
    Shelx_Reference r;
    bool mine = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string k, label;
        s >> k;
        if (k == "file") {
            s >> label;
            mine = label == file;
        } else if (mine && k == "atom") {
            double x, y, z, occ, ueq;
            s >> label >> x >> y >> z >> occ >> ueq;
            r.occupancy.emplace_back(label, occ);
            r.ueq.push_back(ueq);
        } else if (mine && k == "beta") {
            std::array<double, 6> b{};
            s >> label;
            for (double &v : b)
                s >> v;
            r.beta.emplace_back(label, b);
        }
    }
    return r;
}

// The atoms of the read-back control file from atom first + 1 on against cctbx's reading of
// the SHELX file: labels, occupancies, the Biso of isotropic atoms (riding ones among them)
// and the betas of anisotropic ones. The number of atoms checked.
int expect_shelx_atoms(const std::string &file, int first, double beta_tolerance = 2e-8) {
    SCOPED_TRACE(file);
    const Shelx_Reference ref = shelx_reference(file);
    const int nat = static_cast<int>(ref.occupancy.size());
    EXPECT_GT(nat, 0);
    std::size_t b = 0;
    for (int i = first + 1; i <= first + nat; ++i) {
        const std::size_t r = static_cast<std::size_t>(i - first - 1);
        const auto &[label, occ] = ref.occupancy[r];
        SCOPED_TRACE(label);
        EXPECT_EQ(lkrn_text::upper(lkrn_text::trimmed(t::Atom(i))), label);
        // General positions: the control file's occupancy is the chemical one.
        EXPECT_NEAR(atom(i, Atom_Slot::Occ), occ, 1e-5);
        if (t::N_t(i) != 2) {
            EXPECT_NEAR(atom(i, Atom_Slot::Biso), 78.95683 * ref.ueq[r], 2e-4);
            continue;
        }
        if (b >= ref.beta.size()) {
            ADD_FAILURE() << "more anisotropic atoms than cctbx reads";
            break;
        }
        EXPECT_EQ(ref.beta[b].first, label);
        // The file keeps the betas to about eight digits.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(atom(i, Atom_Slot::Beta11 + k),
                        ref.beta[b].second[static_cast<std::size_t>(k)], beta_tolerance)
                << k;
        ++b;
    }
    EXPECT_EQ(b, ref.beta.size());
    return nat;
}

// SHELX files as other programs write them: every atom, the continued anisotropic ones with
// their betas as cctbx gives them, the free-variable occupancies, those on variables 8 to 10
// from a second FVAR line as SHELXL writes them (refused as missing), and on variables 11 and 12
// (refused as missing from the FVAR lines that gave them); kstr takes the file.
TEST_F(Phasmoro_Test, ShelxFilesGiveEveryAtom) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    const std::vector<std::string> files = {"thpp.ins", "sucrose_p1.res", "p21c_fvar.ins",
                                            "p21c_fvar12.ins"};
    for (const std::string &f : files)
        fs::copy_file(shelx / f, f);
    write_file("organic.buf", "thpp.ins\nsucrose_p1.res\np21c_fvar.ins\np21c_fvar12.ins\n");
    const auto r = phasmoro({"organic.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "ERROR")) << r.out;
    read_back("organic");
    ASSERT_EQ(t::Nph, 4);
    ASSERT_EQ(t::Phase_Header(1).Nat, 18);
    ASSERT_EQ(t::Phase_Header(2).Nat, 90);
    ASSERT_EQ(t::Phase_Header(3).Nat, 5);
    ASSERT_EQ(t::Phase_Header(4).Nat, 5);
    int first = 0;
    for (const std::string &file : files)
        first += expect_shelx_atoms(file, first);
    const auto k = lkrn_test::run_process(KSTR_PATH, {"organic"}, fs::current_path());
    EXPECT_TRUE(has(read_file("organic.out"), " => Number of phases:    4")) << k.out;
}

// Occupancies given on PART lines (PART n sof: 21, -21, a fixed 10.5, -31) over atom lines that
// still hold 11.0 or another sof, as cctbx reads them: every atom of a part came at full
// occupation. After PART 0 an atom keeps its own.
TEST_F(Phasmoro_Test, ShelxPartOccupanciesAsCctbxReadsThem) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    const std::vector<std::string> files = {"p21c_part.ins", "thpp_part.ins"};
    for (const std::string &f : files)
        fs::copy_file(shelx / f, f);
    write_file("parts.buf", "p21c_part.ins\nthpp_part.ins\n");
    const auto r = phasmoro({"parts.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    read_back("parts");
    ASSERT_EQ(t::Nph, 2);
    int first = 0;
    for (const std::string &file : files)
        first += expect_shelx_atoms(file, first);
}

// Atom lines that stop after z or after the sof take SHELXL's defaults (sof 11, fixed at 1;
// U 0.05, a riding hydrogen 1.2 times it), as cctbx reads them written out: they came at
// occupancy 0 and B 0.
TEST_F(Phasmoro_Test, ShelxShortAtomLinesAsCctbxReadsThemWrittenOut) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    fs::copy_file(shelx / "p21c_short.ins", "p21c_short.ins");
    write_file("short.buf", "p21c_short.ins\n");
    const auto r = phasmoro({"short.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "ERROR")) << r.out;
    read_back("short");
    ASSERT_EQ(t::Nph, 1);
    EXPECT_EQ(expect_shelx_atoms("p21c_short.ins", 0), 6);
}

// Difference-density peaks (Q1 to Q3) among the atoms of cctbx's own file stay apart, as cctbx
// keeps them: they came as three more carbon atoms.
TEST_F(Phasmoro_Test, ShelxPeaksAmongTheAtomsAreNoAtoms) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    fs::copy_file(shelx / "qpeaks.ins", "qpeaks.ins");
    write_file("peaks.buf", "qpeaks.ins\n");
    const auto r = phasmoro({"peaks.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "ERROR")) << r.out;
    read_back("peaks");
    ASSERT_EQ(t::Nph, 1);
    EXPECT_EQ(expect_shelx_atoms("qpeaks.ins", 0), 3);
    EXPECT_EQ(t::Phase_Header(1).Nat, 3);
}

// Displacements fixed or on free variables (10.021 for 0.021, 30.5 for half of fv 3), a
// hydrogen riding on a fixed U, as cctbx reads them: they came through as written, B near 800.
TEST_F(Phasmoro_Test, ShelxDisplacementCodesAsCctbxReadsThem) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    fs::copy_file(shelx / "p21c_coded.ins", "p21c_coded.ins");
    write_file("coded.buf", "p21c_coded.ins\n");
    const auto r = phasmoro({"coded.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    read_back("coded");
    ASSERT_EQ(t::Nph, 1);
    EXPECT_EQ(expect_shelx_atoms("p21c_coded.ins", 0, 1e-6), 5);
}

// SHELX files as editors and other programs lay them out: remarks after "!" on instruction and
// atom lines (after CELL, ZERR, SFAC, FVAR and the atoms, after a closing "=", holding an "="
// that continues nothing), tabs between the words (a CELL line with tabs read as no cell, the
// file refused), a title and REM lines holding the names of instructions (a title with the
// word "cell" was taken for the CELL line, the file refused), and the data of each instruction
// right after its four letters (CELL0.71073 ..., refused for "No CELL line"). Each gives the
// atoms cctbx reads from it, as the plain file does.
TEST_F(Phasmoro_Test, ShelxRemarksTabsAndTitlesAsCctbxReadsThem) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    for (const std::string layout : {"remarks", "tabs", "words", "glued"}) {
        SCOPED_TRACE(layout);
        const std::vector<std::string> files = {
            "thpp_" + layout + ".ins", "sucrose_p1_" + layout + ".res", "p21c_" + layout + ".ins"};
        std::string list;
        for (const std::string &f : files) {
            fs::copy_file(shelx / f, f);
            list += f + "\n";
        }
        write_file(layout + ".buf", list);
        const auto r = phasmoro({layout + ".buf"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(has(r.out, "ERROR")) << r.out;
        read_back(layout);
        ASSERT_EQ(t::Nph, 3);
        int first = 0;
        for (int p = 1; p <= 3; ++p) {
            const int nat = expect_shelx_atoms(files[static_cast<std::size_t>(p - 1)], first);
            EXPECT_EQ(t::Phase_Header(p).Nat, nat);
            first += nat;
        }
        // The cells and groups of the three (P 21/n, P 1, P 21/c).
        EXPECT_NEAR(t::Phase_Cell(1, 1)[1], 14.5749f, 1e-4f);
        EXPECT_NEAR(t::Phase_Cell(2, 1)[4], 102.984f, 1e-3f);
        EXPECT_NEAR(t::Phase_Cell(3, 1)[4], 104.5f, 1e-3f);
        EXPECT_EQ(t::Phase_Symmetry(1).Space_Group.Multiplicity, 4);
        EXPECT_EQ(t::Phase_Symmetry(2).Space_Group.Multiplicity, 1);
        EXPECT_EQ(t::Phase_Symmetry(3).Space_Group.Multiplicity, 4);
    }
}

// The scattering types of every SFAC line, in the short form spread over two lines and in the
// long form (one element a line with its coefficients, continued after "="): the first line
// alone gave only its names and the long form its numbers as further names (an oxygen typed
// "2.", exit 0). The atoms are those cctbx reads from the same structure with one SFAC line.
TEST_F(Phasmoro_Test, ShelxScatteringTypesOfEverySfacLine) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    for (const std::string file : {"p21c_sfac_lines.ins", "p21c_sfac_long.ins"}) {
        SCOPED_TRACE(file);
        fs::copy_file(shelx / file, file);
        write_file("sfac.buf", file + "\n");
        const auto r = phasmoro({"sfac.buf"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(has(r.out, "ERROR")) << r.out;
        read_back("sfac");
        ASSERT_EQ(t::Nph, 1);
        ASSERT_EQ(expect_shelx_atoms("p21c.ins", 0), t::Phase_Header(1).Nat);
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i)
            EXPECT_EQ(lkrn_text::trimmed(t::Typ(i)), lkrn_text::trimmed(t::Atom(i)).substr(0, 1))
                << t::Atom(i);
    }
}

// An atom line that the reader cannot take leaves the phase out, named by file and line.
TEST_F(Phasmoro_Test, ShelxAtomLineThatDoesNotReadNamesItsLine) {
    std::string text =
        read_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx" / "thpp.ins");
    const std::string good = " -0.00250 -0.00502 -0.00279";
    const std::size_t at = text.find(good);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, good.size(), " -0.00250 -0.00502");
    write_file("short.ins", text);
    write_file("short.buf", "short.ins\n");
    const auto r = phasmoro({"short.buf"});
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string why = "short.ins, line 22: Atom F2: 11 words, no atom line of 5 to 8 "
                            "words or of 12 with the six Uij";
    EXPECT_TRUE(has(r.out, " => ERROR: " + why + "\n")) << r.out;
    EXPECT_EQ(count(r.out, why), 1) << r.out;
    EXPECT_FALSE(fs::exists("short.pcr"));
}

TEST_F(Phasmoro_Test, BufferFileGivesOnePhasePerFile) {
    copy("PbSO4_neutron_GSASII_refined.cif", "pbso4.cif");
    copy("LaMnO3.cif", "LaMnO3.cif");
    copy("rutile_AMCSD_0019092.cif", "rutile.cif");
    write_file("three.buf", "pbso4.cif\nLaMnO3.cif\nrutile.cif\n");
    const auto r = phasmoro({"three.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " => Phase #"), 3);
    EXPECT_TRUE(has(r.out, " => Phase # 2  file: LaMnO3.cif\n"));
    EXPECT_TRUE(has(r.out, " => TOTAL number of phases:   3\n"));
    EXPECT_EQ(lkrn_test::lines_of(read_file("three.pcr"))[0],
              "COMM  Phases extracted from file: three.buf");
    read_back("three");
    EXPECT_EQ(t::Nph, 3);
    EXPECT_EQ(t::Phase_Header(1).Nat, 5);
    EXPECT_EQ(t::Phase_Header(2).Nat, 4);
    EXPECT_EQ(t::Phase_Header(3).Nat, 2);
    EXPECT_EQ(lkrn_text::trimmed(t::Atom(5)), "O3");
    EXPECT_EQ(lkrn_text::trimmed(t::Atom(6)), "La1");
    EXPECT_EQ(lkrn_text::trimmed(t::Atom(10)), "Ti");
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Header(2).Name), "LaMnO3.cif");
    EXPECT_NEAR(t::Phase_Cell(3, 1)[0], 4.5937f, 1e-4f);
    // rutile's anisotropic atoms in the third phase.
    EXPECT_EQ(t::N_t(10), 2);
    // Every phase starts with phase 1's working profile, so that the refinement program
    // takes the file.
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(3, lkrn_model_slots::Phase_Slot::U, 1), 0.004133f);
    lkrn_test::run_process(KSTR_PATH, {"three"}, fs::current_path());
    EXPECT_TRUE(has(read_file("three.out"), " => Number of phases:    3"));
}

// The control files Phasmoro writes have no "Data for PHASE" headings (their phases contribute
// to no refined pattern); every phase of them still reads as the structure it came from, and
// Phasmoro takes them again.
TEST_F(Phasmoro_Test, ItsOwnControlFilesReadBackPhaseByPhase) {
    namespace sf = lkrn_structure_files;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"PbSO4_neutron_GSASII_refined.cif", "pbso4.cif"},
        {"LaMnO3.cif", "LaMnO3.cif"},
        {"rutile_AMCSD_0019092.cif", "rutile.cif"}};
    std::string list;
    for (const auto &[from, to] : files) {
        copy(from, to);
        list += to + "\n";
    }
    write_file("three.buf", list);
    ASSERT_EQ(phasmoro({"three.buf"}).status, 0);
    ASSERT_FALSE(has(read_file("three.pcr"), "Data for PHASE"));
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(files[static_cast<std::size_t>(k - 1)].second);
        sf::Cell_Type cc, pc;
        sf::Space_Group_Type cg, pg;
        sf::Atom_List_Type ca, pa;
        sf::Read_Structure_File(files[static_cast<std::size_t>(k - 1)].second, cc, cg, ca, "cif");
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        sf::Read_Structure_File("three.pcr", pc, pg, pa, "pcr", k);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(pc.cell[i], cc.cell[i], 1e-4f);
            EXPECT_NEAR(pc.ang[i], cc.ang[i], 1e-4f);
        }
        EXPECT_TRUE(lkrn_crystallographic_symmetry::same_group_operators(pg, cg));
        ASSERT_EQ(pa.Natoms, ca.Natoms);
        for (std::size_t i = 0; i < static_cast<std::size_t>(ca.Natoms); ++i) {
            EXPECT_EQ(pa.Atom[i].Label, ca.Atom[i].Label);
            EXPECT_EQ(pa.Atom[i].Mult, ca.Atom[i].Mult) << ca.Atom[i].Label;
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_NEAR(pa.Atom[i].X[j], ca.Atom[i].X[j], 1e-5f) << ca.Atom[i].Label;
        }
    }
    int n = 0;
    std::array<std::string, 4> names;
    std::array<sf::Block_Range, 4> ranges{};
    sf::Locate_Structure_Blocks("three.pcr", n, names, ranges);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(n, 3);
    EXPECT_EQ(names[1], "LaMnO3.cif");
    write_file("again.buf", "three.pcr\n");
    const auto r = phasmoro({"again.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    read_back("again");
    ASSERT_EQ(t::Phase_Header(1).Nat, 5);
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Symmetry(1).Spg_Symbol), "P n m a");
}

// A control file whose phase lists its operators under "P" (the group of a CIF whose operators
// no tabulated setting gives) keeps that group when Phasmoro reads it again: quartz keeps its
// six operators and Si its multiplicity 3 (3a of P 32 2 1), not those of P 1.
TEST_F(Phasmoro_Test, ListedOperatorsOfAControlFileKeepTheirGroup) {
    namespace sf = lkrn_structure_files;
    copy("quartz_AMCSD_0000789.cif", "quartz.cif");
    ASSERT_EQ(phasmoro({"quartz.cif"}).status, 0);
    ASSERT_TRUE(has(read_file("quartz.pcr"), "SYMM "));
    sf::Cell_Type cc, pc;
    sf::Space_Group_Type cg, pg;
    sf::Atom_List_Type ca, pa;
    sf::Read_Structure_File("quartz.cif", cc, cg, ca, "cif");
    sf::Read_Structure_File("quartz.pcr", pc, pg, pa, "pcr");
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_TRUE(lkrn_crystallographic_symmetry::same_group_operators(pg, cg));
    ASSERT_EQ(pa.Natoms, 2);
    EXPECT_EQ(pa.Atom[0].Mult, 3);
    EXPECT_EQ(pa.Atom[1].Mult, 6);
    write_file("again.buf", "quartz.pcr\n");
    ASSERT_EQ(phasmoro({"again.buf"}).status, 0);
    read_back("again");
    EXPECT_TRUE(
        lkrn_crystallographic_symmetry::same_group_operators(t::Phase_Symmetry(1).Space_Group, cg));
}

// A rigid-body phase holds no positions the reader could take: it is refused, naming the file
// and the line of its Jbt, and no control file is written.
TEST_F(Phasmoro_Test, RigidBodyControlFilesAreRefusedAtTheirLine) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "rigid_bodies" / "pbso4n_rigid.pcr", "rigid.pcr");
    write_file("job.buf", "rigid.pcr\n");
    const auto r = phasmoro({"job.buf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, " => ERROR: rigid.pcr, line 47: Rigid-body atoms (Jbt 4) are not "
                           "read from a control file"))
        << r.out;
    EXPECT_FALSE(fs::exists("job.pcr"));
}

// A magnetic phase whose Shubnikov group is given operator by operator loads with the crystal
// group of its operators (P n m a for LaMnO3's Pn'ma'); a faulty operator line is refused naming
// the file and that line, and no control file is written.
TEST_F(Phasmoro_Test, ShubnikovControlFilesLoadTheirCrystalGroup) {
    namespace cs = lkrn_crystallographic_symmetry;
    const fs::path from = fs::path(LATKERN_TEST_DATA) / "magnetic" / "lamno3n_shubnikov.pcr";
    fs::copy_file(from, "lamno3.pcr");
    write_file("job.buf", "lamno3.pcr\n");
    const auto r = phasmoro({"job.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    read_back("job");
    cs::Space_Group_Type pnma;
    cs::Set_SpaceGroup("P n m a", pnma);
    EXPECT_TRUE(cs::same_group_operators(t::Phase_Symmetry(1).Space_Group, pnma));
    ASSERT_EQ(t::Phase_Header(1).Nat, 4);
    EXPECT_EQ(lkrn_text::trimmed(t::Atom(2)), "Mn");
    EXPECT_EQ(lkrn_text::trimmed(t::Typ(2)), "Mn"); // of its magnetic form factor MMN3
    EXPECT_FLOAT_EQ(atom(2, Atom_Slot::Z), 0.5f);
    EXPECT_EQ(lkrn_text::trimmed(t::Atom(4)), "O4");
    EXPECT_FLOAT_EQ(atom(4, Atom_Slot::Y), 0.03865f);

    fs::remove("job.pcr");
    auto lines = lkrn_test::lines_of(read_file(from));
    ASSERT_EQ(lines[58], "SYMM -x+1/2,-y,z+1/2,-1");
    lines[58] = "SYMM -x+1/2,-y,-1";
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    write_file("bad.pcr", text);
    write_file("job.buf", "bad.pcr\n");
    const auto bad = phasmoro({"job.buf"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has(bad.out, " => ERROR: bad.pcr, line 59: SYMM -x+1/2,-y,-1 is no symmetry "
                             "operator x,y,z"))
        << bad.out;
    EXPECT_FALSE(fs::exists("job.pcr"));
}

// A phase that counts more atoms than it lists is refused naming the line of its count.
TEST_F(Phasmoro_Test, AnAtomCountBeyondTheAtomLinesNamesItsLine) {
    auto lines = lkrn_test::lines_of(
        read_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "pcr" / "pbso4n.pcr"));
    ASSERT_EQ(lines[37].substr(0, 12), "   5   0   0");
    lines[37].replace(0, 4, "   7");
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    write_file("short.pcr", text);
    write_file("job.buf", "short.pcr\n");
    const auto r = phasmoro({"job.buf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        has(r.out, " => ERROR: short.pcr, line 38: Only 5 of 7 atoms were found on PCR file"))
        << r.out;
    EXPECT_FALSE(fs::exists("job.pcr"));
}

// The control file is named after the buffer: one that lists that very file keeps it.
TEST_F(Phasmoro_Test, ABufferListingItsOwnControlFileLeavesItAsItWas) {
    copy("PbSO4_neutron_GSASII_refined.cif", "pbso4.cif");
    write_file("job.buf", "pbso4.cif\n");
    ASSERT_EQ(phasmoro({"job.buf"}).status, 0);
    const std::string before = read_file("job.pcr");
    for (const std::string &list : {"job.pcr\n", "pbso4.cif\n./job.pcr\n"}) {
        SCOPED_TRACE(list);
        write_file("job.buf", list);
        const auto r = phasmoro({"job.buf"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, "is one of the files to read: job.pcr is not written over it"))
            << r.out;
        EXPECT_EQ(read_file("job.pcr"), before);
    }
}

// Every control file of the test data and the examples, phase by phase: the structure reader gives
// the cell, group, labels, positions, B and occupancies that the control-file reader of the
// refinement program's model takes, magnetic space groups given operator by operator included.
// Rigid-body phases are refused, not read.
TEST_F(Phasmoro_Test, ControlFilesReadAsTheRefinementProgramReadsThem) {
    namespace sf = lkrn_structure_files;
    namespace cs = lkrn_crystallographic_symmetry;
    std::vector<fs::path> files;
    const fs::path data(LATKERN_TEST_DATA);
    for (const fs::path &root : {data, data.parent_path().parent_path() / "examples"})
        for (const auto &e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ".pcr")
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 40u);
    int phases = 0;
    int betas_seen = 0;
    for (const fs::path &f : files) {
        SCOPED_TRACE(f.string());
        fs::copy_file(f, "job.pcr", fs::copy_options::overwrite_existing);
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
        // The data files named are not needed for the structure.
        const auto out = lkrn_editor_read::Read_Control_File("job", false);
        if (out.open_error || out.error_code != 0)
            continue; // files the model's reader refuses are other tests' cases
        int offset = 0;
        for (int k = 1; k <= t::Nph; offset += t::Phase_Header(k).Nat, ++k) {
            SCOPED_TRACE("phase " + std::to_string(k));
            sf::Cell_Type cell;
            sf::Space_Group_Type spg;
            sf::Atom_List_Type atoms;
            sf::init_err_form();
            sf::Read_Structure_File("job.pcr", cell, spg, atoms, "pcr", k);
            const int jbt = std::abs(t::Phase_Header(k).Jbt);
            if (sf::ERR_Form) {
                EXPECT_EQ(jbt, 4) << sf::ERR_Form_Mess;
                continue;
            }
            ++phases;
            const auto &model_group = t::Phase_Symmetry(k).Space_Group;
            EXPECT_TRUE(cs::same_group_operators(spg, model_group))
                << spg.HM_Symbol << " / " << model_group.HM_Symbol;
            int p = 1;
            while (p < t::Max_Patterns && t::Phase_Cell(k, p)[0] == 0.0f)
                ++p;
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_NEAR(cell.cell[i], t::Phase_Cell(k, p)[i], 1e-4f);
                EXPECT_NEAR(cell.ang[i], t::Phase_Cell(k, p)[i + 3], 1e-3f);
            }
            ASSERT_EQ(atoms.Natoms, t::Phase_Header(k).Nat);
            for (int i = 1; i <= atoms.Natoms; ++i) {
                const auto &a = atoms.Atom[static_cast<std::size_t>(i - 1)];
                const int m = offset + i;
                EXPECT_EQ(a.Label, lkrn_text::trimmed(t::Atom(m)));
                for (int s = Atom_Slot::X; s <= Atom_Slot::Z; ++s)
                    EXPECT_NEAR(a.X[static_cast<std::size_t>(s - Atom_Slot::X)], atom(m, s), 1e-5f)
                        << a.Label;
                EXPECT_NEAR(a.Biso, atom(m, Atom_Slot::Biso), 1e-5f) << a.Label;
                EXPECT_NEAR(a.Occ, atom(m, Atom_Slot::Occ), 1e-5f) << a.Label;
                if (jbt == 0 || jbt == 2 || jbt == 6)
                    EXPECT_EQ(a.Thermal_Kind == "aniso", t::N_t(m) == 2) << a.Label;
                if (a.Thermal_Kind == "aniso") {
                    ++betas_seen;
                    for (int s = 0; s < 6; ++s)
                        EXPECT_NEAR(a.U[static_cast<std::size_t>(s)],
                                    atom(m, Atom_Slot::Beta11 + s), 1e-7f)
                            << a.Label;
                }
            }
        }
    }
    EXPECT_GT(phases, 50);
    EXPECT_GT(betas_seen, 0);
}

// A control file edited by hand with tabs between its items loads as the refinement program
// reads it, cell and atoms included.
TEST_F(Phasmoro_Test, ControlFilesWithTabsLoad) {
    std::string text =
        read_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "pcr" / "pbso4n.pcr");
    for (const std::string &from :
         {std::string("   8.480000   5.398000"), std::string("Pb     Pb       0.18820  0.25000")}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        std::string to = from;
        for (std::size_t k = to.find("  "); k != std::string::npos; k = to.find("  ", k + 1))
            to[k] = '\t';
        text.replace(at, from.size(), to);
    }
    write_file("tabs.pcr", text);
    write_file("job.buf", "tabs.pcr\n");
    const auto r = phasmoro({"job.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    read_back("job");
    EXPECT_NEAR(t::Phase_Cell(1, 1)[1], 5.398f, 1e-5f);
    ASSERT_EQ(t::Phase_Header(1).Nat, 5);
    EXPECT_EQ(lkrn_text::trimmed(t::Atom(1)), "Pb");
    EXPECT_FLOAT_EQ(atom(1, Atom_Slot::Y), 0.25f);
}

// Hand edits of a control file that the refinement program and the editor read through: a
// phase named "  ! name" (the first line after a phase heading without "!" in its first column
// is the name there; the phase began at its atom count, past the count's heading, and held no
// atom), "#" comment lines under the headings of the atom count and of the cell (taken for
// the count, no atom, and for the cell, refused), and comment and blank lines between the lines
// of an atom (an anisotropic atom took the comment for its betas, all 0). Every phase of such
// files reads with the atoms the refinement program reads, in files of one or two phases (a
// magnetic one first), of one or two patterns, of X-rays, neutrons and times of flight, of the
// single-pattern layout and of single-crystal data with anisotropic atoms.
TEST_F(Phasmoro_Test, HandEditsTheRefinementProgramReadsThrough) {
    namespace sf = lkrn_structure_files;
    const fs::path data(LATKERN_TEST_DATA);
    const fs::path examples = data.parent_path().parent_path() / "examples";
    const std::vector<fs::path> files = {examples / "lamno3n" / "lamno3n_two_phases.pcr",
                                         examples / "pbso4nx" / "pbso4nx.pcr",
                                         data / "engine" / "nac_tof.pcr",
                                         data / "editor_dialogs" / "lamno3n_magnetic_first.pcr",
                                         data / "control_file" / "pbso4n_calculation_one.pcr",
                                         data / "single_crystal" / "rutile_sx.pcr",
                                         data / "single_crystal" / "zno_sx.pcr"};
    struct Edit {
        const char *what;
        std::function<std::string(const std::string &)> apply; // the edited text
    };
    const std::vector<Edit> edits = {
        {"names after a bang",
         [](const std::string &from) {
             std::string text;
             bool heading = false;
             for (std::string l : lkrn_test::lines_of(from)) {
                 if (heading && !l.empty() && l[0] != '!') {
                     l = "  ! " + l;
                     heading = false;
                 }
                 heading = heading || has(l, "Data for PHASE");
                 text += l + "\n";
             }
             return text;
         }},
        {"hash comments under headings",
         [](const std::string &from) {
             std::string text;
             for (const std::string &l : lkrn_test::lines_of(from)) {
                 text += l + "\n";
                 if (l.starts_with("!Nat") || has(l, "#Cell Info"))
                     text += "# checked by hand\n";
             }
             return text;
         }},
        {"comment and blank lines between an atom's lines",
         [](const std::string &from) {
             std::string text;
             bool atoms = false;
             for (const std::string &l : lkrn_test::lines_of(from)) {
                 text += l + "\n";
                 atoms = (atoms || (has(l, "!Atom") && has(l, "Typ"))) && !l.starts_with("!---");
                 if (atoms && l.starts_with(" "))
                     text += "! note\n\n";
             }
             return text;
         }},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.what);
        std::string list;
        std::vector<int> first_nat;
        for (std::size_t f = 0; f < files.size(); ++f) {
            SCOPED_TRACE(files[f].string());
            const std::string from = read_file(files[f]);
            const std::string text = edit.apply(from);
            ASSERT_NE(text, from);
            const std::string name = "edit" + std::to_string(f);
            write_file(name + ".pcr", text);
            list += name + ".pcr\n";
            lkrn_editor_model::Set_Editor_Limits();
            lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
            const auto out = lkrn_editor_read::Read_Control_File(name, false);
            ASSERT_EQ(out.error_code, 0) << (out.messages.empty() ? "" : out.messages[0]);
            ASSERT_GT(t::Nph, 0);
            first_nat.push_back(t::Phase_Header(1).Nat);
            int offset = 0;
            for (int k = 1; k <= t::Nph; offset += t::Phase_Header(k).Nat, ++k) {
                SCOPED_TRACE("phase " + std::to_string(k));
                sf::Cell_Type cell;
                sf::Space_Group_Type spg;
                sf::Atom_List_Type atoms;
                sf::init_err_form();
                sf::Read_Structure_File(name + ".pcr", cell, spg, atoms, "pcr", k);
                ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
                int p = 1;
                while (p < t::Max_Patterns && t::Phase_Cell(k, p)[0] == 0.0f)
                    ++p;
                EXPECT_NEAR(cell.cell[0], t::Phase_Cell(k, p)[0], 1e-4f);
                ASSERT_EQ(atoms.Natoms, t::Phase_Header(k).Nat);
                for (int i = 1; i <= atoms.Natoms; ++i) {
                    const auto &a = atoms.Atom[static_cast<std::size_t>(i - 1)];
                    EXPECT_EQ(a.Label, lkrn_text::trimmed(t::Atom(offset + i)));
                    EXPECT_NEAR(a.X[0], atom(offset + i, Atom_Slot::X), 1e-5f) << a.Label;
                    EXPECT_EQ(a.Thermal_Kind == "aniso", t::N_t(offset + i) == 2) << a.Label;
                    if (a.Thermal_Kind == "aniso")
                        for (int s = 0; s < 6; ++s)
                            EXPECT_NEAR(a.U[static_cast<std::size_t>(s)],
                                        atom(offset + i, Atom_Slot::Beta11 + s), 1e-7f)
                                << a.Label << " beta " << s;
                }
            }
        }
        write_file("edits.buf", list);
        const auto r = phasmoro({"edits.buf"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(has(r.out, "ERROR")) << r.out;
        read_back("edits");
        ASSERT_EQ(t::Nph, static_cast<int>(files.size()));
        for (int k = 1; k <= t::Nph; ++k)
            EXPECT_EQ(t::Phase_Header(k).Nat, first_nat[static_cast<std::size_t>(k - 1)]) << k;
    }
}

// The extension chooses the reader: the library's structure file, SHELX, a control file.
TEST_F(Phasmoro_Test, EveryReaderByItsExtension) {
    const fs::path files = fs::path(LATKERN_TEST_DATA) / "structure_files";
    fs::copy_file(files / "pbso4_two_phases.lkf", "two.LKF");
    fs::copy_file(files / "shelx" / "NaCl.res", "NaCl.res");
    fs::copy_file(files / "pcr" / "pbso4n.pcr", "pbso4n.pcr");
    write_file("readers.buf", "two.LKF\nNaCl.res\npbso4n.pcr\n");
    ASSERT_EQ(phm::phasmoro_main({"readers.buf"}), 0);
    ASSERT_EQ(t::Nph, 3);
    EXPECT_EQ(t::Atom(1), "Pb");
    EXPECT_FLOAT_EQ(atom(1, Atom_Slot::Biso), 0.79f);
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Symmetry(2).Spg_Symbol), "F m -3 m");
    ASSERT_EQ(t::Phase_Header(2).Nat, 2);
    EXPECT_EQ(t::Atom(6), "CL1");
    EXPECT_EQ(t::Typ(6), "Cl");
    EXPECT_EQ(t::N_t(6), 2);
    // SHELX's Uiso-like U11 of a cubic site, 0.01793: beta11 = 2 pi^2 U11 / a^2.
    const double a = 5.641087;
    EXPECT_NEAR(atom(6, Atom_Slot::Beta11), 2 * M_PI * M_PI * 0.01793 / (a * a), 1e-7);
    EXPECT_NEAR(atom(6, Atom_Slot::Beta11 + 3), 0.0, 1e-9);
    EXPECT_EQ(t::Phase_Header(3).Nat, 5);
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Header(3).Name), "pbso4n.pcr");
}

TEST_F(Phasmoro_Test, BufferFileReadsSixteenNamesAndEchoesFifteen) {
    copy("rutile_AMCSD_0019092.cif", "rutile.cif");
    std::string names;
    for (int i = 0; i < 20; ++i)
        names += "rutile.cif\n";
    write_file("many.buf", names);
    const auto r = phasmoro({"many.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " => Phase #"), 15);
    EXPECT_TRUE(has(r.out, " => TOTAL number of phases:  16\n"));
    read_back("many");
    EXPECT_EQ(t::Nph, 16);
    EXPECT_EQ(t::Phase_Header(16).Nat, 2);
}

TEST_F(Phasmoro_Test, CommandLines) {
    copy("rutile_AMCSD_0019092.cif", "x.cif");
    {
        const auto r = phasmoro({"x.cif", "5", "inst.irf"});
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string pcr = read_file("x.pcr");
        EXPECT_TRUE(has(pcr, "!  Resolution file for Pattern#   1\ninst.irf\n"));
        EXPECT_EQ(lkrn_test::lines_of(pcr)[4].substr(44, 4), "   5"); // Res
        fs::remove("x.pcr");
    }
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string invocation =
        " => The program should be invoked with the name of a CIF file or a buffer file!\n";
    for (const Refused &c :
         std::vector<Refused>{{{"x.cif", "abc"}, " => Bad number for the IRF file !\n"},
                              {{"X.CIF"}, invocation},
                              {{}, invocation},
                              {{"x.txt"}, invocation}}) {
        SCOPED_TRACE(c.message);
        const auto r = phasmoro(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, c.message);
        EXPECT_FALSE(fs::exists("x.pcr"));
    }
}

TEST_F(Phasmoro_Test, SmallBisoLabelsAndTypes) {
    write_file("small.cif", "data_small\n"
                            "_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "_symmetry_space_group_name_H-M 'P m -3 m'\n"
                            "loop_\n_atom_site_label\n_atom_site_type_symbol\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "_atom_site_U_iso_or_equiv\n"
                            "Strontium1 Sr2+ 0 0 0 0.0\n"
                            "Ti1 Ti4+ 0.5 0.5 0.5 0.0063\n");
    ASSERT_EQ(phm::phasmoro_main({"small.cif"}), 0);
    EXPECT_EQ(t::Atom(1), "Stront");
    // The ions keep their charge: the X-ray table has their form factors.
    EXPECT_EQ(t::Typ(1), "Sr+2");
    EXPECT_FLOAT_EQ(atom(1, Atom_Slot::Biso), 1.0f);
    EXPECT_EQ(t::Typ(2), "Ti+4");
    EXPECT_NEAR(atom(2, Atom_Slot::Biso), 8 * M_PI * M_PI * 0.0063, 1e-4);
    EXPECT_EQ(t::Title, "COMM  Phases extracted from file: small");
    EXPECT_EQ(g::Global_Chi2, 99999.0f);
}

// A phase that does not load is left out, its error line kept; later phases move up.
TEST_F(Phasmoro_Test, FailedPhasesAreLeftOut) {
    copy("rutile_AMCSD_0019092.cif", "rutile.cif");
    copy("LaMnO3.cif", "LaMnO3.cif");
    write_file("mixed.buf", "missing.cif\nrutile.cif\nnoextension\nstructure.xyz\nLaMnO3.cif\n");
    const auto r = phasmoro({"mixed.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " => ERROR: "), 3) << r.out;
    EXPECT_TRUE(has(r.out, " => ERROR: Impossible to detect the type of atoms data\n"));
    EXPECT_TRUE(has(r.out, " => ERROR: Unknown kind of structure file (not lkf, cif, pcr, ins or "
                           "res): structure.xyz\n"));
    read_back("mixed");
    EXPECT_EQ(t::Nph, 2);
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Header(1).Name), "rutile.cif");
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Header(2).Name), "LaMnO3.cif");
    EXPECT_EQ(lkrn_text::trimmed(t::Atom(3)), "La1");
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Symmetry(2).Spg_Symbol), "P n m a");
}

// The kind of each listed file is read from its own name: a point in a folder's name (run.2/,
// store.cif/) neither gives a file without an extension a kind nor names its reader.
TEST_F(Phasmoro_Test, ListedFilesTakeTheirKindFromTheirOwnName) {
    for (const char *folder : {"run.2", "store.cif", "my runs.d"})
        fs::create_directory(folder);
    copy("rutile_AMCSD_0019092.cif", "run.2/rutile.cif");
    copy("rutile_AMCSD_0019092.cif", "run.2/rutile");
    copy("LaMnO3.cif", "my runs.d/LaMnO3.cif");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx" / "NaCl.res",
                  "store.cif/nacl");
    write_file("dotted.buf",
               "run.2/rutile.cif\nstore.cif/nacl\nrun.2/rutile\nmy runs.d/LaMnO3.cif\n");
    const auto r = phasmoro({"dotted.buf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " => ERROR: "), 2) << r.out;
    EXPECT_EQ(count(r.out, " => ERROR: Impossible to detect the type of atoms data\n"), 2) << r.out;
    read_back("dotted");
    EXPECT_EQ(t::Nph, 2);
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Header(1).Name), "run.2/rutile.cif");
    EXPECT_EQ(lkrn_text::trimmed(t::Phase_Header(2).Name), "my runs.d/LaMnO3.cif");
}

// A CIF or a buffer in a folder whose name holds ".cif" or ".buf", named from another folder:
// the control file is named after the file and written beside it, and nothing where the
// program runs.
TEST_F(Phasmoro_Test, TheControlFileIsNamedAfterTheFileNotItsFolder) {
    for (const char *folder : {"work", "data.cif.d", "my.bufs", "old.buf"})
        fs::create_directory(folder);
    copy("rutile_AMCSD_0019092.cif", "data.cif.d/rutile.cif");
    copy("rutile_AMCSD_0019092.cif", "my.bufs/rutile.cif");
    copy("rutile_AMCSD_0019092.cif", "old.buf/rutile.cif");
    write_file("old.buf/two.buf", "../old.buf/rutile.cif\n../my.bufs/rutile.cif\n");
    const struct {
        std::string arg, written;
        int phases;
    } cases[] = {{"../data.cif.d/rutile.cif", "data.cif.d/rutile.pcr", 1},
                 {"../my.bufs/rutile.cif", "my.bufs/rutile.pcr", 1},
                 {(dir.path() / "old.buf" / "rutile.cif").string(), "old.buf/rutile.pcr", 1},
                 {"../old.buf/two.buf", "old.buf/two.pcr", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        const auto r = lkrn_test::run_process(PHASMORO_PATH, {c.arg}, dir.path() / "work");
        EXPECT_EQ(r.status, 0) << r.out;
        ASSERT_TRUE(fs::exists(c.written)) << r.out;
        read_back(c.written.substr(0, c.written.size() - 4));
        EXPECT_EQ(t::Nph, c.phases);
        fs::remove(c.written);
    }
    EXPECT_TRUE(fs::is_empty("work"));
    for (const char *stray : {"data.pcr", "my.pcr", "old.pcr"})
        EXPECT_FALSE(fs::exists(stray)) << stray;
}

TEST_F(Phasmoro_Test, RunsThatWriteNoFile) {
    write_file("none.buf", "missing.cif\n");
    auto r = phasmoro({"none.buf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, " => ERROR: "));
    // A missing file is told apart from an empty one.
    EXPECT_TRUE(has(r.out, " => ERROR: The file missing.cif was not found\n")) << r.out;
    EXPECT_EQ(count(r.out, "was not found"), 1) << r.out;
    EXPECT_TRUE(has(r.out, "none.pcr is not written")) << r.out;
    EXPECT_FALSE(fs::exists("none.pcr"));

    r = phasmoro({"absent.buf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " => absent.buf: the buffer file is not found\n");

    // The control file's name taken by a folder: nothing can be written there.
    copy("rutile_AMCSD_0019092.cif", "x.cif");
    fs::create_directory("x.pcr");
    r = phasmoro({"x.cif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "x.pcr")) << r.out;
    EXPECT_TRUE(fs::is_directory("x.pcr"));
}

// An occupancy or displacement written but not read took the place of the value meant (a
// full site, B of 1): the CIF is refused at its line and no control file is written, an
// earlier one kept; CIF's unknown "?" and inapplicable "." still read as not given.
TEST_F(Phasmoro_Test, AtomValuesThatDoNotReadAreRefused) {
    const std::string head = "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                             "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                             "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "_atom_site_occupancy\n";
    // An anisotropic loop of the kind's items after the atom loop, with one row.
    const auto aniso = [](const std::string &kind, const std::string &row) {
        std::string loop = "loop_\n_atom_site_aniso_label\n";
        for (const char *ij : {"11", "22", "33", "12", "13", "23"})
            loop += "_atom_site_aniso_" + kind + "_" + ij + "\n";
        return loop + row + "\n";
    };
    const struct {
        std::string item, row, reason; // reason blank: the file is taken
        std::string after = {};
    } cases[] = {
        {"_atom_site_U_iso_or_equiv", "O1 0.1 0.2 0.3 1.0x0 0.01",
         "line 13: _atom_site_occupancy of atom O1 is not a number: 1.0x0"},
        {"_atom_site_U_iso_or_equiv", "O1 0.1 0.2 0.3 1 0.0q0",
         "line 13: _atom_site_U_iso_or_equiv of atom O1 is not a number: 0.0q0"},
        {"_atom_site_B_iso_or_equiv", "O1 0.1 0.2 0.3 0.5 B1",
         "line 13: _atom_site_B_iso_or_equiv of atom O1 is not a number: B1"},
        {"_atom_site_B_iso_or_equiv", "O1 0.1 0.2 0.3 ? .", ""},
        {"_atom_site_U_iso_or_equiv", "O1 0.1 0.2 0.3 0.50(2) 0.012(1)", ""},
        // The anisotropic loop's terms, of each kind.
        {"_atom_site_U_iso_or_equiv", "O1 0.1 0.2 0.3 1 0.01",
         "line 22: _atom_site_aniso_U_23 of atom O1 is not a number: 0x1",
         aniso("U", "O1 0.01 0.01 0.01 0 0 0x1")},
        {"_atom_site_U_iso_or_equiv", "O1 0.1 0.2 0.3 1 0.01",
         "line 22: _atom_site_aniso_beta_33 of atom O1 is not a number: abc",
         aniso("beta", "O1 0.001 0.002 abc 0 0 0")},
        {"_atom_site_B_iso_or_equiv", "O1 0.1 0.2 0.3 1 0.8", "",
         aniso("B", "O1 0.8(1) 0.7 0.9 0 . ?")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        write_file("x.pcr", "earlier\n");
        const std::string cif = head + c.item + "\n" + c.row + "\n" + c.after;
        write_file("x.cif", cif);
        const auto r = phasmoro({"x.cif"});
        if (c.reason.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_NE(read_file("x.pcr"), "earlier\n");
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, " => ERROR: x.cif, " + c.reason + "\n")) << r.out;
        EXPECT_EQ(read_file("x.pcr"), "earlier\n");
    }
}

// An operator text that would read as another operator (a zero denominator read as 1, a
// fourth component dropped, a translation the exact arithmetic of 24ths would round) is
// refused in every reader, with the file, the line of the operator and its text; nothing is
// written.
TEST_F(Phasmoro_Test, OperatorTextsThatReadAsOtherOperatorsAreRefused) {
    const std::string cif = "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "loop_\n_space_group_symop_operation_xyz\nx,y,z\n'OP'\nloop_\n"
                            "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
    const std::string ins = "TITL t\nCELL 0.71073 5 6 7 90 90 90\nZERR 4 0 0 0 0 0 0\nLATT -1\n"
                            "SYMM -X, Y, -Z\nSYMM OP\nSFAC C\nUNIT 4\nC1 1 0.1 0.2 0.3 11.0 0.01\n"
                            "HKLF 4\nEND\n";
    const std::string gen =
        "Title t\nCell 5 6 7 90 90 90\nGEN x,y,z\nGEN OP\nAtom C1 C 0.1 0.2 0.3 0.5 1.0\n";
    const std::string symm =
        "Title t\nCell 5 6 7 90 90 90\nSYMM x,y,z\nSYMM OP\nAtom C1 C 0.1 0.2 0.3 0.5 1.0\n";
    const std::string denominator = "Wrong operator (zero denominator): ";
    const std::string fourth = "Wrong operator (more than three components): ";
    const std::string fifth = "The translation of the operator is no multiple of 1/24: ";
    const struct {
        std::string file, text, op, message;
    } cases[] = {
        {"x.cif", cif, "-x+1/0,-y,z", "x.cif: " + denominator},
        {"x.cif", cif, "-x,-y,z,x", "x.cif: " + fourth},
        {"x.cif", cif, "-x+1/5,-y,z", "x.cif: " + fifth},
        {"x.ins", ins, "-X, -Y, 1/0+Z", "x.ins, line 6: " + denominator},
        {"x.ins", ins, "-X, -Y, Z, X", "x.ins, line 6: " + fourth},
        {"x.ins", ins, "-X, -Y, 0.2+Z", "x.ins, line 6: " + fifth},
        {"x.lkf", gen, "-x+1/0,-y,z", "x.lkf, line 4: " + denominator},
        {"x.lkf", gen, "-x,-y,z,x", "x.lkf, line 4: " + fourth},
        {"x.lkf", symm, "-x+1/5,-y,z", "x.lkf, line 4: " + fifth},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file + " " + c.op);
        std::string text = c.text;
        text.replace(text.find("OP"), 2, c.op);
        write_file(c.file, text);
        write_file("x.buf", c.file + "\n");
        write_file("x.pcr", "earlier\n");
        const auto r = phasmoro({"x.buf"});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(has(r.out, " => ERROR: " + c.message + c.op + "\n")) << r.out;
        EXPECT_EQ(count(r.out, c.op), 1) << r.out;
        EXPECT_EQ(read_file("x.pcr"), "earlier\n");
    }
}

// Values that a real cannot hold would reach the control file as "Infinity": the CIF is
// refused with the file and the reason, no control file is written, the CIF is untouched.
TEST_F(Phasmoro_Test, NonFiniteCifsAreRefused) {
    const std::string head = "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                             "_symmetry_space_group_name_H-M 'P 1'\n";
    const std::string loop = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                             "_atom_site_fract_z\n_atom_site_occupancy\n";
    struct Case {
        std::string cif, reason;
    };
    const std::string symbol = "_symmetry_space_group_name_H-M 'P 1'\n";
    // The reader refuses cells and coordinates no structure has (a control file with a
    // 1 A cell or x = 0 was written before); Phasmoro what the reader cannot know.
    const std::vector<Case> cases{
        {head + loop + "C1 0.1 0.2 0.3 1\nO1 1e40 0.5 0.5 1\n",
         "_atom_site_fract_x of atom O1 is not a finite number: 1e40"},
        {head + loop + "C1 abc 0.2 0.3 1\n",
         "_atom_site_fract_x of atom C1 is not a finite number: abc"},
        {head + loop + "C1 0.1 0.2 0.3 1e40\n", "the values of the atom C1 are not finite numbers"},
        {"data_x\n_cell_length_a 1e40\n_cell_length_b 5\n_cell_length_c 5\n" + symbol + loop +
             "C1 0.1 0.2 0.3 1\n",
         "_cell_length_a is not a finite number: 1e40"},
        {"data_x\n_cell_length_b 5\n_cell_length_c 5\n" + symbol + loop + "C1 0.1 0.2 0.3 1\n",
         "_cell_length_a is missing"},
        {"data_x\n_cell_length_a 5\n_cell_length_b NaN\n_cell_length_c 5\n" + symbol + loop +
             "C1 0.1 0.2 0.3 1\n",
         "_cell_length_b is not a number: NaN"},
        {"data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c -5\n" + symbol + loop +
             "C1 0.1 0.2 0.3 1\n",
         "_cell_length_c is not positive: -5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        write_file("inf.cif", c.cif);
        const auto r = phasmoro({"inf.cif"});
        EXPECT_EQ(r.status, 1);
        // The file once, with the line where the reader knows it.
        std::string where = "inf.cif";
        if (const auto at = r.out.find(" => ERROR: inf.cif, line "); at != std::string::npos)
            where = r.out.substr(at + 11, r.out.find(':', at + 11) - (at + 11));
        EXPECT_TRUE(has(r.out, " => ERROR: " + where + ": " + c.reason + "\n")) << r.out;
        EXPECT_EQ(count(r.out, c.reason), 1) << r.out;
        EXPECT_FALSE(fs::exists("inf.pcr"));
        EXPECT_EQ(read_file("inf.cif"), c.cif);
    }
}

// A coordinate of 2^23 cells or more keeps no fraction in a real: no position in the cell,
// which the control file took as a number of thirty digits. Refused in every reader, in any
// of x, y and z, either sign; nothing is written and an earlier control file stays.
TEST_F(Phasmoro_Test, CoordinatesWithNoPositionInTheCellAreRefused) {
    const std::string cif = "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                            "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "C1 0.1 0.2 0.3\nO1 XYZ\n";
    const std::string ins = "TITL t\nCELL 0.71073 5 6 7 90 90 90\nZERR 4 0 0 0 0 0 0\nLATT -1\n"
                            "SFAC C O\nUNIT 4 4\nC1 1 0.1 0.2 0.3 11.0 0.01\nO1 2 XYZ 11.0 0.01\n"
                            "HKLF 4\nEND\n";
    const std::string lkf = "Title t\nCell 5 6 7 90 90 90\nSpgr P 1\n"
                            "Atom C1 C 0.1 0.2 0.3 0.5 1.0\nAtom O1 O XYZ 0.5 1.0\n";
    std::string pcr =
        read_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "pcr" / "pbso4n.pcr");
    pcr.replace(pcr.find("-0.09500  0.25000  0.60000"), 26, "XYZ");
    const struct {
        std::string file, text, xyz;
    } cases[] = {
        {"a.cif", cif, "1e30 0.5 0.5"},
        {"a.cif", cif, "0.5 -8388608 0.5"},
        {"a.ins", ins, "0.5 0.5 1e9"},
        {"a.lkf", lkf, "0.1 2e7 0.3"},
        {"a.pcr", pcr, "-9.5e9  0.25000  0.60000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file + " " + c.xyz);
        std::string text = c.text;
        text.replace(text.find("XYZ"), 3, c.xyz);
        write_file(c.file, text);
        write_file("x.buf", c.file + "\n");
        write_file("x.pcr", "earlier\n");
        const auto r = phasmoro({"x.buf"});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(has(r.out, " => ERROR: " + c.file +
                                   ": a coordinate of the atom O1 lies 8388608 cells or more "
                                   "from the origin: no position in the cell\n"))
            << r.out;
        EXPECT_EQ(read_file("x.pcr"), "earlier\n");
    }
}

// More atoms than the model holds would overrun it: the phase is refused.
TEST_F(Phasmoro_Test, PhaseBeyondTheAtomTableIsRefused) {
    std::string cif = "data_big\n_cell_length_a 40\n_cell_length_b 40\n_cell_length_c 40\n"
                      "_symmetry_space_group_name_H-M 'P 1'\n"
                      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                      "_atom_site_fract_z\n";
    for (int i = 1; i <= t::Max_Atoms + 1; ++i)
        cif += "C" + std::to_string(i) + " " + std::to_string(0.001 * i) + " 0.5 0.5\n";
    write_file("big.cif", cif);
    const auto r = phasmoro({"big.cif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, " => ERROR: big.cif: 831 atoms in all, more than the 830 a control "
                           "file can hold\n"))
        << r.out;
    EXPECT_FALSE(fs::exists("big.pcr"));
}

// The group of a CIF's operators reaches the control file so that the refinement program
// and the editor build the same operators: each site then has cctbx's multiplicity
// (scripts/fixtures/make_cif_operator_fixtures.py).
TEST_F(Phasmoro_Test, CifOperatorsGiveTheControlFileTheirGroup) {
    namespace sf = lkrn_structure_files;
    namespace cs = lkrn_crystallographic_symmetry;
    const fs::path dir = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";
    const auto ref =
        test_support::read_text_table("structure_files/cif_operators/references.txt", '|');
    std::map<std::string, std::vector<std::vector<std::string>>> by_file;
    for (const auto &row : ref)
        by_file[row[0]].push_back(row);
    ASSERT_EQ(by_file.size(), 8u);
    for (const auto &[file, atoms] : by_file) {
        SCOPED_TRACE(file);
        fs::copy_file(dir / file, "x.cif", fs::copy_options::overwrite_existing);
        const auto r = phasmoro({"x.cif"});
        ASSERT_EQ(r.status, 0) << r.out;
        // The operators' group stands on its own line when the symbol names another.
        if (file != "ddlm_chalcopyrite_shifted.cif" && file != "catio3_aniso_first.cif") {
            EXPECT_TRUE(has(r.out, " => x.cif: The symmetry operators of the file are not "
                                   "those of"))
                << r.out;
        }
        sf::Cell_Type cell;
        cs::Space_Group_Type from_cif;
        sf::Atom_List_Type cif_atoms;
        sf::Read_Structure_File("x.cif", cell, from_cif, cif_atoms, "CIF");
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;

        // The editor's reader (the refinement program's control-file reader).
        read_back("x");
        const cs::Space_Group_Type &g = t::Phase_Symmetry(1).Space_Group;
        EXPECT_TRUE(cs::same_group_operators(g, from_cif)) << t::Phase_Symmetry(1).Spg_Symbol;
        ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(atoms.size()));
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            const auto &a = atoms[static_cast<std::size_t>(i - 1)];
            SCOPED_TRACE(a[1]);
            const lkrn_vec3::Vec3 x{atom(i, Atom_Slot::X), atom(i, Atom_Slot::X + 1),
                                    atom(i, Atom_Slot::X + 2)};
            EXPECT_EQ(cs::get_multip_pos(x, g), std::stoi(a[2]));
            // The occupancy is the site's share of the general position.
            EXPECT_NEAR(atom(i, Atom_Slot::Occ), std::stod(a[2]) / std::stod(a[3]), 1e-5);
        }
        // The refinement program reads the group and the atoms, and stops at the pattern.
        const auto k = lkrn_test::run_process(KSTR_PATH, {"x"}, fs::current_path());
        EXPECT_TRUE(has(k.out, " => Reading intensity file of pattern  1  x")) << k.out;
        fs::remove("x.pcr");
    }
}

// A DDLm CIF (gemmi's writer, cctbx's as_cif_simple) gives the control file of its
// underscore form; the charged types of a COD-style file keep their ions.
TEST_F(Phasmoro_Test, DdlmCifsAndChargedTypes) {
    const fs::path dir = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";
    for (const auto &[ddlm, under] : std::vector<std::pair<std::string, std::string>>{
             {"ddlm_quartz_gemmi.cif", "quartz_AMCSD_0000789.cif"},
             {"ddlm_chalcopyrite_shifted.cif", "chalcopyrite_shifted.cif"}}) {
        SCOPED_TRACE(ddlm);
        fs::copy_file(dir / ddlm, "a.cif", fs::copy_options::overwrite_existing);
        fs::copy_file(dir / under, "b.cif", fs::copy_options::overwrite_existing);
        ASSERT_EQ(phasmoro({"a.cif"}).status, 0);
        ASSERT_EQ(phasmoro({"b.cif"}).status, 0);
        // The files differ only in the code that names them.
        auto named = [](std::string text, const std::string &code) {
            for (const std::string &from : {code + ".cif", "file: " + code})
                for (std::size_t p = text.find(from); p != std::string::npos;
                     p = text.find(from, p + 1))
                    text.replace(p + from.size() - (from.ends_with(".cif") ? 5 : 1), 1, "X");
            return text;
        };
        const std::string a = named(read_file("a.pcr"), "a"), b = named(read_file("b.pcr"), "b");
        EXPECT_EQ(a, b);
    }
    fs::copy_file(dir / "catio3_aniso_first.cif", "catio3.cif");
    ASSERT_EQ(phm::phasmoro_main({"catio3.cif"}), 0);
    read_back("catio3");
    ASSERT_EQ(t::Phase_Header(1).Nat, 4);
    for (const auto &[i, typ] : std::vector<std::pair<int, std::string>>{
             {1, "Ca+2"}, {2, "Ti+4"}, {3, "O-2"}, {4, "O-2"}}) {
        EXPECT_EQ(lkrn_text::trimmed(t::Typ(i)), typ);
        EXPECT_EQ(t::N_t(i), 2);
    }
}

// A group in an origin that no tabulated symbol names (the AMCSD quartz file's P 32 2 1
// moved by c/3, I -4 2 d and anatase moved) goes to the control file as its operators:
// kstr's calculated pattern equals that of the same structure in the tabulated origin,
// written with the symbol alone.
TEST_F(Phasmoro_Test, OperatorListGivesThePatternOfTheTabulatedOrigin) {
    const fs::path dir = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";
    const std::string head = "data_t\n_cell_angle_alpha 90\n_cell_angle_beta 90\n";
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_type_symbol\n"
                              "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "_atom_site_U_iso_or_equiv\n";
    struct Case {
        std::string file, tabulated, symm_line;
    };
    const std::vector<Case> cases{
        {"quartz_AMCSD_0000789.cif",
         head + "_cell_angle_gamma 120\n_cell_length_a 4.916\n_cell_length_b 4.916\n"
                "_cell_length_c 5.4054\n_symmetry_space_group_name_H-M 'P 32 2 1'\n"
                "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                "_atom_site_fract_z\nSi 0.46970 0.00000 0.666667\nO 0.41350 0.26690 0.785767\n"
                "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
                "_atom_site_aniso_U_23\n"
                "Si 0.00854 0.00716 0.00725 0.00358 -0.00001 -0.00002\n"
                "O  0.01745 0.01322 0.01229 0.00973 -0.00291 -0.00408\n",
         "SYMM -x,-x+y,-z+1/3\n"},
        {"chalcopyrite_shifted.cif",
         head +
             "_cell_angle_gamma 90\n_cell_length_a 5.289\n_cell_length_b 5.289\n"
             "_cell_length_c 10.423\n_symmetry_space_group_name_H-M 'I -4 2 d'\n" +
             atoms + "Cu Cu 0 0 0 0.012\nFe Fe 0 0 0.5 0.008\nS S 0.2574 0.25 0.125 0.007\n",
         "SYMM y+1/4,-x+3/4,-z+3/4\n"},
        {"anatase_shifted.cif",
         head +
             "_cell_angle_gamma 90\n_cell_length_a 3.7845\n_cell_length_b 3.7845\n"
             "_cell_length_c 9.5143\n_symmetry_space_group_name_H-M 'I 41/a m d'\n" +
             atoms + "Ti Ti 0 0.75 0.125 0.006\nO O 0 0.25 0.0831 0.008\n",
         "SYMM -y+1/4,x+3/4,z+1/4\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        fs::copy_file(dir / c.file, "ops.cif", fs::copy_options::overwrite_existing);
        write_file("tab.cif", c.tabulated);
        std::map<std::string, std::vector<double>> ycalc;
        for (const std::string code : {"ops", "tab"}) {
            ASSERT_EQ(phasmoro({code + ".cif"}).status, 0);
            std::string pcr = read_file(code + ".pcr");
            // Job 2: the X-ray pattern is calculated, no data read.
            const std::size_t job = pcr.find("\n   0   7   1");
            ASSERT_NE(job, std::string::npos);
            pcr[job + 4] = '2';
            write_file(code + ".pcr", pcr);
            lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path());
            std::istringstream in(read_file(code + ".prf"));
            for (std::string line; std::getline(in, line);) {
                std::istringstream w(line);
                double x = 0, yobs = 0, ycal = 0, diff = 0, back = 0;
                if (w >> x >> yobs >> ycal >> diff >> back)
                    ycalc[code].push_back(ycal);
            }
        }
        EXPECT_TRUE(has(read_file("ops.pcr"), c.symm_line));
        EXPECT_TRUE(has(read_file("tab.pcr"), "<--Space group symbol"));
        ASSERT_GT(ycalc["tab"].size(), 5000u);
        ASSERT_EQ(ycalc["ops"].size(), ycalc["tab"].size());
        double top = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < ycalc["tab"].size(); ++i) {
            top = std::max(top, ycalc["tab"][i]);
            worst = std::max(worst, std::abs(ycalc["ops"][i] - ycalc["tab"][i]));
        }
        EXPECT_GT(top, 1000.0);
        // The profile file keeps two decimals: a last digit of rounding apart at most, and the
        // single-precision sums of one side (the two lists may be summed by rows of phases in
        // double precision or one reflection at a time in float).
        EXPECT_LT(worst, 0.11 + 3e-5 * top) << "of " << top;
        for (const char *f : {"ops.pcr", "tab.pcr", "ops.prf", "tab.prf"})
            fs::remove(f);
    }
}

const fs::path Elsewhere = fs::path(LATKERN_TEST_DATA) / "structure_files" / "elsewhere";
const fs::path Operator_Cifs = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";

bool have_cctbx() {
    return fs::exists("/usr/bin/python3") &&
           lkrn_test::run_process("/usr/bin/python3", {"-c", "import iotbx.cif"},
                                  fs::current_path())
                   .status == 0;
}

// An anisotropic loop under B_ij or beta_ij names gives the betas of its U_ij form (it was
// passed over, its atoms isotropic without a word). A family of systems: the acentric cubic
// NAC, hexagonal corundum, trigonal quartz in a shifted origin and tetragonal rutile, each
// written by cctbx under the three kinds of names and each against the betas cctbx reads from
// the B file (scripts/fixtures/cif_aniso_kinds_cctbx.py).
TEST_F(Phasmoro_Test, AnisotropicLoopsOfBAndBetaGiveCctbxBetas) {
    if (!have_cctbx())
        GTEST_SKIP() << "python3-cctbx is not installed";
    const fs::path script = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                            "cif_aniso_kinds_cctbx.py";
    for (const char *name :
         {"NAC", "corundum_AMCSD_0009325", "quartz_AMCSD_0000789", "rutile_AMCSD_0019092"}) {
        SCOPED_TRACE(name);
        copy(std::string(name) + ".cif", "source.cif");
        ASSERT_EQ(lkrn_test::run_process("/usr/bin/python3", {script.string(), "source.cif", "."},
                                         fs::current_path())
                      .status,
                  0);
        std::map<std::string, std::array<double, 6>> ref;
        std::istringstream in(read_file("ref.txt"));
        for (std::string label; in >> label;)
            for (double &b : ref[label])
                in >> b;
        ASSERT_FALSE(ref.empty());
        for (const char *kind : {"u", "b", "beta"}) {
            SCOPED_TRACE(kind);
            ASSERT_EQ(phm::phasmoro_main({std::string(kind) + ".cif"}), 0);
            std::size_t aniso = 0;
            for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
                const std::string label = lkrn_text::trimmed(t::Atom(i));
                SCOPED_TRACE(label);
                const auto it = ref.find(label);
                if (it == ref.end()) {
                    EXPECT_NE(t::N_t(i), 2);
                    continue;
                }
                ++aniso;
                EXPECT_EQ(t::N_t(i), 2);
                for (std::size_t k = 0; k < 6; ++k)
                    EXPECT_NEAR(atom(i, Atom_Slot::Beta11 + static_cast<int>(k)), it->second[k],
                                1e-7 + 1e-5 * std::abs(it->second[k]))
                        << k;
            }
            EXPECT_EQ(aniso, ref.size());
        }
    }
}

// A structure expanded to P 1 (cctbx's expand_to_p1) keeps its labels on every image, and its
// k-th anisotropic row of a label is the tensor of the k-th site of that label, as gemmi reads
// it: every row went to the first site of its label, which took the last row's tensor, and the
// other images stayed isotropic. Trigonal quartz in a shifted origin, tetragonal rutile, the
// body-centred cubic NAC with charged types and face-centred NaCl
// (scripts/fixtures/p1_expanded_cifs.py).
TEST_F(Phasmoro_Test, StructuresExpandedToP1KeepTheTensorOfEachImage) {
    if (!have_cctbx())
        GTEST_SKIP() << "python3-cctbx is not installed";
    const fs::path script =
        fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" / "p1_expanded_cifs.py";
    for (const char *name : {"quartz_AMCSD_0000789", "rutile_AMCSD_0019092", "NAC", "NaCl"}) {
        SCOPED_TRACE(name);
        copy(std::string(name) + ".cif", "source.cif");
        const auto made = lkrn_test::run_process(
            "/usr/bin/python3", {script.string(), "source.cif", "p1.cif"}, fs::current_path());
        ASSERT_EQ(made.status, 0) << made.out;
        std::vector<std::pair<std::string, std::array<double, 6>>> ref;
        std::istringstream in(made.out);
        for (std::string label; in >> label;) {
            ref.emplace_back(label, std::array<double, 6>{});
            for (double &b : ref.back().second)
                in >> b;
        }
        ASSERT_GT(ref.size(), 4u);
        ASSERT_EQ(phm::phasmoro_main({"p1.cif"}), 0);
        ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(ref.size()));
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            const auto &[label, beta] = ref[static_cast<std::size_t>(i - 1)];
            SCOPED_TRACE(label + " " + std::to_string(i));
            EXPECT_EQ(lkrn_text::trimmed(t::Atom(i)), label);
            EXPECT_EQ(t::N_t(i), 2);
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(atom(i, Atom_Slot::Beta11 + static_cast<int>(k)), beta[k],
                            1e-7 + 1e-5 * std::abs(beta[k]))
                    << k;
        }
    }
}

// An isotropic atom listed in the anisotropic loop with unknown terms ("?" or ".") keeps the U of
// its site row, as cctbx reads it (it became anisotropic with a zero tensor, B 0): under each
// kind of loop names, beside an anisotropic atom whose betas are cctbx's (P 21/c, beta 106.5).
TEST_F(Phasmoro_Test, UnknownAnisotropicTermsKeepTheSiteRowsU) {
    const std::string head = "data_p21c\n_cell_length_a 7.1\n_cell_length_b 9.3\n"
                             "_cell_length_c 8.2\n_cell_angle_alpha 90\n_cell_angle_beta 106.5\n"
                             "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
                             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                             "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
                             "_atom_site_adp_type\n"
                             "Fe1 Fe 0.12 0.23 0.31 0.020014 Uani\nC1 C 0.3 0.25 0.6 0.021 Uiso\n";
    // Fe1's U_ij; B = 8 pi^2 U; the betas of the same tensor (cctbx's u_star_as_beta).
    const struct {
        const char *kind, *fe1;
    } kinds[] = {{"U", "0.015649 0.022885 0.022399 -0.000095 0.006844 -0.001738"},
                 {"B", "1.235596 1.806927 1.768554 -0.007501 0.540381 -0.137227"},
                 {"beta", "0.00666539 0.00522294 0.00715248 -0.00002962 0.00252402 -0.00046919"}};
    const std::array<double, 6> beta = {0.00666539,  0.00522294, 0.00715248,
                                        -0.00002962, 0.00252402, -0.00046919};
    for (const auto &k : kinds)
        for (const char *unknown : {"?", "."}) {
            SCOPED_TRACE(std::string(k.kind) + " " + unknown);
            std::string cif = head + "loop_\n_atom_site_aniso_label\n";
            for (const char *term : {"11", "22", "33", "12", "13", "23"})
                cif += std::string("_atom_site_aniso_") + k.kind + "_" + term + "\n";
            cif += std::string("Fe1 ") + k.fe1 + "\nC1";
            for (int j = 0; j < 6; ++j)
                cif += std::string(" ") + unknown;
            write_file("unknown.cif", cif + "\n");
            ASSERT_EQ(phm::phasmoro_main({"unknown.cif"}), 0);
            ASSERT_EQ(t::Phase_Header(1).Nat, 2);
            EXPECT_EQ(t::N_t(1), 2);
            for (int j = 0; j < 6; ++j)
                EXPECT_NEAR(atom(1, Atom_Slot::Beta11 + j), beta[static_cast<std::size_t>(j)], 2e-7)
                    << j;
            EXPECT_EQ(t::N_t(2), 0);
            EXPECT_NEAR(atom(2, Atom_Slot::Biso), 78.95683 * 0.021, 1e-5);
        }
}

// The control file's job (0 X-ray, 3 neutron pattern calculated) and its Hkl output flag.
void set_job_and_hkl(const std::string &pcr_file, int job, int hkl) {
    std::vector<std::string> lines = lkrn_test::lines_of(read_file(pcr_file));
    const auto i4 = [](int v) {
        const std::string n = std::to_string(v);
        return std::string(4 - n.size(), ' ') + n;
    };
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string &next = lines[i + 1];
        if (lines[i].starts_with("!Job Npr"))
            next.replace(0, 4, i4(job));
        if (lines[i].starts_with("!Ipr Ppl"))
            next.replace(13 * 4, 4, i4(hkl));
    }
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    write_file(pcr_file, text);
}

// The control file code.pcr calculates its pattern in kstr as a neutron and as an X-ray job,
// every atom's scattering found.
void expect_kstr_calculates(const std::string &code) {
    for (int job : {3, 2}) {
        SCOPED_TRACE(job);
        set_job_and_hkl(code + ".pcr", job, 0);
        const auto k = lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path());
        EXPECT_EQ(k.status, 0) << k.out;
        EXPECT_FALSE(has(read_file(code + ".out"), "NOT FOUND"));
    }
}

// Files from other software through Phasmoro and a neutron run of kstr: the reflections
// kstr lists are the group's (every allowed one once, none absent, cctbx's multiplicities
// and d-spacings) and their F^2 cctbx's (scripts/fixtures/phasmoro_kstr_cctbx_check.py).
// Charged types (O-2, Y+3, Ca+2, F-1) take their element's length; a plain R symbol over a
// rhombohedral cell is read in those axes; a group in an origin no symbol names goes by
// its operators (quartz at c/3, I -4 2 d and anatase moved).
TEST_F(Phasmoro_Test, FilesFromElsewhereGiveTheGroupsReflectionsAndCctbxF2) {
    if (!have_cctbx())
        GTEST_SKIP() << "python3-cctbx is not installed";
    const fs::path check = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                           "phasmoro_kstr_cctbx_check.py";
    struct Case {
        fs::path file;
        std::string symbol; // as the control file names the group
        std::vector<std::string> types;
    };
    const std::vector<Case> cases{
        {Elsewhere / "corundum_ions.cif", "R -3 c", {"Al+3", "O-2"}},
        {Elsewhere / "ybco_ions.cif", "P m m m", {"Y+3", "Ba+2", "Cu+2", "Cu+2", "O-2"}},
        {Elsewhere / "caf2_ions.cif", "F m -3 m", {"Ca+2", "F-1"}},
        {Elsewhere / "mgtio3_rhombohedral.cif", "R -3:r", {"Mg+2", "Ti+4", "O-2"}},
        {Elsewhere / "magnesite_rhombohedral.cif", "R -3 c:r", {"Mg+2", "C", "O-2"}},
        {Elsewhere / "corundum_rhombohedral.cif", "R -3 c:r", {"Al+3", "O-2"}},
        {Operator_Cifs / "quartz_AMCSD_0000789.cif", "P", {"Si", "O"}},
        {Operator_Cifs / "chalcopyrite_shifted.cif", "P", {"Cu", "Fe", "S"}},
        {Operator_Cifs / "anatase_shifted.cif", "P", {"Ti", "O"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        fs::copy_file(c.file, "x.cif", fs::copy_options::overwrite_existing);
        const auto r = phasmoro({"x.cif"});
        ASSERT_EQ(r.status, 0) << r.out;
        read_back("x");
        EXPECT_EQ(lkrn_text::trimmed(t::Phase_Symmetry(1).Spg_Symbol), c.symbol);
        for (std::size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(lkrn_text::trimmed(t::Typ(static_cast<int>(i) + 1)), c.types[i]) << i;
        set_job_and_hkl("x.pcr", 3, 1);
        const auto k = lkrn_test::run_process(KSTR_PATH, {"x"}, fs::current_path());
        ASSERT_EQ(k.status, 0) << k.out;
        EXPECT_FALSE(has(read_file("x.out"), "NOT FOUND"));
        const auto v = lkrn_test::run_process(
            "/usr/bin/python3", {check.string(), "x.cif", "x.hkl", "neutron"}, fs::current_path());
        EXPECT_EQ(v.status, 0) << v.out;
        for (const char *f : {"x.pcr", "x.hkl", "x.out", "x.prf"})
            fs::remove(f);
    }
}

// Centred groups as cctbx writes them in their conventional cell and in a primitive one
// (scripts/fixtures/primitive_setting_cifs.py: C, A, I, F and R lattices, monoclinic to cubic).
// The operators of a primitive listing name the point group and Laue class of their rotations,
// cctbx's, and no tabulated group; the conventional file keeps its symbol, and kstr lists its
// reflections as cctbx does. A primitive listing in axes no tabulated setting has would give
// reflections of a lattice letter alone (forbidden ones, equivalents apart), so Phasmoro
// refuses it naming the file; the rhombohedral cell of an R group is a tabulated setting.
TEST_F(Phasmoro_Test, CentredGroupsInTheirPrimitiveCells) {
    if (!have_cctbx())
        GTEST_SKIP() << "python3-cctbx is not installed";
    const fs::path fixtures = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures";
    const auto made = lkrn_test::run_process(
        "/usr/bin/python3", {(fixtures / "primitive_setting_cifs.py").string(), "."},
        fs::current_path());
    ASSERT_EQ(made.status, 0) << made.out;
    // cctbx's Laue names where ours differ (ours name the axes of a trigonal class).
    const auto laue_of = [](std::string l) {
        l = lkrn_text::trimmed(l);
        if (l == "-3m1" || l == "-31m" || l == "-3m R")
            return std::string("-3m");
        if (l == "-3 R")
            return std::string("-3");
        return l;
    };
    std::istringstream table(made.out);
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        std::istringstream w(line);
        std::string name, point_group, laue;
        int number = 0, order = 0, primitive_order = 0;
        ASSERT_TRUE(w >> name >> point_group >> laue >> number >> order >> primitive_order) << line;
        SCOPED_TRACE(name);
        ++cases;
        const bool rhombohedral = name[0] == 'r';
        // The library's group of the primitive listing's operators.
        namespace sf = lkrn_structure_files;
        sf::init_err_form();
        sf::Cell_Type cell;
        lkrn_crystallographic_symmetry::Space_Group_Type spg;
        sf::Atom_List_Type atoms;
        sf::Read_Structure_File(name + "_p.cif", cell, spg, atoms, "CIF");
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(spg.Multiplicity, primitive_order);
        EXPECT_EQ(lkrn_text::trimmed(spg.Point_Group), point_group);
        EXPECT_EQ(laue_of(spg.Laue_Class), laue);
        EXPECT_EQ(spg.Number, rhombohedral ? number : 0);

        for (const std::string &file : {name + ".cif", name + "_p.cif"}) {
            SCOPED_TRACE(file);
            fs::copy_file(file, "x.cif", fs::copy_options::overwrite_existing);
            const auto r = phasmoro({"x.cif"});
            if (file == name + "_p.cif" && !rhombohedral) {
                EXPECT_EQ(r.status, 1);
                const std::string why = "x.cif: operators of point group " + point_group +
                                        " in axes no tabulated setting has (a centred cell "
                                        "written as a primitive one): give the structure in its "
                                        "conventional cell\n";
                EXPECT_TRUE(has(r.out, " => ERROR: " + why)) << r.out;
                EXPECT_TRUE(has(r.out, " => No phase could be loaded: x.pcr is not written"));
                EXPECT_FALSE(fs::exists("x.pcr"));
                continue;
            }
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_FALSE(has(read_file("x.pcr"), "SYMM"));
            set_job_and_hkl("x.pcr", 3, 1);
            const auto k = lkrn_test::run_process(KSTR_PATH, {"x"}, fs::current_path());
            ASSERT_EQ(k.status, 0) << k.out;
            const auto v = lkrn_test::run_process(
                "/usr/bin/python3",
                {(fixtures / "phasmoro_kstr_cctbx_check.py").string(), "x.cif", "x.hkl", "neutron"},
                fs::current_path());
            EXPECT_EQ(v.status, 0) << v.out;
            for (const char *f : {"x.pcr", "x.hkl", "x.out", "x.prf"})
                fs::remove(f);
        }
    }
    EXPECT_EQ(cases, 12);
}

// The X-ray run of a charged type keeps the table's ion: O-2 its own fit, not oxygen's.
TEST_F(Phasmoro_Test, IonsKeepTheirXrayFormFactors) {
    fs::copy_file(Elsewhere / "corundum_ions.cif", "x.cif");
    ASSERT_EQ(phasmoro({"x.cif"}).status, 0);
    set_job_and_hkl("x.pcr", 2, 0);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"x"}, fs::current_path()).status, 0);
    const std::string out = read_file("x.out");
    EXPECT_TRUE(has(out, "\n O-2 ")) << out.substr(0, 4000);
    EXPECT_TRUE(has(out, "\n AL+3 ")) << out.substr(0, 4000);
}

// Without _atom_site_type_symbol the label names the element: two letters only where they
// are one.
TEST_F(Phasmoro_Test, LabelsNameTheirElements) {
    fs::copy_file(Elsewhere / "labels_only.cif", "x.cif");
    ASSERT_EQ(phasmoro({"x.cif"}).status, 0);
    read_back("x");
    const std::vector<std::pair<std::string, std::string>> want{
        {"Fe1", "Fe"},  {"CL3", "Cl"}, {"OW1", "O"},  {"HN1", "H"},
        {"C(11)", "C"}, {"Ob", "O"},   {"Na1", "Na"}, {"N3", "N"}};
    ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(lkrn_text::trimmed(t::Atom(static_cast<int>(i) + 1)), want[i].first);
        EXPECT_EQ(lkrn_text::trimmed(t::Typ(static_cast<int>(i) + 1)), want[i].second);
    }
    expect_kstr_calculates("x");
}

std::string real_cif(const std::string &name) {
    return read_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif" / (name + ".cif"));
}

std::string shelx_file(const std::string &name) {
    return read_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx" / name);
}

// text with its one from replaced; the test fails when text lacks it.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string first_lines(const std::string &text, int n) {
    std::string out;
    for (const std::string &l : lkrn_test::lines_of(text))
        if (n-- > 0)
            out += l + "\n";
    return out;
}

// A file that cannot give its structure whole is refused with the file and the line,
// status 1 and no control file.
TEST_F(Phasmoro_Test, CutAndEmptyFilesAreRefused) {
    const std::string cif = "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                            "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "_atom_site_occupancy\n_atom_site_B_iso_or_equiv\n";
    struct Case {
        std::string name, text; // a fixture's name, or a file written here
        std::string message;
    };
    const std::vector<Case> cases{
        {"barite_cut.cif", "",
         "barite_cut.cif, line 20: the atom loop ends in the middle of a row (a file cut "
         "short?): O3 O 0.08120"},
        {"cut.cif", cif + "C1 0.1 0.2 0.3 1 1\nO1 0.1 0.2\nloop_\n_atom_site_aniso_label\n",
         "cut.cif, line 14: the atom loop ends in the middle of a row (a file cut short?): O1 "
         "0.1 0.2"},
        {"number_only.cif", "",
         "number_only.cif, line 8: the file gives only the space-group number 62, no symbol, "
         "Hall symbol or symmetry operators"},
        {"no_atoms.ins", "", "no_atoms.ins: the file holds no atoms"},
        {"nan.cif", cif + "C1 0.1 0.2 0.3 NaN 1\n", "nan.cif, line 13: Not a finite number: NaN"},
        {"inf.cif", cif + "C1 0.1 0.2 0.3 1 1\nO1 0.3 0.2 0.1 1 Inf\n",
         "inf.cif, line 14: Not a finite number: Inf"},
        // Real files cut inside a text field, before the cell (the cell was said to be
        // missing), between cell and atoms, and after the atoms (read as if whole).
        {"nacl_cut.cif", first_lines(real_cif("NaCl"), 20),
         "nacl_cut.cif, line 15: the text field that starts at this line is not closed (no "
         "line starting with \";\" after it): a file cut short?"},
        {"nacl_cut2.cif", first_lines(real_cif("NaCl"), 271),
         "nacl_cut2.cif, line 268: the text field that starts at this line is not closed (no "
         "line starting with \";\" after it): a file cut short?"},
        // Real SHELX files edited: an atom line without its z (the atom was lost), a LATT
        // number of no lattice (taken as P) and a SYMM line of two terms (no line named).
        {"thpp_cut.ins",
         replaced(shelx_file("thpp.ins"),
                  "C4    1     0.27507  0.51672  0.15265  11.00000  0.02018  0.01935  0.01696 =",
                  "C4    1     0.27507  0.51672"),
         "thpp_cut.ins, line 29: Atom C4: 4 words, no atom line of 5 to 8 words or of 12 "
         "with the six Uij"},
        {"nacl_latt.res", replaced(shelx_file("NaCl.res"), "LATT 4", "LATT 8"),
         "nacl_latt.res, line 6: LATT 8 is no lattice type (1 to 7, negative without a "
         "centre of symmetry)"},
        {"nacl_symm.res", replaced(shelx_file("NaCl.res"), "SYMM +X,-Y,-Z", "SYMM +X,-Y"),
         "nacl_symm.res, line 8: SYMM +X,-Y is no symmetry operator x,y,z"},
        {"pbso4_cut.cif", real_cif("PbSO4-Wyckoff") + "_publ_section_title\n;\nPbSO4, Wyckoff\n",
         "pbso4_cut.cif, line 55: the text field that starts at this line is not closed (no "
         "line starting with \";\" after it): a file cut short?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text.empty())
            fs::copy_file(Elsewhere / c.name, c.name, fs::copy_options::overwrite_existing);
        else
            write_file(c.name, c.text);
        const std::string code = c.name.substr(0, c.name.find('.'));
        // Phasmoro takes a CIF or a buffer file naming the others.
        std::vector<std::string> args{c.name};
        if (!c.name.ends_with(".cif")) {
            write_file(code + ".buf", c.name + "\n");
            args = {code + ".buf"};
        }
        const auto r = phasmoro(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, " => ERROR: " + c.message + "\n")) << r.out;
        EXPECT_FALSE(fs::exists(code + ".pcr"));
    }
}

// A file of a million atoms is refused at the first atom past what a control file holds,
// without taking the rest: in seconds, in a bounded memory.
TEST_F(Phasmoro_Test, MillionAtomsAreRefusedEarly) {
    {
        std::ofstream out("big.cif");
        out << "data_big\n_cell_length_a 400\n_cell_length_b 400\n_cell_length_c 400\n"
               "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
               "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
        for (int i = 1; i <= 1000000; ++i)
            out << "C" << i << " " << 1e-6 * i << " 0.5 0.5\n";
    }
    // The child's CPU time, not the wall clock: the work is the same on a loaded machine.
    const double start = lkrn_test::children_cpu_seconds();
    const auto r = phasmoro({"big.cif"});
    const double seconds = lkrn_test::children_cpu_seconds() - start;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, " => ERROR: big.cif, line 842: at least 832 atoms in all, more than "
                           "the 830 a control file can hold\n"))
        << r.out;
    EXPECT_LT(seconds, 30.0);
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);
    EXPECT_LT(use.ru_maxrss, 1500L * 1024) << "kB";
    EXPECT_FALSE(fs::exists("big.pcr"));

    // A SHELX file stops at the same atom: its line counts the four lines before the atoms.
    std::string ins = "TITL big\nCELL 0.71073 40 40 40 90 90 90\nSFAC C\nUNIT 1000\n";
    for (int i = 1; i <= 1000; ++i)
        ins += "C" + std::to_string(i % 1000) + " 1 " + std::to_string(0.0009 * i) +
               " 0.5 0.5 11.0 0.01\n";
    write_file("big.ins", ins + "HKLF 4\nEND\n");
    write_file("ins.buf", "big.ins\n");
    const auto s = phasmoro({"ins.buf"});
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(has(s.out, " => ERROR: big.ins, line 836: at least 832 atoms in all, more than "
                           "the 830 a control file can hold\n"))
        << s.out;
}

// The control file of a structure file named with points (as MAGNDATA names its entries) is
// refined by kstr from the code Phasmoro names it by, the file's name without its extension.
TEST_F(Phasmoro_Test, ControlFilesOfNamesWithPointsRunUnderTheirCode) {
    const fs::path magnetic = fs::path(LATKERN_TEST_DATA) / "structure_files" / "mcif";
    for (const std::string code : {"MnO_MAGNDATA_1.31", "LaMnO3_MAGNDATA_0.1"}) {
        SCOPED_TRACE(code);
        fs::copy_file(magnetic / (code + ".mcif"), code + ".mcif");
        const auto r = phasmoro({code + ".mcif"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(has(read_file(code + ".pcr"), "PCR-file: " + code + "\n"));
        const auto k = lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path());
        EXPECT_TRUE(has(k.out, " => Reading intensity file of pattern  1  " + code)) << k.out;
        EXPECT_TRUE(has(read_file(code + ".out"), " => Number of phases:    1"));
        // The data file it names, code.dat, is the one read: x, y, sigma over the range.
        std::string dat;
        for (int i = 0; i <= 5800; ++i)
            dat += std::to_string(4.0 + 0.02 * i) + " 100 10\n";
        write_file(code + ".dat", dat);
        const auto d = lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path());
        EXPECT_EQ(d.status, 0) << d.out;
        EXPECT_TRUE(has(d.out, " =>             - " + code + ".dat\n")) << d.out;
    }
}

// An mCIF gives its nuclear structure: its operators with all its centrings, time reversal
// left out, not its parent's symbol over the child cell. MnO (MAGNDATA 1.31, the parent
// F m -3 m in a 2a x 2b x 2c cell): 32 Mn and 32 O in the cell; LaMnO3 (MAGNDATA 0.1, k = 0)
// the 20 atoms of P n m a.
TEST_F(Phasmoro_Test, MagneticCifsGiveTheirNuclearStructure) {
    const fs::path magnetic = fs::path(LATKERN_TEST_DATA) / "structure_files" / "mcif";
    for (const auto &[file, atoms] : std::vector<std::pair<std::string, int>>{
             {"MnO_MAGNDATA_1.31.mcif", 64}, {"LaMnO3_MAGNDATA_0.1.mcif", 20}}) {
        SCOPED_TRACE(file);
        fs::copy_file(magnetic / file, "m.cif", fs::copy_options::overwrite_existing);
        const auto r = phasmoro({"m.cif"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(has(r.out, "F  m  -3m")) << r.out;
        read_back("m");
        const auto &g = t::Phase_Symmetry(1).Space_Group;
        double in_cell = 0.0;
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i)
            in_cell += atom(i, Atom_Slot::Occ) * g.Multiplicity;
        EXPECT_NEAR(in_cell, atoms, 1e-3);
        const auto k = lkrn_test::run_process(KSTR_PATH, {"m"}, fs::current_path());
        EXPECT_TRUE(has(k.out, " => Reading intensity file of pattern  1  m")) << k.out;
    }
    // MnO's calculated pattern is 64 times that of its parent, NaCl-type MnO in F m -3 m with
    // a = 8.892 / 2 A: each reflection of the child cell holds 8 times the atoms. Both stand on
    // the template's flat background of 100.
    write_file("p.cif", "data_p\n_cell_length_a 4.446\n_cell_length_b 4.446\n"
                        "_cell_length_c 4.446\n_symmetry_space_group_name_H-M 'F m -3 m'\n"
                        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                        "_atom_site_fract_y\n_atom_site_fract_z\nMn1 Mn 0 0 0\nO1 O 0.5 0.5 0.5\n");
    fs::copy_file(magnetic / "MnO_MAGNDATA_1.31.mcif", "m.cif",
                  fs::copy_options::overwrite_existing);
    std::map<std::string, std::vector<double>> net;
    for (const std::string code : {"m", "p"}) {
        ASSERT_EQ(phasmoro({code + ".cif"}).status, 0);
        set_job_and_hkl(code + ".pcr", 3, 0);
        ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path()).status, 0);
        std::istringstream in(read_file(code + ".prf"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            double x = 0, yobs = 0, ycal = 0, diff = 0, back = 0;
            if (w >> x >> yobs >> ycal >> diff >> back)
                net[code].push_back(ycal - 100.0);
        }
    }
    ASSERT_GT(net["p"].size(), 5000u);
    ASSERT_EQ(net["m"].size(), net["p"].size());
    const double top = *std::max_element(net["p"].begin(), net["p"].end());
    ASSERT_GT(top, 5.0);
    int compared = 0;
    for (std::size_t i = 0; i < net["p"].size(); ++i)
        if (net["p"][i] > 0.05 * top) {
            ++compared;
            // The profile file keeps two decimals.
            EXPECT_NEAR(net["m"][i], 64.0 * net["p"][i], 2e-3 * 64.0 * net["p"][i] + 0.02) << i;
        }
    EXPECT_GT(compared, 20);
}

// A type that is a magnetic form-factor key (the engine's P 1 mCIF writes the control file's
// MMN3) names its element: MMN3 had become "Mm", and the control file of kstr's own mCIF of
// LaMnO3 stopped kstr with "Scattering length NOT FOUND for *Mm   *". Other types keep their
// reading. An mCIF is read by its own extension.
TEST_F(Phasmoro_Test, KstrMagneticCifsGiveControlFilesThatRun) {
    const std::vector<std::pair<std::string, std::string>> types{
        {"MMN3", "Mn"}, {"MV0", "V"}, {"JDY3", "Dy"},   {"mfe3", "Fe"}, {"MCO2", "Co"},
        {"Mn", "Mn"},   {"Mo", "Mo"}, {"Mg2+", "Mg+2"}, {"MN", "Mn"}};
    write_file("x.cif", test_support::p1_cif_of_types(types));
    ASSERT_EQ(phasmoro({"x.cif"}).status, 0);
    read_back("x");
    ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(lkrn_text::trimmed(t::Typ(static_cast<int>(i) + 1)), types[i].second)
            << types[i].first;
    expect_kstr_calculates("x");

    // kstr's P 1 mCIF of the LaMnO3 example back through Phasmoro into kstr, by its own name as
    // the launcher starts Phasmoro on it (refused before as no CIF) and from a buffer file: its
    // 20 atoms of the magnetic cell, each typed by the element its label names.
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lamno3n";
    for (const char *f : {"lamno3n.pcr", "LaMnO3_50k.gsas", "BT1_Cu311.inst"})
        fs::copy_file(example / f, f);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"lamno3n"}, fs::current_path()).status, 0);
    write_file("m.buf", "lamno3n1.mcif\n");
    for (const std::string arg : {"lamno3n1.mcif", "m.buf"}) {
        SCOPED_TRACE(arg);
        const std::string code = arg.substr(0, arg.find('.'));
        const auto r = phasmoro({arg});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(has(r.out, "ERROR")) << r.out;
        read_back(code);
        ASSERT_EQ(t::Phase_Header(1).Nat, 20);
        for (int i = 1; i <= 20; ++i) {
            const std::string label = lkrn_text::trimmed(t::Atom(i));
            EXPECT_EQ(lkrn_text::trimmed(t::Typ(i)),
                      label.substr(0, label.find_first_of("_0123456789")))
                << label;
        }
        set_job_and_hkl(code + ".pcr", 3, 0);
        const auto k = lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path());
        EXPECT_EQ(k.status, 0) << k.out;
        EXPECT_FALSE(has(read_file(code + ".out"), "NOT FOUND"));
    }
}

TEST_F(Phasmoro_Test, RolesDropMessagesAndStopOnRequest) {
    lkrn_front_end::install_roles(phm::Phasmoro_Roles());
    EXPECT_NO_THROW(lkrn_front_end::Write_Message("dropped"));
    EXPECT_NO_THROW(lkrn_front_end::Stop_Warning("a warning", 0));
    EXPECT_THROW(lkrn_front_end::Stop_Warning("the end", 1), lkrn_runtime::Program_Stop);
}

} // namespace

namespace {

// The operators of a group as the symbol-forms fixture keys them: rotation entries as "-",
// "0", "1", translations in 24ths as base-24 digits, sorted, joined by ';'.
std::string operator_set(const lkrn_crystallographic_symmetry::Space_Group_Type &g) {
    static const char digits[] = "0123456789abcdefghijklmn";
    std::set<std::string> keys;
    for (const auto &op : g.SymOp) {
        std::string k;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                k += "-01"[op.Rot[i][j] + 1];
        for (int i = 0; i < 3; ++i) {
            const long v = std::lround(static_cast<double>(op.Tr[i]) * 24.0) % 24;
            k += digits[v < 0 ? v + 24 : v];
        }
        keys.insert(k);
    }
    std::string joined;
    for (const std::string &k : keys)
        joined += (joined.empty() ? "" : ";") + k;
    return joined;
}

// Text -> cctbx's (or gemmi's) operators, from tests/data/symmetry/symbol_forms.txt.
std::map<std::string, std::string> symbol_form_operators() {
    std::istringstream in(read_file(fs::path(LATKERN_TEST_DATA) / "symmetry" / "symbol_forms.txt"));
    std::map<std::string, std::string> sets, out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream w(line);
        for (std::string x; std::getline(w, x, '|');)
            f.push_back(x);
        if (f.size() == 3 && f[0] == "S")
            sets[f[1]] = f[2];
        else if (f.size() == 5 && f[0] == "T" && f[3] != "-")
            out[f[2]] = sets.at(f[3]);
    }
    return out;
}

} // namespace

// A CIF names its group in any of the three items, in the forms other programs write: the
// control file gets the group cctbx reads from the text (gemmi for the "e" glides), under
// the table's symbol; an incomplete symbol, or a full one whose axes are not the group's,
// writes no control file and is named.
TEST_F(Phasmoro_Test, CifSymbolFormsGiveTheirGroup) {
    namespace cs = lkrn_crystallographic_symmetry;
    const std::map<std::string, std::string> reference = symbol_form_operators();
    struct Case {
        const char *item, *text, *written; // "" where the file is refused
    };
    const Case cases[] = {
        {"_symmetry_space_group_name_H-M", "P 21/n 21/m 21/a", "P n m a"},
        {"_space_group_name_H-M_alt", "P21/n21/m21/a", "P n m a"},
        {"_space_group_name_H-M_alt", "C 2/m 2/c 21/e", "C m c a"},
        {"_symmetry_space_group_name_H-M", "C m c e", "C m c a"},
        {"_space_group_name_H-M_alt", "B m e b", "B m a b"},
        {"_symmetry_space_group_name_H-M", "P 1 21/c 1", "P 1 21/c 1"},
        {"_space_group_name_H-M_alt", "P n n n :1", "P n n n:1"},
        {"_space_group_name_H-M_alt", "F 41/d -3 2/m :1", "F d -3 m:1"},
        {"_space_group_name_Hall", "P 2", "P 1 1 2"},
        {"_space_group_name_Hall", "A -2yab", "A 1 n 1"},
        {"_space_group_name_Hall", "-P 2ac 2n (1 0 3)", "P"},
        {"_symmetry_space_group_name_H-M", "P 21/n 21/m", ""},
        {"_space_group_name_H-M_alt", "P 2/n 21/m 21/a", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.text);
        write_file("x.cif", std::string("data_x\n_cell_length_a 5.0\n_cell_length_b 6.0\n"
                                        "_cell_length_c 7.0\n_cell_angle_alpha 90\n"
                                        "_cell_angle_beta 90\n_cell_angle_gamma 90\n") +
                                c.item + " '" + c.text +
                                "'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                                "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                "Fe1 Fe 0.1 0.25 0.3\n");
        fs::remove("x.pcr");
        const auto r = phasmoro({"x.cif"});
        if (std::string(c.written).empty()) {
            EXPECT_FALSE(fs::exists("x.pcr"));
            EXPECT_TRUE(has(r.out, std::string("x.cif: ")) && has(r.out, c.text)) << r.out;
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(
            has(read_file("x.pcr"), lkrn_text::fit(c.written, 25) + "<--Space group symbol"))
            << read_file("x.pcr");
        read_back("x");
        const cs::Space_Group_Type &g = t::Phase_Symmetry(1).Space_Group;
        ASSERT_TRUE(reference.count(c.text));
        EXPECT_EQ(operator_set(g), reference.at(c.text)) << t::Phase_Symmetry(1).Spg_Symbol;
    }
}

namespace {

// The numbers of one kind of line ("cell" or "atom <label>") of the gemmi reading.
std::map<std::string, std::vector<std::string>> as_written(const std::string &text) {
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string &line : lkrn_test::lines_of(text)) {
        std::istringstream s(line);
        std::string kind, key;
        s >> kind;
        if (kind == "atom")
            s >> key;
        auto &v = out[kind == "atom" ? key : kind];
        for (std::string w; s >> w;)
            v.push_back(w);
    }
    return out;
}

// The words of the record after the first that starts with head, or of the atom line of label.
std::vector<std::string> words_after(const std::string &pcr, const std::string &head) {
    const auto lines = lkrn_test::lines_of(pcr);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with(head)) {
            std::istringstream s(lines[i + 1]);
            std::vector<std::string> w;
            for (std::string x; s >> x;)
                w.push_back(x);
            return w;
        }
    return {};
}

std::vector<std::string> atom_words(const std::string &pcr, const std::string &label) {
    for (const std::string &line : lkrn_test::lines_of(pcr)) {
        std::istringstream s(line);
        std::vector<std::string> w;
        for (std::string x; s >> x;)
            w.push_back(x);
        if (w.size() >= 5 && w[0] == label)
            return w;
    }
    return {};
}

} // namespace

// The cell and the positions a CIF gives reach the control file as the numbers it has, in the
// layout's decimals where they hold them (4.916 as 4.916000, 0.4135 as 0.41350, not 4.9160004
// and 0.41349998, the structure reader's float written back to the last figure), and the
// editor's reader takes from the control file the value of the CIF's own number. A table of
// systems (trigonal, hexagonal, tetragonal, cubic, orthorhombic, a triclinic cell of six- and
// seven-decimal positions) against gemmi's reading of each file's text
// (scripts/fixtures/cif_values_as_written_gemmi.py).
TEST_F(Phasmoro_Test, CifNumbersReachTheControlFileAsWritten) {
    if (!fs::exists("/usr/bin/python3") ||
        lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi"}, fs::current_path())
                .status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed";
    const fs::path script = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                            "cif_values_as_written_gemmi.py";
    write_file("Triclinic.cif",
               "data_t\n_cell_length_a 9.87654\n_cell_length_b 15.4321\n_cell_length_c "
               "7.08\n_cell_angle_alpha 88.8888\n_cell_angle_beta 102.765\n_cell_angle_gamma "
               "91.2345\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
               "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
               "O1 O 0.123457 0.654321(12) -0.092090 0.01\n"
               "C2 C 0.0123456 0.1191 0.30624 0.02\n");
    for (const std::string name :
         {"quartz_AMCSD_0000789", "corundum_AMCSD_0009325", "rutile_AMCSD_0019092", "CaF2",
          "LaMnO3", "NAC_TOF_GSASII_refined", "PbSO4_neutron_GSASII_refined", "Triclinic"}) {
        SCOPED_TRACE(name);
        if (name != "Triclinic")
            copy(name + ".cif", name + ".cif");
        const auto ref = lkrn_test::run_process(
            "/usr/bin/python3", {script.string(), name + ".cif"}, fs::current_path());
        ASSERT_EQ(ref.status, 0) << ref.out;
        const auto file = as_written(ref.out);
        ASSERT_EQ(phasmoro({name + ".cif"}).status, 0);
        const std::string pcr = read_file(name + ".pcr");
        // Equal as decimals: both texts name one double.
        const auto same = [](const std::string &written, const std::string &given) {
            EXPECT_EQ(std::strtod(written.c_str(), nullptr), std::strtod(given.c_str(), nullptr))
                << written << " for " << given;
        };
        const auto cell = words_after(pcr, "!     a          b         c");
        ASSERT_EQ(cell.size(), 6u);
        for (std::size_t k = 0; k < 6; ++k)
            same(cell[k], file.at("cell")[k]);
        read_back(name);
        int atoms = 0;
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            const std::string label = lkrn_text::trimmed(t::Atom(i));
            SCOPED_TRACE(label);
            const auto it = file.find(label);
            ASSERT_NE(it, file.end());
            const auto line = atom_words(pcr, label);
            ASSERT_GE(line.size(), 5u);
            for (int k = 0; k < 3; ++k) {
                const std::string &given = it->second[static_cast<std::size_t>(k)];
                same(line[static_cast<std::size_t>(k + 2)], given);
                EXPECT_EQ(atom(i, Atom_Slot::X + k), std::strtof(given.c_str(), nullptr));
            }
            ++atoms;
        }
        EXPECT_EQ(atoms, static_cast<int>(file.size()) - 1);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(t::Phase_Cell(1, 1)[k], std::strtof(file.at("cell")[k].c_str(), nullptr));
    }
}

// An occupancy (the file's times the site's share of the general position) and a B from Uiso
// are written as the value gemmi gives to six significant figures, in five decimals at least,
// not with the float's binary figures (0.33333334 for the 1/3 of corundum's Al, 0.39249998 for
// La at 0.785 on half a site). Shares of every kind: 1/3 of a centred trigonal group, 1/48 of
// a cubic F one, 1/24 to 1/4 of a hexagonal one, 1/2 of an orthorhombic one, with small and
// shared occupancies (scripts/fixtures/cif_site_shares_gemmi.py).
TEST_F(Phasmoro_Test, OccupanciesAndBsAreWrittenToSixFigures) {
    if (!fs::exists("/usr/bin/python3") ||
        lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi"}, fs::current_path())
                .status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed";
    const fs::path script = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                            "cif_site_shares_gemmi.py";
    const std::string loop = "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                             "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                             "_atom_site_U_iso_or_equiv\n";
    write_file("Hexagonal.cif",
               "data_h\n_cell_length_a 3.1\n_cell_length_b 3.1\n_cell_length_c 4.2\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n"
               "_symmetry_space_group_name_H-M 'P 6/m m m'\n" +
                   loop +
                   "Fe1 Fe 0 0 0 0.785 0.00415\nCo2 Co 0.333333 0.666667 0.5 0.333333 0.0123\n"
                   "Ni3 Ni 0.5 0 0 0.000125 0.0071(3)\nCu4 Cu 0.5 0 0.2 1 0.00233\n");
    write_file("Shared.cif",
               "data_s\n_cell_length_a 5.48\n_cell_length_b 7.75\n_cell_length_c 5.51\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
               "_symmetry_space_group_name_H-M 'P n m a'\n" +
                   loop +
                   "La La -0.0053 0.25 0.02294 0.785 0.00415(30)\n"
                   "Ca Ca -0.0053 0.25 0.02294 0.215 0.00415(30)\n"
                   "Mn Mn 0 0 0.5 1 0.00348\nO1 O 0.4919 0.25 0.0652 0.9 0.0059\n");
    for (const std::string name : {"corundum_AMCSD_0009325", "NaCl", "Hexagonal", "Shared"}) {
        SCOPED_TRACE(name);
        if (fs::exists(Cifs / (name + ".cif")))
            copy(name + ".cif", name + ".cif");
        const auto ref = lkrn_test::run_process(
            "/usr/bin/python3", {script.string(), name + ".cif"}, fs::current_path());
        ASSERT_EQ(ref.status, 0) << ref.out;
        const auto sites = as_written(ref.out);
        ASSERT_EQ(phasmoro({name + ".cif"}).status, 0);
        const std::string pcr = read_file(name + ".pcr");
        read_back(name);
        ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(sites.size()));
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            const std::string label = lkrn_text::trimmed(t::Atom(i));
            SCOPED_TRACE(label);
            ASSERT_TRUE(sites.count(label));
            const auto &site = sites.at(label);
            const auto line = atom_words(pcr, label);
            ASSERT_GE(line.size(), 7u);
            // Word 5 is the B, word 6 the occupancy.
            for (std::size_t k : {std::size_t{0}, std::size_t{1}}) {
                if (site[k] == "-")
                    continue;
                const double exact = std::stod(site[k]);
                const int decimals =
                    std::max(5, 5 - static_cast<int>(std::floor(std::log10(exact))));
                const std::string &word = line[k == 0 ? 6 : 5];
                const std::size_t point = word.find('.');
                ASSERT_NE(point, std::string::npos) << word;
                EXPECT_LE(static_cast<int>(word.size() - point - 1), decimals) << word;
                EXPECT_LE(std::fabs(std::stod(word) - exact), 0.5 * std::pow(10.0, -decimals))
                    << word << " for " << site[k];
                EXPECT_EQ(atom(i, k == 0 ? Atom_Slot::Occ : Atom_Slot::Biso),
                          std::strtof(word.c_str(), nullptr));
            }
        }
    }
}
