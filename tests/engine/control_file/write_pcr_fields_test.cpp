// Every field of the control file, at the largest and the smallest values a run can leave in
// it, is written so that the reader reads it again: the file written, read and written again
// gives the same text. A value no field can hold leaves the control file as it was.
#include "engine/control_file/write_pcr.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;

namespace {

struct Shipped {
    const char *pcr;    // under the checkout
    const char *beside; // the folder whose files it names
};

// One file of each kind of phase and pattern: nuclear, magnetic, time of flight, rigid body,
// symmetry modes, Laue sets, simulated annealing with its limits, two patterns.
const Shipped Files[] = {
    {"examples/pbso4n/pbso4n.pcr", "examples/pbso4n"},
    {"examples/lamno3n/lamno3n.pcr", "examples/lamno3n"},
    {"examples/lab6tof/lab6tof.pcr", "examples/lab6tof"},
    {"tests/data/rigid_bodies/pbso4n_tls.pcr", "examples/pbso4n"},
    {"tests/data/editor_dialogs/pbso4n_modes.pcr", "examples/pbso4n"},
    {"tests/data/single_crystal/nacl_laue.pcr", "tests/data/single_crystal"},
    {"tests/data/global_opt/pbso4_anneal.pcr", "tests/data/global_opt"},
    {"examples/pbso4nx/pbso4nx.pcr", "examples/pbso4nx"},
};

class Write_Pcr_Fields_Test : public lkrn_test::Write_Pcr_Test {
protected:
    void put_beside(const Shipped &f) {
        const fs::path root = fs::path(LATKERN_TEST_DATA) / ".." / "..";
        for (const char *folder : {f.beside, "examples/pbso4n"})
            for (const auto &e : fs::directory_iterator(root / folder))
                if (e.is_regular_file())
                    fs::copy_file(e.path(), e.path().filename(),
                                  fs::copy_options::overwrite_existing);
        lkrn_test::write_file("pbso4_anneal.int", "");
    }
    static std::string shipped(const Shipped &f) {
        return lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / ".." / ".." / f.pcr);
    }
};

// Every value of the parameter tables, the wavelengths and the peak windows.
void set_every_value(float v) {
    for (auto *table : {&t::Atom_Param_Table.values, &t::Phase_Param_Table.values,
                        &t::Pattern_Globals.values, &t::Kvec_Param_Table.values})
        std::fill(table->begin(), table->end(), v);
    // A wavelength is positive: the reader refuses any other.
    for (auto &l : t::Lambda)
        l = {std::fabs(v), std::fabs(v)};
    t::Bkpos.fill(v);
    t::Wdt.fill(v);
}

} // namespace

TEST_F(Write_Pcr_Fields_Test, LargestAndSmallestValuesAreReadAgain) {
    // The largest and the smallest (most negative) reals, and the Biso that ran into the field
    // before it.
    constexpr float big = std::numeric_limits<float>::max();
    for (const Shipped &f : Files) {
        put_beside(f);
        for (const float v : {big, -big, 123.78957f, -123.78957f}) {
            SCOPED_TRACE(std::string(f.pcr) + " with " + lkrn_runtime::list_directed(v));
            ASSERT_EQ(read(shipped(f)), 0) << last_message();
            set_every_value(v);
            const std::string first = write_back();
            ASSERT_EQ(read(first), 0) << last_message() << "\n" << first;
            // The reader keeps what it reads but for its own rules (a negative peak window
            // gets its default, a scale is turned into another quantity): what it made of the
            // file is written and read again unchanged, or refused when it overflowed.
            const lkrn_test::Pcr_Snapshot once = lkrn_test::take_snapshot();
            lkrn_control_file_error_clear();
            lkrn_write_pcr::Write_Pcr();
            lkrn_runtime::close_unit(lkrn_pcr_lines::Pcr_Unit);
            lkrn_run_globals::Run_Failed = false;
            if (!messages().empty()) {
                EXPECT_NE(messages()[0].find("cannot be written back"), std::string::npos)
                    << messages()[0];
                continue;
            }
            ASSERT_EQ(read(lkrn_test::read_file("t.pcr")), 0) << last_message();
            lkrn_test::expect_same_tables(once, lkrn_test::take_snapshot());
        }
    }
}

// NaN (a diverged refinement): the write-back is refused with the field and the value, the
// run fails, and the control file keeps its text.
TEST_F(Write_Pcr_Fields_Test, ValueNoFieldCanHoldLeavesTheFileAsItWas) {
    put_beside(Files[0]);
    const std::string text = shipped(Files[0]);
    ASSERT_EQ(read(text), 0) << last_message();
    const std::string before = write_back();
    t::Atom_Param_Table.value(5, 4) = std::nanf("");
    lkrn_run_globals::Run_Failed = false;
    lkrn_control_file_error_clear();
    lkrn_write_pcr::Write_Pcr();
    EXPECT_TRUE(lkrn_run_globals::Run_Failed);
    lkrn_run_globals::Run_Failed = false;
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              " => Biso = NaN in the record \"O3     O       0.08500  0.02600  "
                              "0.80600\" cannot be written back",
                              " => The control file t.pcr is unchanged"}));
    EXPECT_EQ(lkrn_test::read_file("t.pcr"), before);
    EXPECT_EQ(lkrn_runtime::files_matching("", "t.pcr?*"), std::vector<std::string>{});
}

// A scratch text (the editor's save reads it back before it copies it into the user's file)
// is the text the replacing write gives; refused, it leaves no file at all.
TEST_F(Write_Pcr_Fields_Test, AScratchTextIsTheSameTextAndIsGoneWhenRefused) {
    put_beside(Files[0]);
    ASSERT_EQ(read(shipped(Files[0])), 0) << last_message();
    lkrn_write_pcr::Write_Pcr("replaced.pcr");
    lkrn_write_pcr::Write_Pcr("scratch.pcr", true);
    EXPECT_EQ(lkrn_test::read_file("scratch.pcr"), lkrn_test::read_file("replaced.pcr"));
    t::Atom_Param_Table.value(5, 4) = std::nanf("");
    lkrn_run_globals::Run_Failed = false;
    lkrn_control_file_error_clear();
    lkrn_write_pcr::Write_Pcr("refused.pcr", true);
    EXPECT_TRUE(lkrn_run_globals::Run_Failed);
    lkrn_run_globals::Run_Failed = false;
    EXPECT_FALSE(fs::exists("refused.pcr"));
    EXPECT_EQ(lkrn_runtime::files_matching("", "refused.pcr?*"), std::vector<std::string>{});
}
