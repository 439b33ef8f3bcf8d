// The committed database and a suite folder holding it, for the Tervolin tests.
#pragma once
#include <filesystem>
#include <string>

#include "tools/tervolin/magnetic_database.h"

namespace tervolin_test {

inline std::string committed_database() {
    return (std::filesystem::path(LATKERN_TEST_DATA) / ".." / ".." / "tools" / "tervolin" / "data" /
            "magnetic_data.txt")
        .lexically_normal()
        .string();
}

// Loads the committed file once for the test process.
inline const lkrn_magnetic_database::Magnetic_Database_Tables &database() {
    static const bool loaded = [] {
        bool ok = false;
        std::string message;
        lkrn_magnetic_database::Read_Magnetic_Database_File(committed_database(), ok, message);
        EXPECT_TRUE(ok) << message;
        return ok;
    }();
    (void)loaded;
    return lkrn_magnetic_database::Magnetic_Database;
}

} // namespace tervolin_test
