// Symcalix's window driven as a person would: buttons clicked, fields typed, the radio group
// picked; its boxes answered through the kit's seam. The last test runs the program's entry.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "tests/support/gui_kit_test.h"
#include "tools/symcalix/symcalix.h"
#include "tools/symcalix/window/symcalix_window.h"

namespace {

namespace sx = lkrn_symcalix;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

std::size_t line_count(const std::string &text) {
    std::istringstream in(text);
    std::size_t n = 0;
    for (std::string l; std::getline(in, l);)
        ++n;
    return n;
}

QWidget *field(int id) {
    return w::detail::field_widget(sx::Symcalix_Dialog, id);
}

class Symcalix_Window : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        sx::Symcalix = {};
    }
    void TearDown() override {
        w::WMessageEnable(w::FieldChanged, 0);
        sx::Show_Box = nullptr;
        Kit_Test::TearDown();
    }
    void open() {
        sx::Open_Symcalix_Window();
        w::WMessageEnable(w::FieldChanged, 1);
        flush();
        drain();
    }
    // Hands what the window posted to the program's loop.
    void pump() {
        flush();
        for (int itype = 1; itype != 0;) {
            w::Win_Message m;
            w::WMessagePeek(itype, m);
            if (itype != 0)
                sx::Symcalix_Message(itype, m);
        }
    }
    void type(int id, const std::string &text) { w::WDialogPutString(id, text); }
    void click(int id) {
        static_cast<QAbstractButton *>(field(id))->click();
        pump();
    }
    std::string text(int id) {
        std::string s;
        w::WDialogGetString(id, s);
        return s;
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> t;
        for (const auto &r : asked())
            t.push_back(r.text);
        return t;
    }
    QTableWidget *grid() { return qobject_cast<QTableWidget *>(field(sx::G_Operators)); }
    bool editable(int row) {
        const QTableWidgetItem *it = grid()->item(row - 1, 0);
        return it && (it->flags() & Qt::ItemIsEditable);
    }
};

TEST_F(Symcalix_Window, GoWithP1ShowsSixRowsTheLastFiveReadOnly) {
    open();
    type(sx::F_Symbol, "P 1");
    click(sx::B_Go);
    int number = -1;
    w::WDialogGetInteger(sx::F_Number, number);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(text(sx::F_HM_Symbol), "P 1");
    ASSERT_EQ(w::WGridInfoRows(sx::G_Operators), 6);
    EXPECT_EQ(grid()->verticalHeaderItem(0)->text().toStdString(), "  1");
    std::string op;
    w::WGridGetCellString(sx::G_Operators, 1, 1, op);
    EXPECT_EQ(lkrn_text::trim(op), "x,y,z");
    EXPECT_TRUE(editable(1));
    for (int row = 2; row <= 6; ++row)
        EXPECT_FALSE(editable(row)) << row;
    EXPECT_EQ(text(sx::F_Setting), "a,b,c ;  0,0,0");
    EXPECT_TRUE(asked().empty());
}

TEST_F(Symcalix_Window, AnEmptySettingFieldIsGivenTheStandardOne) {
    open();
    type(sx::F_Symbol, "P n m a");
    type(sx::F_Setting, "");
    // Return in the symbol field presses "Go!".
    field(sx::F_Symbol)->setFocus();
    QTest::keyClick(field(sx::F_Symbol), Qt::Key_Return);
    pump();
    EXPECT_EQ(text(sx::F_Setting), "a,b,c;0,0,0");
    EXPECT_EQ(w::WGridInfoRows(sx::G_Operators), 8);
}

TEST_F(Symcalix_Window, PickingReducedSetRefreshesTheGroupAtOnce) {
    open();
    type(sx::F_Symbol, "P 21/c");
    click(sx::B_Go);
    click(sx::B_Symbol_Operators);
    EXPECT_EQ(line_count(text(sx::F_Output)), 4u);
    EXPECT_EQ(text(sx::F_Output).substr(0, 6), "SymmOp");
    click(sx::R_Reduced_Set);
    EXPECT_EQ(sx::List_Option(), sx::Reduced_Set);
    ASSERT_EQ(w::WGridInfoRows(sx::G_Operators), 6);
    EXPECT_TRUE(editable(2));
    EXPECT_FALSE(editable(3));
    EXPECT_EQ(text(sx::F_Output).substr(0, 9), "Setting: ");
    click(sx::R_No_Centring);
    EXPECT_TRUE(editable(4));
    EXPECT_FALSE(editable(5));
}

// 227 typed in the symbol field shows the group of "F d -3 m", origin choice 2, and says so.
TEST_F(Symcalix_Window, ANumberShowsTheOriginChoiceOfItsSymbol) {
    open();
    std::array<std::string, 2> hall;
    for (std::size_t k = 0; k < 2; ++k) {
        type(sx::F_Symbol, k == 0 ? "227" : "F d -3 m");
        click(sx::B_Go);
        hall[k] = text(sx::F_Hall_Symbol);
        EXPECT_NE(text(sx::F_Output).find("Origin choice: 2"), std::string::npos)
            << text(sx::F_Output);
    }
    EXPECT_EQ(hall[0], hall[1]);
    EXPECT_EQ(hall[0], "-F 4vw 2vw 3");
}

TEST_F(Symcalix_Window, BoxesOfTheInputs) {
    open();
    answer(1);
    click(sx::B_Orbit);
    answer(1);
    click(sx::B_Generators);
    type(sx::F_Cell_Axes, "5.1 6.2");
    type(sx::F_Cell_Angles, "90 90 90");
    answer(1);
    click(sx::B_Metrics);
    EXPECT_EQ(box_texts(),
              (std::vector<std::string>{"The coordinates in (x,y,z)-field are not correct!",
                                        "You need introduce generators separed by \";\" !",
                                        "Bad unit cell parameters!"}));
    // A blank generator field shows the (empty) group again.
    EXPECT_EQ(text(sx::F_Output).substr(0, 9), "Setting: ");
}

// The group holds integer rotation matrices: a setting whose operators have halves in them
// (the orthohexagonal cell, a cell that is not a lattice of the group) is refused with a box
// and the group shown in its standard setting, whose orbit the displays then give; settings
// with fractions in the basis but integer operators (the rhombohedral axes, a centred cell)
// are applied.
TEST_F(Symcalix_Window, SettingsWithNonIntegerRotationsKeepTheStandardGroup) {
    struct Case {
        std::string symbol, setting, packed;
        int multiplicity;  // shown after Go!
        std::size_t orbit; // points of the orbit of 0.13 0.27 0.41, as cctbx counts them
    };
    const Case cases[] = {
        {"P 63/m m c", "a, a+2b, c; 0,0,0", "a,a+2b,c;0,0,0", 24, 24},
        {"F m -3 m", "a-b,a+b,c;0,0,0", "a-b,a+b,c;0,0,0", 192, 192},
        {"P 4/m m m", "1/2a,b,c;0,0,1/2", "1/2a,b,c;0,0,1/2", 16, 16},
        {"R -3 m :H", "2/3a+1/3b+1/3c,-1/3a+1/3b+1/3c,-1/3a-2/3b+1/3c;0,0,0", "", 12, 12},
        {"P 4/m m m", "a-b,a+b,c;0,0,0", "", 32, 32},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol + " " + c.setting);
        const std::size_t before = asked().size();
        if (!c.packed.empty())
            answer(1);
        type(sx::F_Symbol, c.symbol);
        type(sx::F_Setting, c.setting);
        click(sx::B_Go);
        int multiplicity = -1;
        w::WDialogGetInteger(sx::F_Multiplicity, multiplicity);
        EXPECT_EQ(multiplicity, c.multiplicity);
        const std::vector<std::string> boxes = box_texts();
        if (c.packed.empty()) {
            EXPECT_EQ(boxes.size(), before);
        } else {
            EXPECT_EQ(boxes.size(), before + 1);
            EXPECT_EQ(boxes.size() > before ? boxes.back() : std::string(),
                      "The setting " + c.packed +
                          " gives rotation matrices with non-integer values: the "
                          "group stays in its standard setting");
        }
        type(sx::F_Point, "0.13 0.27 0.41");
        click(sx::B_Orbit);
        EXPECT_EQ(line_count(text(sx::F_Output)), 3 + c.orbit);
    }
}

TEST_F(Symcalix_Window, DisplaysReachTheOutputField) {
    open();
    type(sx::F_Generators, "x,y,z;-x,-y,-z");
    click(sx::B_Generators);
    EXPECT_EQ(text(sx::F_Lattice), "P");
    type(sx::F_Point, "0.1 0.2 0.3");
    click(sx::B_Orbit);
    EXPECT_EQ(text(sx::F_Output),
              "  Equivalent positions of the atom provided in Orbit of an Atom\n"
              "  =============================================================\n"
              "\n"
              "  1:   0.100000  0.200000  0.300000\n"
              "  2:   0.900000  0.800000  0.700000\n");
    type(sx::F_Symbol, "P n m a");
    click(sx::B_Go);
    click(sx::B_Wyckoff);
    EXPECT_EQ(text(sx::F_Output).substr(0, 37), "Special Wyckoff Positions for P n m a");
    click(sx::B_Extinctions);
    EXPECT_NE(text(sx::F_Output).find("glide plane"), std::string::npos);
    type(sx::F_Cell_Axes, "216 216 216");
    type(sx::F_Cell_Angles, "90 90 90");
    click(sx::B_Metrics);
    EXPECT_NE(text(sx::F_Output).find("Direct Cell Volume = ************"), std::string::npos);
    EXPECT_TRUE(asked().empty());
}

// A group typed by its number or by its full symbol lists the Wyckoff positions of its
// setting, letter by letter with the multiplicities of International Tables.
TEST_F(Symcalix_Window, WyckoffPositionsOfGroupsByNumberAndFullSymbol) {
    const std::string p21c = "a2 b2 c2 d2", c2m = "a2 b2 c2 d2 e4 f4 g4 h4 i4",
                      c2c = "a4 b4 c4 d4 e4";
    const std::pair<const char *, std::string> cases[] = {
        {"14", p21c},       {"P 1 21/c 1", p21c}, {"P 21/c", p21c},  {"12", c2m},
        {"C 1 2/m 1", c2m}, {"15", c2c},          {"C 1 2/c 1", c2c}};
    open();
    for (const auto &[typed, want] : cases) {
        SCOPED_TRACE(typed);
        type(sx::F_Symbol, typed);
        click(sx::B_Go);
        click(sx::B_Wyckoff);
        std::istringstream out(text(sx::F_Output));
        std::string shown, line;
        std::getline(out, line);
        EXPECT_EQ(line.substr(0, 30), "Special Wyckoff Positions for ");
        // Listed from the last letter to the first.
        while (std::getline(out, line))
            if (line.size() > 14 && line[14] != ' ' && line[6] >= '0' && line[6] <= '9')
                shown = line.substr(14, 1) + std::to_string(std::stoi(line.substr(4, 3))) +
                        (shown.empty() ? "" : " ") + shown;
        EXPECT_EQ(shown, want);
    }
    EXPECT_TRUE(asked().empty());
}

// In the monoclinic cell choices 2 and 3 each position keeps the letter of cell choice 1 carried
// over by the Tables' change of cell (cell choice 2 is -a-c,b,a of cell choice 1, cell choice 3
// is c,b,-a-c): C 1 2/c 1's c 1/4,1/4,0 is I 1 2/a 1's 3/4,1/4,3/4. Each line: letter,
// multiplicity and the first point shown.
TEST_F(Symcalix_Window, CellChoiceLettersAsCellChoiceOne) {
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"I 1 2/a 1",
         {"a 4 0,0,0", "b 4 0,1/2,0", "c 4 3/4,1/4,3/4", "d 4 1/4,1/4,3/4", "e 4 1/4,y,0"}},
        {"A 1 2/n 1",
         {"a 4 0,0,0", "b 4 0,1/2,0", "c 4 0,1/4,1/4", "d 4 1/2,1/4,3/4", "e 4 3/4,y,3/4"}},
        {"I 1 2/m 1",
         {"a 2 0,0,0", "b 2 0,1/2,0", "c 2 1/2,0,0", "d 2 1/2,1/2,0", "e 4 3/4,1/4,3/4",
          "f 4 1/4,1/4,3/4", "g 4 0,y,0", "h 4 1/2,y,0", "i 4 x,0,z"}},
        {"P 1 21/n 1", {"a 2 0,0,0", "b 2 0,0,1/2", "c 2 1/2,0,1/2", "d 2 1/2,0,0"}},
        {"P 1 2/n 1",
         {"a 2 0,0,0", "b 2 0,1/2,1/2", "c 2 0,1/2,0", "d 2 0,0,1/2", "e 2 3/4,y,3/4",
          "f 2 3/4,y,1/4"}},
    };
    open();
    for (const auto &[typed, want] : cases) {
        SCOPED_TRACE(typed);
        type(sx::F_Symbol, typed);
        click(sx::B_Go);
        click(sx::B_Wyckoff);
        std::istringstream out(text(sx::F_Output));
        std::vector<std::string> shown;
        for (std::string line; std::getline(out, line);)
            if (line.size() > 30 && line[14] != ' ' && line[6] >= '0' && line[6] <= '9')
                shown.insert(shown.begin(), line.substr(14, 1) + " " +
                                                std::to_string(std::stoi(line.substr(4, 3))) + " " +
                                                std::string(lkrn_text::trim(line.substr(29, 20))));
        EXPECT_EQ(shown, want);
    }
    EXPECT_TRUE(asked().empty());
}

// A setting typed beside the group carries its Wyckoff positions to the new axes and origin,
// letter by letter as International Tables list that setting: P n m a on the axes of P b n m,
// corundum's R -3 c on rhombohedral axes, F d -3 m moved from origin choice 2 to 1 (its origin
// 1/8,1/8,1/8 nearer: 48f x,1/8,1/8 becomes x,1/4,1/4, one of origin choice 1's x,0,0). Each
// line: letter, multiplicity and the first point shown.
TEST_F(Symcalix_Window, SettingsCarryTheWyckoffPositions) {
    const struct {
        const char *symbol, *setting;
        std::vector<std::string> want;
    } cases[] = {
        {"P n m a", "c,a,b;0,0,0", {"a 4 0,0,0", "b 4 1/2,0,0", "c 4 x,y,1/4"}},
        {"P n m a", "a,b,c;1/4,0,0", {"a 4 3/4,0,0", "b 4 3/4,0,1/2", "c 4 x,1/4,z"}},
        {"R -3 c",
         "2/3a+1/3b+1/3c,-1/3a+1/3b+1/3c,-1/3a-2/3b+1/3c;0,0,0",
         {"a 2 1/4,1/4,1/4", "b 2 0,0,0", "c 4 x,x,x", "d 6 1/2,1/2,0", "e 6 x,-x+1/2,1/4"}},
        {"F d -3 m",
         "a,b,c;-1/8,-1/8,-1/8",
         {"a 8 1/4,1/4,1/4", "b 8 1/2,1/2,1/2", "c 16 1/8,1/8,1/8", "d 16 5/8,5/8,5/8",
          "e 32 x,x,x", "f 48 x,1/4,1/4", "g 96 x,x,z", "h 96 1/8,y,-y+1/4"}},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.setting);
        type(sx::F_Symbol, c.symbol);
        type(sx::F_Setting, c.setting);
        click(sx::B_Go);
        click(sx::B_Wyckoff);
        std::istringstream out(text(sx::F_Output));
        std::vector<std::string> shown;
        for (std::string line; std::getline(out, line);)
            if (line.size() > 30 && line[14] != ' ' && line[6] >= '0' && line[6] <= '9')
                shown.insert(shown.begin(), line.substr(14, 1) + " " +
                                                std::to_string(std::stoi(line.substr(4, 3))) + " " +
                                                std::string(lkrn_text::trim(line.substr(29, 20))));
        EXPECT_EQ(shown, c.want);
    }
    EXPECT_TRUE(asked().empty());
}

// The program's entry: F m -3 m typed and its 192 operators listed through the buttons of
// the running loop, then the window closed.
TEST_F(Symcalix_Window, TheProgramListsTheOperatorsOfFm3m) {
    std::string shown;
    later(
        [&] {
            type(sx::F_Symbol, "F m -3 m");
            static_cast<QAbstractButton *>(field(sx::B_Go))->click();
            later(
                [&] {
                    static_cast<QAbstractButton *>(field(sx::B_Symbol_Operators))->click();
                    later(
                        [&] {
                            shown = text(sx::F_Output);
                            for (QWidget *top : QApplication::topLevelWidgets())
                                if (top->isVisible() && top->windowTitle() == "Symcalix")
                                    top->close();
                        },
                        20);
                },
                20);
        },
        50);
    EXPECT_EQ(sx::symcalix_main(), 0);
    EXPECT_EQ(line_count(shown), 192u);
    EXPECT_NE(shown.back(), '\n');
    EXPECT_EQ(sx::Symcalix.group.Multiplicity, 192);
}

} // namespace
