/*
 * Edits the strain and size broadening settings of one phase and pattern in a dialog with two
 * levels of tab pages. Opening loads a Microstructure record, picks the list entries and pages
 * that match its str, strain_model and size_model codes, and fills their grids. OK goes the other
 * way on a freshly loaded record and stores it only if no needed read failed. Toolkit calls act on
 * the selected dialog, so the page owning a field is selected before the field is used. The phase
 * and pattern are file-wide, set at opening and used again by OK.
 */
#include "editor/dialogs/microstructure_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/dialogs/pair_grids.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int D = Microstructure_Info_Dialog;
// A value is read back with the format it was shown in, which lets an unedited cell be recognised
// and the model's digits kept. The put and read formats of a grid therefore have to stay the same.
constexpr const char *Str_Format = "(f10.5)";
constexpr const char *Value_Format = "(f14.5)";
constexpr const char *Vector_Format = "(f8.4)";
constexpr const char *Changed_Format = "(f12.5)";

int phase = 0, pattern = 0;

int strain_code_of_entry(int k) {
    // The blank class, entry 16 of the list, gives 0, and so does a list without a choice.
    return k >= 1 && k <= 15 ? Strain_Code_Of_Entry[static_cast<std::size_t>(k - 1)] : 0;
}
int size_code_of_entry(int k) {
    return k >= 1 && k <= 11 ? Size_Code_Of_Entry[static_cast<std::size_t>(k - 1)] : 0;
}

// Maps a field to the page that holds it. A field added to a page needs a case here; the default
// is the main dialog, and the helpers below would look for it there.
int page_of(int field) {
    switch (field) {
    case Mic_Strain_Model:
    case Mic_Str:
    case Mic_Lorentz:
    case Mic_Strain_Tabs:
        return Mic_Strain_Page;
    case Mic_Axial:
        return Mic_Axial_Page;
    case Mic_Additional:
        return Mic_Additional_Page;
    case Mic_Laue_Strain:
    case Mic_Quartic:
        return Mic_Quartic_Page;
    case Mic_Size_Model:
    case Mic_Size_Tabs:
        return Mic_Size_Page;
    case Mic_Platelet:
        return Mic_Platelet_Page;
    case Mic_Rules:
        return Mic_Rules_Page;
    case Mic_Laue_Size:
    case Mic_Harmonic:
        return Mic_Harmonic_Page;
    case Mic_General_Size:
        return Mic_General_Size_Page;
    default:
        return D;
    }
}
// The helpers built on this leave the field's page selected, so code that goes on with the main
// dialog has to select D again.
void select_for(int field) {
    w::WDialogSelect(page_of(field));
}
int menu_choice(int field) {
    select_for(field);
    int k = 0;
    w::WDialogGetMenu(field, k);
    return k;
}
void put_option(int field, int k) {
    select_for(field);
    w::WDialogPutOption(field, k);
}
void field_state(int field, int state) {
    select_for(field);
    w::WDialogFieldState(field, state);
}
bool field_enabled(int field) {
    select_for(field);
    int state = 0;
    w::WDialogGetFieldState(field, state);
    return state == w::Enabled;
}
// The answer is the number of the page dialog, not a position in the tab row; restatus compares it
// with the page constants.
int tab_shown(int tab) {
    select_for(tab);
    int page = 0;
    w::WDialogGetTab(tab, page);
    return page;
}
void page_state(int tab, int page, int state) {
    select_for(tab);
    w::WDialogTabState(tab, page, state);
}
void show_page(int tab, int page) {
    select_for(tab);
    w::WDialogSetTab(tab, page);
}

std::vector<std::string> numbered(const char *base, int n) {
    std::vector<std::string> s;
    for (int k = 1; k <= n; ++k)
        s.push_back(base + lkrn_runtime::int_text(k));
    return s;
}
std::vector<kit::Grid_Column> plain(std::initializer_list<const char *> headings) {
    std::vector<kit::Grid_Column> c;
    for (const char *h : headings)
        c.push_back({Field_Kind::Real, 10, h, ""});
    return c;
}
kit::Grid_Resource one_row(int field, std::vector<kit::Grid_Column> columns,
                           const char *label = "Coefficients") {
    return {field, 1, std::move(columns), 12, {label}};
}
kit::Dialog_Resource page(int number, const char *caption,
                          std::vector<kit::Field_Resource> fields) {
    kit::Dialog_Resource d;
    d.number = number;
    d.caption = caption;
    d.fields = std::move(fields);
    return d;
}

// Registers from the inside out: the innermost pages, then the Strain or Size page whose tabs name
// them, and the main dialog last. Label 1010 recurs on several pages, so a field number identifies
// a field only together with its page.
void register_dialogs() {
    auto axial = page(Mic_Axial_Page, "Axial Vector", {{Mic_Axial, Field_Kind::Grid, ""}});
    axial.companion.grids = {one_row(Mic_Axial, plain({"Ax1", "Ax2", "Ax3"}))};
    kit::register_dialog(axial);

    auto additional = page(Mic_Additional_Page, "Additional Parameters",
                           {{Mic_Additional, Field_Kind::Grid, ""}});
    additional.companion.grids = {
        one_row(Mic_Additional, Pair_Columns(numbered("Str", 12)), "Coefficents")};
    kit::register_dialog(additional);

    auto quartic = page(Mic_Quartic_Page, "Broadening model (Quartic form)",
                        {{1027, Field_Kind::Label, "Laue class:"},
                         {Mic_Laue_Strain, Field_Kind::Combo, ""},
                         {Mic_Quartic, Field_Kind::Grid, ""}});
    // The entries stand in the order of Strain_Code_Of_Entry, followed by the blank one; list and
    // table have to change together.
    quartic.companion.menus = {{Mic_Laue_Strain,
                                {"-1", "1 2/m 1", "1 1 2/m", "mmm", "4/m", "4/mmm", "-3R", "-3mR",
                                 "-3", "-3m1", "-31m", "6/m", "6/mmm", "m3", "m3m", " "}}};
    // The columns of class 1 are only a start; Label_Strain_Grid retitles them for the class in
    // use.
    quartic.companion.grids = {one_row(Mic_Quartic, Pair_Columns(Strain_Class_Names(1)))};
    quartic.companion.rows = {{{1027, Mic_Laue_Strain}}};
    kit::register_dialog(quartic);

    auto strain = page(Mic_Strain_Page, "Strain",
                       {{1010, Field_Kind::Label, "Model:"},
                        {Mic_Strain_Model, Field_Kind::Combo, ""},
                        {1012, Field_Kind::Label, "Anisotropic strain parameters"},
                        {Mic_Str, Field_Kind::Grid, ""},
                        {1011, Field_Kind::Label, "Lorentzian strain mixing coefficient"},
                        {Mic_Lorentz, Field_Kind::Grid, ""},
                        {Mic_Strain_Tabs, Field_Kind::Tab, ""}});
    strain.companion.menus = {{Mic_Strain_Model,
                               {"None", "Axial Vector", "Additional Strain Parameters",
                                "Broadening Model (Quartic form)"}}};
    strain.companion.tabs = {
        {Mic_Strain_Tabs,
         {Mic_Axial_Page, Mic_Additional_Page, Mic_Quartic_Page},
         {"Axial Vector", "Additional Parameters", "Broadening model (Quartic form)"}}};
    strain.companion.grids = {one_row(Mic_Str, Pair_Columns({"Str1", "Str2", "Str3"})),
                              one_row(Mic_Lorentz, Pair_Columns({"XI"}), "Coefficient")};
    strain.companion.rows = {{{1010, Mic_Strain_Model}}};
    kit::register_dialog(strain);

    auto platelet =
        page(Mic_Platelet_Page, "Platelets Vector", {{Mic_Platelet, Field_Kind::Grid, ""}});
    platelet.companion.grids = {one_row(Mic_Platelet, plain({"V1", "V2", "V3"}))};
    kit::register_dialog(platelet);

    // Five integers, the size and its box make seven columns, hence the period of 7 and the value
    // column 6 used for this grid elsewhere.
    std::vector<kit::Grid_Column> rule_columns;
    for (const char *h : {"n1", "n2", "n3", "n4", "n5"})
        rule_columns.push_back({Field_Kind::Integer, 4, h, ""});
    rule_columns.push_back({Field_Kind::Real, 12, "Sz", ""});
    rule_columns.push_back({Field_Kind::Check_Box, 2, "", ""});
    auto rules = page(Mic_Rules_Page, "Broadening rules on reflections",
                      {{1010, Field_Kind::Label, "n1 H + n2 K + n3 L = n4 N + n5"},
                       {Mic_Rules, Field_Kind::Grid, ""}});
    rules.companion.grids = {{Mic_Rules, Max_Size_Rules, rule_columns, 0, {}}};
    kit::register_dialog(rules);

    auto harmonic = page(Mic_Harmonic_Page, "Broadening Size (SH)",
                         {{1024, Field_Kind::Label, "Laue class:"},
                          {Mic_Laue_Size, Field_Kind::Combo, ""},
                          {Mic_Harmonic, Field_Kind::Grid, ""}});
    // Ordered like Size_Code_Of_Entry, with the blank class as entry 12.
    harmonic.companion.menus = {
        {Mic_Laue_Size,
         {"-1", "2/m", "-3mH", "m3", "m3m", "mmm", "6/m", "6/mmm", "-3H", "4/m", "4/mmm", " "}}};
    harmonic.companion.grids = {one_row(Mic_Harmonic, Pair_Columns(Size_Class_Names(15)))};
    harmonic.companion.rows = {{{1024, Mic_Laue_Size}}};
    kit::register_dialog(harmonic);

    auto general = page(Mic_General_Size_Page, "Generalized Size Parameters",
                        {{Mic_General_Size, Field_Kind::Grid, ""}});
    general.companion.grids = {one_row(Mic_General_Size, Pair_Columns(numbered("Sz", 6)))};
    kit::register_dialog(general);

    auto size = page(Mic_Size_Page, "Size",
                     {{1010, Field_Kind::Label, "Model:"},
                      {Mic_Size_Model, Field_Kind::Combo, ""},
                      {Mic_Size_Tabs, Field_Kind::Tab, ""}});
    size.companion.menus = {
        {Mic_Size_Model,
         {"None", "Platelets Vector Size", "Rules for Broadening on reflections",
          "Anisotropic Lorentzian size broadening (Spherical Harmonic)"}}};
    size.companion.tabs = {
        {Mic_Size_Tabs,
         {Mic_Platelet_Page, Mic_Rules_Page, Mic_Harmonic_Page, Mic_General_Size_Page},
         {"Platelets Vector", "Broadening rules on reflections", "Broadening Size (SH)",
          "Generalized Size Parameters"}}};
    size.companion.rows = {{{1010, Mic_Size_Model}}};
    kit::register_dialog(size);

    auto d = page(D, "Anisotropic Microestructure Information",
                  {{1007, Field_Kind::Label, "Model:"},
                   {Mic_Model, Field_Kind::Combo, ""},
                   {Mic_Tabs, Field_Kind::Tab, ""},
                   {Mic_Refine_All, Field_Kind::Push_Button, "Refine All"},
                   {Mic_Fix_All, Field_Kind::Push_Button, "Fix All"},
                   {1, Field_Kind::Push_Button, "OK"},
                   {2, Field_Kind::Push_Button, "Cancel"}});
    d.companion.menus = {
        {Mic_Model,
         {"Strain/Size parameters according to selected models", "General Strain formulation",
          "General Size formulation", "General Size and Strain formulation (Quadratic form)",
          "General Size and Strain formulation"}}};
    d.companion.tabs = {{Mic_Tabs, {Mic_Strain_Page, Mic_Size_Page}, {"Strain", "Size"}}};
    d.companion.rows = {{{1007, Mic_Model}}};
    kit::register_dialog(d);
}

void put_pair(int grid, int column, int row, const Micro_Entry &e, const char *format) {
    Put_Code_Cell(grid, column, row, e.value, Code_Status(e.code), format);
}
// Shows the first n entries of a run in row 1, entry k in column 2k + 1 (k = 2 in column 5). The
// cap at N keeps a class with more names than the record has entries from reading past the array.
template <std::size_t N>
void put_run(int grid, const std::array<Micro_Entry, N> &run, int n,
             const char *format = Value_Format) {
    for (int k = 0; k < std::min(n, static_cast<int>(N)); ++k)
        put_pair(grid, 2 * k + 1, 1, run[static_cast<std::size_t>(k)], format);
}
void put_vector(int grid, const std::array<float, 3> &v, const char *format) {
    for (int c = 1; c <= 3; ++c)
        w::WGridPutCellReal(grid, c, 1, v[static_cast<std::size_t>(c - 1)], format);
}

// Turns str and strain_model into a list entry and a front page. With str 0, model 7 is the axial
// vector and 9 or more the five parameters. With str 1 or -1, a nonzero model is the quartic form
// and 0 the twelve parameters, which 3 and -3 show as well. Other combinations leave the list at
// None.
void open_strain_page(const Microstructure &m) {
    const int str = m.str, sm = m.strain_model;
    w::WDialogSelect(Mic_Strain_Page);
    // In the cases not listed here the cells get fixed zeros, so that store, which reads this grid
    // whatever the model, finds numbers in it.
    if (str == 0 || str == 3 || (str == 1 && sm == 0)) {
        put_run(Mic_Str, m.str_coefficients, 3, Str_Format);
    } else {
        for (int k = 0; k < 3; ++k)
            Put_Code_Cell(Mic_Str, 2 * k + 1, 1, 0.0f, "fixed", Str_Format);
    }
    // The mixing coefficient needs an Npr of at least 7 and, besides, a nonzero strain model or a
    // str of 1 or 3. While it is disabled, store does not read it.
    if ((sm == 0 && str != 1 && str != 3) || t::Phase_Pattern(phase, pattern).Npr < 7)
        w::WDialogFieldState(Mic_Lorentz, w::Disabled);
    else
        put_pair(Mic_Lorentz, 1, 1, m.lorentz, Value_Format);
    // The tabs are all disabled and None is chosen first; the branches below then open only what
    // they need.
    for (int p : {Mic_Axial_Page, Mic_Additional_Page, Mic_Quartic_Page})
        page_state(Mic_Strain_Tabs, p, w::Disabled);
    put_option(Mic_Strain_Model, 1);

    // With enabled false, as for str 3 and -3, the page is filled and brought to the front while
    // its tab stays disabled.
    auto general = [&](bool enabled) {
        put_option(Mic_Strain_Model, 3);
        page_state(Mic_Strain_Tabs, Mic_Additional_Page, enabled ? w::Enabled : w::Disabled);
        show_page(Mic_Strain_Tabs, Mic_Additional_Page);
        w::WDialogSelect(Mic_Additional_Page);
        Label_Pair_Columns(Mic_Additional, numbered("Str", 12), 24);
        put_run(Mic_Additional, m.additional, 12);
    };
    if (str == 0) {
        if (sm == 7) {
            put_option(Mic_Strain_Model, 2);
            page_state(Mic_Strain_Tabs, Mic_Axial_Page, w::Enabled);
            show_page(Mic_Strain_Tabs, Mic_Axial_Page);
            w::WDialogSelect(Mic_Axial_Page);
            put_vector(Mic_Axial, m.axial, Vector_Format);
        } else if (sm >= 9) {
            put_option(Mic_Strain_Model, 3);
            page_state(Mic_Strain_Tabs, Mic_Additional_Page, w::Enabled);
            show_page(Mic_Strain_Tabs, Mic_Additional_Page);
            w::WDialogSelect(Mic_Additional_Page);
            Label_Pair_Columns(Mic_Additional, numbered("Par", 5), 10);
            put_run(Mic_Additional, m.additional, 5);
        } else {
            // Without a model the axial page stands in front with its grid disabled;
            // strain_model_changed enables the grid once the axial vector is chosen.
            show_page(Mic_Strain_Tabs, Mic_Axial_Page);
            field_state(Mic_Axial, w::Disabled);
        }
    } else if ((str == 1 || str == -1) && sm != 0) {
        put_option(Mic_Strain_Model, 4);
        page_state(Mic_Strain_Tabs, Mic_Quartic_Page, w::Enabled);
        show_page(Mic_Strain_Tabs, Mic_Quartic_Page);
        // Sets the class list as well as the titles, but does nothing for a code without names,
        // which is why the blank entry is put separately below.
        Label_Strain_Grid(sm);
        // A code of no class shows its first value alone, under the blank class, which OK
        // leaves as it is.
        const int n = std::max(1, static_cast<int>(Strain_Class_Names(sm).size()));
        if (Strain_Class_Names(sm).empty())
            put_option(Mic_Laue_Strain, 16);
        w::WDialogSelect(Mic_Quartic_Page);
        put_run(Mic_Quartic, m.quartic, n);
    } else if (str == 1 || str == -1) {
        general(true);
    } else if (str == 3 || str == -3) {
        general(false);
    }
}

// Two codes act here independently. A str of -1, 2 or 3 opens the general size page, while
// size_model chooses the rest: -9 to -2 is the negated number of rules, 1 or -1 the platelets
// vector, 15 to 22 a harmonic class, and other values None.
void open_size_page(const Microstructure &m) {
    const int str = m.str, sm = m.size_model;
    for (int p : {Mic_Platelet_Page, Mic_Rules_Page, Mic_Harmonic_Page, Mic_General_Size_Page})
        page_state(Mic_Size_Tabs, p, w::Disabled);
    put_option(Mic_Size_Model, 1);
    const bool general = str == -1 || str == 2 || str == 3;
    if (general)
        page_state(Mic_Size_Tabs, Mic_General_Size_Page, w::Enabled);
    if (sm >= -9 && sm <= -2) {
        page_state(Mic_Size_Tabs, Mic_Rules_Page, w::Enabled);
        put_option(Mic_Size_Model, 3);
    } else if (std::abs(sm) == 1) {
        page_state(Mic_Size_Tabs, Mic_Platelet_Page, w::Enabled);
        put_option(Mic_Size_Model, 2);
    } else if (sm >= 15 && sm <= 22) {
        page_state(Mic_Size_Tabs, Mic_Harmonic_Page, w::Enabled);
        put_option(Mic_Size_Model, 4);
    }
    // This comes before the branches on size_model because the last show_page wins: with both
    // pages open, the model's own page ends up in front.
    if (general) {
        show_page(Mic_Size_Tabs, Mic_General_Size_Page);
        w::WDialogSelect(Mic_General_Size_Page);
        put_run(Mic_General_Size, m.general_size, 6);
    }
    if (sm >= -9 && sm <= -2) {
        show_page(Mic_Size_Tabs, Mic_Rules_Page);
        w::WDialogSelect(Mic_Rules_Page);
        // A size_model of -3 fills rows 1 to 3. The five numbers are converted for integer columns
        // by rounding to the nearest, so 1.9999 shows as 2 and not as 1.
        for (int r = 1; r <= -sm; ++r) {
            const auto k = static_cast<std::size_t>(r - 1);
            for (int c = 1; c <= 5; ++c)
                w::WGridPutCellInteger(
                    Mic_Rules, c, r,
                    static_cast<int>(std::lround(m.rules[k][static_cast<std::size_t>(c - 1)])));
            put_pair(Mic_Rules, 6, r, m.rule_sizes[k], Value_Format);
        }
    } else if (std::abs(sm) == 1) {
        show_page(Mic_Size_Tabs, Mic_Platelet_Page);
        w::WDialogSelect(Mic_Platelet_Page);
        put_vector(Mic_Platelet, m.platelet, Value_Format);
    } else if (sm >= 15 && sm <= 22) {
        show_page(Mic_Size_Tabs, Mic_Harmonic_Page);
        Label_Size_Harmonics_Grid(sm);
        w::WDialogSelect(Mic_Harmonic_Page);
        put_run(Mic_Harmonic, m.harmonics, static_cast<int>(Size_Class_Names(sm).size()));
    } else {
        show_page(Mic_Size_Tabs, Mic_Platelet_Page);
        field_state(Mic_Platelet, w::Disabled);
    }
}

// ---- OK: every cell read into the record, stored only when all of them read ----

struct Reads {
    const char *failure = nullptr; // the first failed read's message

    // Reading goes on after a failure, so a later message must not replace the first.
    void fail(const char *message) {
        if (!failure)
            failure = message;
    }
    static bool pair(int grid, int column, int row, Micro_Entry &e, const char *format) {
        select_for(grid);
        return Read_Pair_Cell(grid, column, row, e.value, e.code, format);
    }
    template <std::size_t N>
    static bool run(int grid, std::array<Micro_Entry, N> &run, int n,
                    const char *format = Value_Format) {
        bool ok = true;
        // The call stands before && so that the remaining cells are read even after one has
        // failed.
        for (int k = 0; k < std::min(n, static_cast<int>(N)); ++k)
            ok = pair(grid, 2 * k + 1, 1, run[static_cast<std::size_t>(k)], format) && ok;
        return ok;
    }
    // Three plain reals of row 1, shown with format; a component nobody edited keeps the
    // digits the model holds.
    static bool vector(int grid, std::array<float, 3> &target, const char *format) {
        select_for(grid);
        // The components are gathered in v, and target changes only when all three were read; a
        // failure leaves the old vector whole.
        std::array<float, 3> v{};
        for (std::size_t c = 0; c < 3; ++c) {
            if (!Read_Grid_Real(grid, static_cast<int>(c) + 1, 1, v[c]))
                return false;
            v[c] = Unedited_Value(v[c], target[c], format);
        }
        target = v;
        return true;
    }
};

// Reads five integers and the size with its code. The results are written only at the end, so a
// row that cannot be read leaves its rule in the record as it was.
bool read_rule(int r, std::array<float, 5> &n, Micro_Entry &size) {
    w::WDialogSelect(Mic_Rules_Page);
    // Clears any earlier error, so that the check below speaks for these five reads.
    w::WInfoError();
    std::array<int, 5> read{};
    for (int k = 1; k <= 5; ++k)
        w::WGridGetCellInteger(Mic_Rules, k, r, read[static_cast<std::size_t>(k - 1)]);
    Micro_Entry e = size;
    if (w::WInfoError() != 0 || !Reads::pair(Mic_Rules, 6, r, e, Value_Format))
        return false;
    for (std::size_t k = 0; k < 5; ++k)
        n[k] = static_cast<float>(read[k]);
    size = e;
    return true;
}

// Starts from the model's present record, so that whatever is not read below keeps its stored
// value. str is settled first, because the number of additional parameters and the reading of the
// general sizes depend on it. Results collect in the local record, which is simply dropped if a
// read failed.
bool store() {
    Microstructure m = Load_Microstructure(phase, pattern);
    Reads in;
    const int strain_entry = menu_choice(Mic_Strain_Model);
    const int size_entry = menu_choice(Mic_Size_Model);
    // A Str or a Size-Model the lists cannot show stays with its pages while its list is
    // left alone.
    const bool keep_strain =
        Str_Entry(m.str) == 0 && menu_choice(Mic_Model) == 1 && strain_entry == 1;
    const bool keep_size = !Size_Model_Listed(m.size_model) && size_entry == 1;
    // The choice is clamped before it becomes an index, so a list without a choice counts as entry
    // 1.
    if (!keep_strain)
        m.str =
            Str_Of_Entry[static_cast<std::size_t>(std::clamp(menu_choice(Mic_Model), 1, 5) - 1)];
    const int str = m.str;

    if (!Reads::run(Mic_Str, m.str_coefficients, 3, Str_Format))
        in.fail("Undefine Values parameters");
    if (field_enabled(Mic_Lorentz) && !Reads::pair(Mic_Lorentz, 1, 1, m.lorentz, Value_Format))
        in.fail("Lorentzian Strain mixing is undefined");
    if (!keep_strain) {
        switch (strain_entry) {
        case 2:
            m.strain_model = 7;
            if (!Reads::vector(Mic_Axial, m.axial, Vector_Format))
                in.fail("Axial vector is undefined");
            break;
        case 3:
            // One page serves two forms: a nonzero str goes with model 0 and twelve parameters,
            // str 0 with model 9 and five. open_strain_page tells them apart by the same codes.
            m.strain_model = str != 0 ? 0 : 9;
            if (!Reads::run(Mic_Additional, m.additional, str != 0 ? 12 : 5))
                in.fail("Additional Strain Parameters are undefined");
            break;
        case 4: {
            const int chosen = strain_code_of_entry(menu_choice(Mic_Laue_Strain));
            if (chosen == 0)
                break; // the blank class keeps the model as it is
            m.strain_model = chosen;
            // Only as many pairs as the class has names are read; later entries of the record stay
            // as they were.
            if (!Reads::run(Mic_Quartic, m.quartic,
                            static_cast<int>(Strain_Class_Names(chosen).size())))
                in.fail("Broadening model was not completly fill");
            break;
        }
        default:
            m.strain_model = 0;
            break;
        }
    }

    if (!keep_size) {
        switch (size_entry) {
        case 2:
            m.size_model = 1;
            if (!Reads::vector(Mic_Platelet, m.platelet, Value_Format))
                in.fail("Platelets vector is undefined");
            break;
        case 3: {
            int g = 0;
            // Counts the unbroken run of complete rows from the top: rows 1 to 3 filled and row 4
            // empty give g = 3 and a size_model of -3.
            for (int r = 1; r <= Max_Size_Rules; ++r) {
                const auto k = static_cast<std::size_t>(r - 1);
                if (!read_rule(r, m.rules[k], m.rule_sizes[k])) {
                    // An empty cell ends the rules; a mistyped one is refused, so that the
                    // rows after it are not dropped unseen.
                    w::WDialogSelect(Mic_Rules_Page);
                    for (int c = 1; c <= 6; ++c)
                        if (Grid_Cell_Mistyped(Mic_Rules, c, r, c <= 5))
                            in.fail("Some cells are undefined");
                    break;
                }
                g = r;
            }
            // Two rules are the least the code can express: -1 would come back from open_size_page
            // as the platelets vector, and 0 as None.
            if (g < 2)
                in.fail("Incorrect number of rules");
            m.size_model = -g;
            break;
        }
        case 4: {
            const int chosen = size_code_of_entry(menu_choice(Mic_Laue_Size));
            if (chosen == 0)
                break;
            m.size_model = chosen;
            if (!Reads::run(Mic_Harmonic, m.harmonics,
                            static_cast<int>(Size_Class_Names(chosen).size())))
                in.fail("Broadening Spherical Model are undefined");
            break;
        }
        default:
            m.size_model = 0;
            break;
        }
    }
    // These are the str values that open the general size page. The str tested is the one settled
    // above, so a model newly chosen in the list already counts.
    if ((str == -1 || str == 2 || str == 3) && !Reads::run(Mic_General_Size, m.general_size, 6))
        in.fail("Generalized Size Parameters undefined");

    // Nothing has reached the model yet. The main dialog is selected again because the reads left
    // one of its pages selected.
    if (in.failure) {
        lkrn_gui_messages::Error_Message(in.failure);
        w::WDialogSelect(D);
        return false;
    }
    Store_Microstructure(phase, pattern, m);
    return true;
}

// Refine All / Fix All on the grids of the pages in front.
void restatus(const char *status) {
    // Steps through the value columns by period, each with its box in the next column; c < columns
    // leaves room for that box. Six pairs give c = 1, 3 ... 11, the seven-column rules grid only
    // 6. Cells without a number are left alone, and disabled grids are passed over.
    auto grid = [status](int g, int period = 2, int value_column = 1) {
        if (!field_enabled(g))
            return;
        select_for(g);
        const int columns = w::WGridInfoColumns(g), rows = w::WGridInfoRows(g);
        for (int r = 1; r <= rows; ++r)
            for (int c = value_column; c < columns; c += period) {
                float v = 0.0f;
                if (Read_Grid_Real(g, c, r, v))
                    Put_Code_Cell(g, c, r, v, status, g == Mic_Str ? Str_Format : Value_Format);
            }
    };
    // The axial and platelet pages do not appear below, since their plain columns have no boxes to
    // set.
    if (tab_shown(Mic_Tabs) == Mic_Strain_Page) {
        grid(Mic_Str);
        grid(Mic_Lorentz);
        const int front = tab_shown(Mic_Strain_Tabs);
        if (front == Mic_Additional_Page)
            grid(Mic_Additional);
        else if (front == Mic_Quartic_Page)
            grid(Mic_Quartic);
    } else {
        const int front = tab_shown(Mic_Size_Tabs);
        if (front == Mic_Rules_Page)
            grid(Mic_Rules, 7, 6);
        else if (front == Mic_Harmonic_Page)
            grid(Mic_Harmonic);
        else if (front == Mic_General_Size_Page)
            grid(Mic_General_Size);
    }
    w::WDialogSelect(D);
}

void strain_model_changed() {
    const int k = menu_choice(Mic_Strain_Model);
    // None and the axial vector share the axial page. Under None the test k >= 2 fails for each
    // tab, so that page is in front with its tab disabled. The clamp keeps a list without a choice
    // inside the array.
    const int shown[] = {Mic_Axial_Page, Mic_Axial_Page, Mic_Additional_Page, Mic_Quartic_Page};
    const int front = shown[std::clamp(k, 1, 4) - 1];
    for (int p : {Mic_Axial_Page, Mic_Additional_Page, Mic_Quartic_Page})
        page_state(Mic_Strain_Tabs, p, k >= 2 && p == front ? w::Enabled : w::Disabled);
    show_page(Mic_Strain_Tabs, front);
    switch (k) {
    case 2:
        // The grid itself may have been disabled, at opening or by None, so enabling the tab alone
        // would not be enough.
        field_state(Mic_Axial, w::Enabled);
        break;
    case 3:
        field_state(Mic_Additional, w::Enabled);
        break;
    case 4:
        field_state(Mic_Laue_Strain, w::Enabled);
        field_state(Mic_Quartic, w::Enabled);
        Label_Strain_Grid(strain_code_of_entry(menu_choice(Mic_Laue_Strain)));
        break;
    default:
        field_state(Mic_Axial, w::Disabled);
        break;
    }
}

void size_model_changed() {
    const int k = menu_choice(Mic_Size_Model);
    const int shown[] = {Mic_Platelet_Page, Mic_Platelet_Page, Mic_Rules_Page, Mic_Harmonic_Page};
    const int front = shown[std::clamp(k, 1, 4) - 1];
    // The general size tab is left out of this loop because it follows the main model list, not
    // the size model.
    for (int p : {Mic_Platelet_Page, Mic_Rules_Page, Mic_Harmonic_Page})
        page_state(Mic_Size_Tabs, p, k >= 2 && p == front ? w::Enabled : w::Disabled);
    show_page(Mic_Size_Tabs, front);
    switch (k) {
    case 2:
        field_state(Mic_Platelet, w::Enabled);
        break;
    case 3:
        field_state(Mic_Rules, w::Enabled);
        break;
    case 4:
        field_state(Mic_Laue_Size, w::Enabled);
        field_state(Mic_Harmonic, w::Enabled);
        Label_Size_Harmonics_Grid(size_code_of_entry(menu_choice(Mic_Laue_Size)));
        break;
    default:
        field_state(Mic_Platelet, w::Disabled);
        break;
    }
}

void field_changed(const w::Win_Message &m) {
    // Only a message naming the same field twice is treated as a change in that field.
    if (m.value1 != m.value2)
        return;
    switch (m.value1) {
    case Mic_Model: {
        const int k = menu_choice(Mic_Model);
        // Entries 3 to 5 involve the general size. Only the tab changes here; the str code is
        // derived from the list in store.
        page_state(Mic_Size_Tabs, Mic_General_Size_Page, k >= 3 ? w::Enabled : w::Disabled);
        break;
    }
    case Mic_Strain_Model:
        strain_model_changed();
        break;
    case Mic_Laue_Strain:
        Label_Strain_Grid(strain_code_of_entry(menu_choice(Mic_Laue_Strain)));
        break;
    case Mic_Size_Model:
        size_model_changed();
        break;
    case Mic_Laue_Size:
        Label_Size_Harmonics_Grid(size_code_of_entry(menu_choice(Mic_Laue_Size)));
        break;
    case Mic_Str:
    case Mic_Lorentz:
    case Mic_Additional:
    case Mic_Quartic:
    case Mic_Harmonic:
    case Mic_General_Size:
        select_for(m.value1);
        Code_Check_Changed(m, 2, Changed_Format);
        break;
    case Mic_Rules:
        select_for(m.value1);
        // The rules grid has one box in seven columns, against one in two for the pair grids
        // above.
        Code_Check_Changed(m, 7, Changed_Format);
        break;
    default:
        break;
    }
}

bool close() {
    // Switched off before unloading, as the counterpart of the enabling at the end of
    // Open_Microstructure_Dialog.
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    return false;
}

// A message may name a nested page as its window, so a page missing from this list would have its
// field changes ignored.
bool is_ours(int win) {
    for (int d :
         {D, Mic_Strain_Page, Mic_Size_Page, Mic_Axial_Page, Mic_Additional_Page, Mic_Quartic_Page,
          Mic_Platelet_Page, Mic_Rules_Page, Mic_Harmonic_Page, Mic_General_Size_Page})
        if (win == d)
            return true;
    return false;
}

} // namespace

// Also moves the class list to sm, so that list and titles agree; a code without names changes
// nothing. From six names on the column count is twice their number, below that it is 8: nine
// names give 18, three give 8. The quartic page is left selected.
void Label_Strain_Grid(int sm) {
    const auto &names = Strain_Class_Names(sm);
    if (names.empty())
        return;
    put_option(Mic_Laue_Strain, Strain_Class_Entry(sm));
    const int n = static_cast<int>(names.size());
    w::WDialogSelect(Mic_Quartic_Page);
    Label_Pair_Columns(Mic_Quartic, names, n >= 6 ? 2 * n : 8);
}

// The counterpart for the size classes, with two columns per name whatever their number, so nine
// names give 18. The harmonic page is left selected.
void Label_Size_Harmonics_Grid(int sm) {
    const auto &names = Size_Class_Names(sm);
    if (names.empty())
        return;
    put_option(Mic_Laue_Size, Size_Class_Entry(sm));
    w::WDialogSelect(Mic_Harmonic_Page);
    Label_Pair_Columns(Mic_Harmonic, names, 2 * static_cast<int>(names.size()));
}

void Open_Microstructure_Dialog(int ph, int p) {
    // Set before the pages are filled, because open_strain_page looks up Npr through them.
    phase = ph;
    pattern = p;
    register_dialogs();
    w::WDialogLoad(D);
    w::WDialogTitle(Microstructure_Title(ph, p));
    const Microstructure m = Load_Microstructure(ph, p);
    const int entry = Str_Entry(m.str);
    // A str the list lacks is shown as entry 1; store recognises this case and keeps the code
    // while the lists are left alone.
    put_option(Mic_Model, entry == 0 ? 1 : entry);
    {
        // The braces limit this object to the filling of the pages; it is gone before the dialog
        // is shown.
        Code_Count_Scope counted;
        open_strain_page(m);
        open_size_page(m);
    }
    w::WDialogSelect(D);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field changes are reported only from here on, after the pages have been filled.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Microstructure_Message(int itype, const w::Win_Message &m) {
    if (!is_ours(m.win))
        return true;
    if (itype == w::FieldChanged) {
        field_changed(m);
        // field_changed can leave a nested page selected, so the main dialog is made current
        // again.
        w::WDialogSelect(D);
        return true;
    }
    w::WDialogSelect(D);
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Mic_Refine_All:
        restatus("refin");
        return true;
    case Mic_Fix_All:
        restatus("fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphapatmicrostruct.htm");
        return true;
    case 1:
        // A failed store answers true, which keeps the dialog open for correction; only a stored
        // record leads to close.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Microstructure_Dialog(int ph, int p) {
    Open_Microstructure_Dialog(ph, p);
    Run_Dialog_Messages(Microstructure_Message);
}

} // namespace lkrn_vosil
