// absensor's dialog: Browse fills it from kstr's phase file, Run writes the ranking; a bad cell
// text stops the Run.
#include <filesystem>
#include <fstream>

#include "tests/support/gui_kit_test.h"
#include "tools/absensor/window/absensor_dialog.h"

namespace ad = lkrn_absensor_window;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;

namespace {

class AbsensorDialog : public lkrn_test_support::Kit_Test {
protected:
    fs::path old;
    void SetUp() override {
        Kit_Test::SetUp();
        old = fs::current_path();
        const std::string dir = scratch("work");
        fs::create_directories(dir);
        fs::current_path(dir);
        w::WindowOpen(-1, -1, 0, 0, 0, "absensor");
        ASSERT_TRUE(ad::Absensor_Start({}));
    }
    void TearDown() override {
        w::WDialogUnload(ad::Dialog_Main);
        fs::current_path(old);
        Kit_Test::TearDown();
    }
    static bool press(int button) {
        w::Win_Message m;
        m.value1 = button;
        return ad::Absensor_Handle(w::PushButton, m);
    }
};

TEST_F(AbsensorDialog, BrowseThenRunRanksThePowderPhaseFile) {
    const fs::path hkl = fs::path(LATKERN_TEST_DATA) / "absensor" / "pbso4x1.hkl";
    fs::copy_file(hkl, "pbso4x1.hkl");
    lkrn_gui_kit::Kit_Answer a;
    a.path = (fs::current_path() / "pbso4x1.hkl").string();
    answers.push_back(a);
    EXPECT_TRUE(press(ad::F_Browse));
    std::string code, lambda;
    w::WDialogGetString(ad::F_Code, code);
    w::WDialogGetString(ad::F_Lambda, lambda);
    EXPECT_EQ(code, "pbso4x1");
    EXPECT_EQ(lambda, "      1.5405");
    int system = 0, format = 0;
    w::WDialogGetMenu(ad::F_System, system);
    w::WDialogGetMenu(ad::F_Format, format);
    EXPECT_EQ(system, 2);
    EXPECT_EQ(format, 4);
    w::WDialogPutReal(ad::F_Max_Angle, 60.0f);
    w::WDialogPutReal(ad::F_Nfwhm, 1.5f);
    w::WDialogPutReal(ad::F_Threshold, 3.0f);
    EXPECT_TRUE(press(ad::F_Run));
    std::ifstream spg("pbso4x1.spg");
    bool pnma = false;
    for (std::string l; std::getline(spg, l);)
        pnma |= l.starts_with("        62") && l.find("P n m a") != std::string::npos;
    EXPECT_TRUE(pnma);
}

TEST_F(AbsensorDialog, FiveCellNumbersStopTheRun) {
    w::WDialogPutString(ad::F_Cell, "5 5 5 90 90");
    w::WDialogPutString(ad::F_File, "x.hkl");
    answer(1);
    EXPECT_TRUE(press(ad::F_Run));
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "Bad Cell Parameters!");
    EXPECT_EQ(asked()[0].title, "Error Message");
    EXPECT_FALSE(fs::exists(".spg"));
}

} // namespace
