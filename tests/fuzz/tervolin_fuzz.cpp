// Tervolin's magnetic space-group database: the first byte chooses the text file
// magnetic_data.txt (its point operators, then each group's symbols, operators, lattice and
// Wyckoff sites) or the binary copy the program writes beside it. A read that succeeds holds
// every group, and the binary copy written from it reads back the same.
#include <string>

#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/tervolin/magnetic_database.h"

namespace mdb = lkrn_magnetic_database;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool binary = data[0] & 1;
    return lkrn_fuzz::fuzz_tool(
        data + 1, size - 1, 1 << 18, binary ? "magnetic_data.bin" : "magnetic_data.txt", [binary] {
            std::string message;
            bool ok = false;
            if (binary)
                ok = mdb::Read_Magnetic_Database_Bin(message);
            else
                mdb::Read_Magnetic_Database_File("magnetic_data.txt", ok, message);
            lkrn_fuzz::check(ok == message.empty(), "a read says why exactly when it fails");
            if (!ok)
                return;
            const mdb::Magnetic_Database_Tables read = mdb::Magnetic_Database;
            lkrn_fuzz::check(mdb::Write_Magnetic_Database_Bin(message, "copy.bin"),
                             "a database read is written");
            lkrn_fuzz::check(mdb::Read_Magnetic_Database_Bin(message, "copy.bin") &&
                                 mdb::Magnetic_Database == read,
                             "the binary copy reads back what was written");
        });
}
