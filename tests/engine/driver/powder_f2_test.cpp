// The structure factor the run installs for the profiles: the shipped PbSO4
// example set up by a run without cycles, then an atom edited between two
// profile calculations, as a window does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/data_files/scattering_species.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/powder_f2.h"
#include "engine/structure_factors/powder_phase_f2.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;

namespace {

const fs::path F2_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

// F^2 of reflection k of pattern 1 as the profile pass computes it.
float profile_f2(int k) {
    int ng = 0, nl = 0;
    lkrn_cw_profiles::Calc_Peaks_CW(k, 1, ng, nl);
    return lkrn_work_arrays::Reflection_Arrays.FF(static_cast<std::size_t>(k - 1), 0);
}

TEST(Powder_F2, AnAtomEditedBetweenTwoProfilesGivesTheNewF2) {
    lkrn_test::Scratch_Dir dir;
    std::string pcr = lkrn_test::read_file(F2_Example / "pbso4n.pcr");
    // No cycle: the run reads, sets up and writes its listings once.
    const std::string cycles = "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 30 ";
    ASSERT_NE(pcr.find(cycles), std::string::npos);
    pcr.replace(pcr.find(cycles) + cycles.size() - 4, 3, "  0");
    lkrn_test::write_file("pbso4n.pcr", pcr);
    fs::copy_file(F2_Example / "PBSO4.CWN", "PBSO4.CWN");
    ASSERT_EQ(lkrn_test::run_refinement("pbso4n"), 0);
    ASSERT_TRUE(lkrn_powder_f2::Powder_F2_Installed());

    // A reflection with h and l both non-zero feels Pb's x.
    int k = 1;
    for (;; ++k) {
        const auto u = lkrn_packed_hkl::Unpack_Hkl(
            lkrn_work_arrays::Reflection_Arrays.IREFS(static_cast<std::size_t>(k - 1), 0));
        if (u.h != 0 && u.l != 0)
            break;
    }
    const float start = profile_f2(k);
    ASSERT_GT(start, 0.0f);

    float &x = t::Atom_Param_Table.value(1, Atom_Slot::X); // Pb
    const float x0 = x;
    x = x0 + 0.02f;
    const float moved = profile_f2(k);
    EXPECT_GT(std::fabs(moved - start), 1.0e-3f * start);

    // The species are copies the structure factors keep: Pb scattering as O
    // shows only once the tables are made again.
    x = x0;
    auto &species = lkrn_scattering_species::Scattering_Species_Tables;
    const int pb = species.atom_species(1, 1);
    species.atom_species(1, 1) = species.atom_species(5, 1);
    EXPECT_EQ(profile_f2(k), start);
    lkrn_powder_phase_f2::Refresh_Structure_Factor_Tables();
    const float light = profile_f2(k);
    EXPECT_GT(std::fabs(light - start), 1.0e-3f * start);

    species.atom_species(1, 1) = pb;
    lkrn_powder_phase_f2::Refresh_Structure_Factor_Tables();
    EXPECT_EQ(profile_f2(k), start);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

} // namespace
