// Compute_PDF_Pattern allocates its work arrays once per call: their number does not grow
// with the pairs the calculation visits.
#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/support/counting_new.h"
#include "tests/tools/pairon/pairon_test_util.h"
#include "tools/pairon/pdf.h"

namespace pdf = lkrn_pdf;
namespace rt = lkrn_runtime;

namespace {

long allocations_for(float rmax) {
    pdf::PDF_Pattern &P = pdf::Patterns[0];
    P.Rmin = 1.0f;
    P.Rstep = 0.01f;
    P.Rmax = rmax;
    const int n = static_cast<int>(std::lround((rmax - 1.0f) / 0.01f)) + 1;
    pdf::Allocate_PDF_Pattern(P, n);
    for (int i = 0; i < n; ++i)
        P.R[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i) * 0.01f;
    // Each call starts from empty module lists, as a run does.
    pdf::Pairs_PDF = pdf::Pairs_PDF_Type{};
    pdf::Trans_List.clear();
    pdf::Trans_List.shrink_to_fit();
    lkrn_test_support::Allocations = 0;
    lkrn_test_support::Counting = true;
    pdf::Compute_PDF_Pattern(1, 1, P);
    lkrn_test_support::Counting = false;
    return lkrn_test_support::Allocations;
}

} // namespace

TEST(PdfAllocations, PairLoopAllocatesNothing) {
    lkrn_test::Scratch_Dir dir;
    pairon_test::Console_Capture console;
    // A file takes the console lines without growing a text in memory.
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Write;
    ASSERT_EQ(rt::open_unit(6, "/dev/null", opt), 0);
    ASSERT_EQ(rt::open_text_unit(88), 0);
    pdf::Lun_Out = 88;
    std::filesystem::copy_file(pairon_test::Data / "nac_xray.lkf", dir.path() / "nac.lkf");
    bool ok = false;
    pdf::Read_Pairon_LKF("nac", "LKF", ok);
    ASSERT_TRUE(ok);
    pdf::Set_Pair_Scattering();
    pdf::Phases[0].Keep_Pairs = true;
    // The first call also fills the run-time's caches of formats and units.
    allocations_for(8.0f);
    const long small = allocations_for(8.0f);
    const long large = allocations_for(25.0f);
    EXPECT_GT(pdf::Pairs_PDF.Codes.size(), 30000u);
    EXPECT_EQ(large, small);
    rt::close_unit(88);
    pdf::Lun_Out = 6;
}
