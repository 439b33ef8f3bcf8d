// Where the tests find the files of the checkout and the programs of this build. The paths
// live in one source generated for each build tree, not in the compile flags, so that a test
// source compiles with the same flags in every clone and the compiler cache serves its object
// from one clone to the next. Every test sees this header through the tests' precompiled
// header.
#pragma once

namespace lkrn_test_paths {

// tests/data of the checkout.
const char *data_dir();
// examples/ of the checkout.
const char *examples_dir();
// The program of this build made by the target `name` (kstr, fourier ...); throws
// std::out_of_range for a name that is no program of the build.
const char *program(const char *name);

} // namespace lkrn_test_paths

// The tests name the data folder by this macro, as they did when it was a compile flag.
#define LATKERN_TEST_DATA (::lkrn_test_paths::data_dir())
