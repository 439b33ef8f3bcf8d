// The shipped PbSO4 example read and written back by a program that links only
// the model, the codes and the control-file reader and writer, as the editor
// and the structure converter do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/model/table_registry.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace {

using lkrn_test::Write_Pcr_Test;

std::string example() {
    return lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                "/../../examples/pbso4n/pbso4n.pcr");
}

// Read, write back, read what was written: the same model; written again: the
// same bytes. The writer gives the file its own layout (the example's free
// comments are not part of the model), so the bytes compared are the writer's.
TEST_F(Write_Pcr_Test, ShippedExampleRoundTripsAlone) {
    const std::string written = round_trip(example());
    EXPECT_NE(written.find("PBSO4.CWN"), std::string::npos);
    EXPECT_NE(written.find("Pb     Pb      0.18820  0.25000  0.16700  0.78957   0.50000"),
              std::string::npos)
        << written;
}

// What a window does to take back an edit: every registered table changed,
// then the snapshot restored, and the model writes the same file again.
TEST_F(Write_Pcr_Test, SnapshotRestoresEveryTable) {
    namespace tr = lkrn_table_registry;
    ASSERT_EQ(read(example()), 0) << last_message();
    const std::string before = write_back();
    ASSERT_EQ(read(example()), 0) << last_message();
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
