// Runs steps of fourier on files written in a scratch folder.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tools/fourier/fourier.h"

namespace fourier_test {

using lkrn_fourier::Fourier_Settings;

// A settings record whose command file is the given text and whose listing is
// "test.fout", with the file names of the code "test"; the command file is open.
inline void start(Fourier_Settings &F, const std::string &commands) {
    namespace rt = lkrn_runtime;
    lkrn_fourier::Init_Fourier(F);
    lkrn_test::write_file("test.inp", commands);
    lkrn_fourier::Fourier_Command_Line(F, {"test"});
    ASSERT_EQ(
        rt::open_unit(lkrn_fourier::Unit_Input, "test.inp", {rt::Status::Old, rt::Action::Read}),
        0);
    ASSERT_EQ(rt::open_unit(lkrn_fourier::Unit_Listing, "test.fout",
                            {rt::Status::Replace, rt::Action::Write}),
              0);
}

// Closes the run's files and returns the listing.
inline std::string finish(Fourier_Settings &F) {
    lkrn_fourier::Close_Fourier_Files(F);
    return lkrn_test::read_file("test.fout");
}

} // namespace fourier_test
