// The names of the refined parameters of a PbSO4 neutron control file, read as
// a run reads it, before and after the codewords are decoded.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace lkrn_test {
namespace {

// A control file is read from the test data and the names of its 27 refined parameters are
// compared with a fixed list, twice. The first walk over the tables takes parameter numbers from
// the raw codewords, the second from the decoded numbers, and both must agree. The work arrays and
// the decoded flag are global, so their state between the two walks matters.
std::string data_file(const std::string &name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/setup/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The position in this list is the parameter number less one, so the order must be kept.
const std::vector<std::string> PbSO4_Names = {
    "Zero_pat1",       "Bck_0_pat1",      "Bck_1_pat1",      "Bck_2_pat1",      "Scale_ph1_pat1",
    "U-Cagl_ph1_pat1", "V-Cagl_ph1_pat1", "W-Cagl_ph1_pat1", "Cell_A_ph1_pat1", "Cell_B_ph1_pat1",
    "Cell_C_ph1_pat1", "X_Pb_ph1",        "Z_Pb_ph1",        "Biso_Pb_ph1",     "X_S_ph1",
    "Z_S_ph1",         "Biso_S_ph1",      "X_O1_ph1",        "Z_O1_ph1",        "Biso_O1_ph1",
    "X_O2_ph1",        "Z_O2_ph1",        "Biso_O2_ph1",     "X_O3_ph1",        "Y_O3_ph1",
    "Z_O3_ph1",        "Biso_O3_ph1"};

class Param_Names_Pcr : public Pcr_Test {
protected:
    // The flag is cleared so that the first walk reads codewords, whatever an earlier test left
    // behind.
    void SetUp() override {
        Pcr_Test::SetUp();
        lkrn_run_dimensions::Run_Dimensions = {};
        lkrn_codewords::Codes_Decoded = false;
    }
    // Parameter numbers start at 1 and the array at 0; trailing blanks are dropped.
    static std::vector<std::string> names(int n) {
        auto &nampar = lkrn_work_arrays::Work_Arrays.NAMPAR;
        std::vector<std::string> out;
        for (int q = 1; q <= n; ++q)
            out.emplace_back(lkrn_text::trim_right(nampar(static_cast<std::size_t>(q - 1))));
        return out;
    }
};

TEST_F(Param_Names_Pcr, NeutronPbSO4NamesBeforeAndAfterDecoding) {
    std::filesystem::copy_file(std::string(LATKERN_TEST_DATA) + "/setup/PBSO4.CWN", "PBSO4.CWN");
    ASSERT_EQ(read(data_file("neutron.pcr")), 0) << last_message();
    auto &nampar = lkrn_work_arrays::Work_Arrays.NAMPAR;
    // An array that already exists is kept; otherwise it gets room for MaxPARAM names.
    if (!nampar.allocated())
        nampar.allocate(static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxPARAM), 1);
    ASSERT_GE(nampar.size(), 27u);
    int n = 27;
    lkrn_param_names::Get_Param_Name(n);
    EXPECT_EQ(names(27), PbSO4_Names);

    auto &valx = lkrn_work_arrays::Work_Arrays.VALX;
    if (!valx.allocated())
        valx.allocate(
            {static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxPARAM) + 1, 1, 1});
    // Blanking removes the names of the first walk, which would otherwise let the second
    // comparison pass even if nothing were written.
    nampar.blank();
    lkrn_codewords::Decode_Codewords();
    ASSERT_TRUE(lkrn_codewords::Codes_Decoded);
    lkrn_param_names::Get_Param_Name(n);
    EXPECT_EQ(names(27), PbSO4_Names);
}

} // namespace
} // namespace lkrn_test
