// The shipped PbSO4 example read and written back by a program that links only
// the model, the codes and the control-file reader and writer, as the editor
// and the structure converter do.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/read_pcr.h"
#include "engine/control_file/write_pcr.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

class Control_File_Alone : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        fs::copy_file(Example / "pbso4n.pcr", dir.path() / "pbso4n.pcr");
        fs::copy_file(Example / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
        original = lkrn_test::read_file("pbso4n.pcr");
        auto &names = lkrn_run_globals::Run_File_Names;
        names = {};
        names[0] = names[1] = "pbso4n";
    }
    void TearDown() override {
        lkrn_runtime::close_unit(lkrn_pcr_lines::Pcr_Unit);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
    static int error_code() { return lkrn_string_utilities::FindFMT_State.error_code; }
    static void clear_error() {
        auto &st = lkrn_string_utilities::FindFMT_State;
        st.error_code = 0;
        st.message_lines.line_count = 0;
    }
    static void read() {
        lkrn_runtime::Open_Options opt;
        opt.status = lkrn_runtime::Status::Old;
        opt.action = lkrn_runtime::Action::Read;
        ASSERT_EQ(lkrn_runtime::open_unit(lkrn_pcr_lines::Pcr_Unit, "pbso4n.pcr", opt), 0);
        clear_error();
        lkrn_control_file::Read_Pcr();
        ASSERT_EQ(error_code(), 0);
    }
    // The file the writer gives back beside the control file (Pcr 2: code.new).
    static std::string write_back() {
        lkrn_engine_tables::Pcr = 2;
        clear_error();
        lkrn_write_pcr::Write_Pcr();
        EXPECT_EQ(error_code(), 0);
        return lkrn_test::read_file("pbso4n.new");
    }
    lkrn_test::Scratch_Dir dir;
    std::string original;
};

TEST_F(Control_File_Alone, ReadsAndWritesBackTheShippedExample) {
    read();
    EXPECT_EQ(write_back(), original);
}

// What a window does to take back an edit: every registered table changed,
// then the snapshot restored, and the model writes the same file again.
TEST_F(Control_File_Alone, SnapshotRestoresEveryTable) {
    namespace tr = lkrn_table_registry;
    read();
    const std::string before = write_back();
    const tr::Model_Snapshot snapshot = tr::Snapshot_Tables();
    std::uint32_t code = 7;
    for (const auto &list : {tr::Phase_Tables(), tr::Pattern_Tables()})
        for (const tr::Model_Table &table : list)
            for (std::size_t e = 0; e < table.entries; ++e)
                table.stamp(e, ++code);
    tr::Restore_Tables(snapshot);
    EXPECT_EQ(write_back(), before);
}

} // namespace
