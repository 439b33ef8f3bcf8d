/*
 * Turns two constant button tables, one for powder patterns and one for single-crystal scans, into
 * the records the window kit shows as toolbars. define() walks a table and fills the record at the
 * same index, taking the picture, the starting state and the tooltip partly from the current
 * settings, so those must be loaded before either definition runs. The set functions then hand a
 * filled record array to the kit. Later changes, such as showing Redo, are made in place on single
 * records found by their 1-based position, so the order of the tables matters.
 */
#include "plotter-older/app/toolbars.h"

#include <map>
#include <string>

#include "library/runtime/fixed_text.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
using lkrn_text::trim_right;

namespace {

// A button of a table: standard > 0 names an image of the standard set, else image names a
// loaded bitmap; no id marks a separator.
struct Button {
    // Fixed takes the tooltip written in the table. The other kinds get theirs in define(),
    // because it depends on settings known only at run time.
    enum Text { Fixed, Refinement_Run, Prf_Open, Prf_Previous, Prf_Next, Link };
    int standard;
    // Used both as the bitmap resource name and as the key in loaded_images(). It must be non-null
    // for a button that has an id and no standard image, since define() builds a std::string from
    // it.
    const char *image;
    int id;
    // Only the starting state. Link buttons ignore it, as define() sets their state from the link
    // settings.
    bool hidden;
    const char *tooltip;
    Text text = Fixed;
};

// define() recognises a separator by the zero id alone and never looks at its image or tooltip.
constexpr Button Sep = {0, nullptr, 0, false, nullptr};

const Button Open = {8, nullptr, 101, false, "This button will open a file in a scrolling window"};
const Button Save = {9, nullptr, 129, false, "This button will save the Curvista setings"};
const Button Print = {15, nullptr, 130, false, "This button will print a plot"};
const Button Focus = {10, nullptr, 201, false, "Access to the focus option"};
const Button Zoom = {13, nullptr, 202, false, "Access to the zoom option"};
const Button Wider = {0, "frame_increase", 214, false, "Increase the frame width"};
const Button Narrower = {0, "frame_decrease", 215, false, "Decrease the frame width"};
const Button Hkl_Previous = {0, "hkl_moins", 2013, false, "Display previous (hkl) reflexion"};
const Button Hkl_Next = {0, "hkl_plus", 2014, false, "Display next (hkl) reflexion"};
// Hidden until update_toolbar_redo() receives a command that is not blank.
const Button Redo = {0, "redo", 2023, true, "REDO button"};
// The ids must stay consecutive and in this order: define() subtracts 2023 from them to get the
// 1-based link number.
const Button Links[5] = {{0, "link_exe_1", 2024, false, nullptr, Button::Link},
                         {0, "link_exe_2", 2025, false, nullptr, Button::Link},
                         {0, "link_exe_3", 2026, false, nullptr, Button::Link},
                         {0, "link_exe_4", 2027, false, nullptr, Button::Link},
                         {0, "link_exe_5", 2028, false, nullptr, Button::Link}};
const Button Dos = {0, "DOS", 901, false, "Access to the DOS shell"};
const Button Explorer = {0, "run_explorer", 902, false, "Run the Windows explorer"};
const Button Reset = {0, "RESET", 127, false, "Reset all the arrays"};
const Button Exit = {6, nullptr, 16385, false, "Exit the Curvista program"};

// Inserting or removing an entry before Redo shifts it, and Powder_Redo_Position must follow: Redo
// is entry 52 here, at index 51. Too many entries do not compile, but a missing one is filled with
// zeros and so becomes a separator at the end of the bar.
const Button Powder[Powder_Toolbar_Size] = {
    Open,
    Save,
    Sep,
    Print,
    Sep,
    Focus,
    Zoom,
    Wider,
    Narrower,
    {0, "left_stop", 2001, true, "Move the patterns to the left stop"},
    {0, "left_arrow", 2002, true, "Move the patterns to the left"},
    {0, "right_arrow", 2003, true, "Move the patterns to the right"},
    {0, "right_stop", 2004, true, "Move the patterns to the right stop"},
    {0, "right_left", 2005, true, "Shrink X range"},
    {0, "left_right", 2006, true, "Expand X range"},
    {0, "xmin_xmax", 2007, true, "Display all the X data"},
    {0, "bas_haut", 2008, true, "Shrink Y range"},
    {0, "haut_bas", 2009, true, "Expand Y range"},
    {0, "ymin_ymax", 2010, true, "Display all the Y data"},
    {0, "up_arrow", 2011, true, "Move the pattern to the top"},
    {0, "down_arrow", 2012, true, "Move the patterns to the low "},
    Sep,
    {0, "profile_fit", 612, true, "Profile peaks fitting"},
    Sep,
    {0, "edit_pcr", 904, false, "Edit .PCR file"},
    {0, "vosil", 927, false, "Run Vosil"},
    {0, "gqvalt", 928, false, "Run GQueVALT"},
    {0, "denscope", 929, false, "Run Denscope"},
    {0, "kestrand", 917, false, nullptr, Button::Refinement_Run},
    {0, "open_PRF", 2017, false, nullptr, Button::Prf_Open},
    {0, "ks_studio", 2020, false, "Launch KS_Studio for structure visualisation"},
    {0, "ks_toolbar", 2021, false, "Launch Kestrand toolbar"},
    {0, "absensor", 2022, false, "Launch Absensor program"},
    {0, "view_cif", 948, false, "Display crystal structure from a CIF file"},
    {0, "ks_seq", 918, false, "Run Kestrand in sequential mode"},
    {0, "ks_plot_seq", 919, false, "Plot .SEQ file (Sequential Kestrand results)"},
    {0, "ks_plot_seq_hkl", 920, false,
     "Plot HKL features from sequential refinement (Kestrand results)"},
    {0, "ks_plot_seq_dis", 921, false,
     "Plot interatomic distances from sequential refinements (Kestrand results)"},
    {0, "ks_plot_seq_mic", 922, false,
     "Plot microstructural parameters from sequential refinements (Kestrand results)"},
    Sep,
    {0, "trinac", 923, false, "Run Trinac program"},
    Sep,
    {0, "hkl_moins", 2013, true, "Display previous (hkl) reflexion"},
    {0, "hkl_plus", 2014, true, "Display next (hkl) reflexion"},
    Sep,
    {0, "PRF_moins", 2015, true, nullptr, Button::Prf_Previous},
    {0, "PRF_plus", 2016, true, nullptr, Button::Prf_Next},
    Sep,
    {0, "DIST_moins", 2018, true, "Display previous interatomic distance"},
    {0, "DIST_plus", 2019, true, "Display next interatomic distance"},
    Sep,
    Redo,
    Links[0],
    Links[1],
    Links[2],
    Links[3],
    Links[4],
    Sep,
    Dos,
    Explorer,
    Reset,
    Exit,
};

// The two separators in a row before Redo count as positions 15 and 16, which puts Redo at 17 as
// Single_Crystal_Redo_Position expects. The (hkl) buttons are visible from the start here, while
// the powder table has its own hidden entries for the same ids.
const Button Single_Crystal[Single_Crystal_Toolbar_Size] = {
    Open,
    Save,
    Sep,
    Print,
    Sep,
    Focus,
    Zoom,
    Wider,
    Narrower,
    Sep,
    {0, "profile_fit", 612, false, "Profile peaks fitting"},
    Sep,
    Hkl_Previous,
    Hkl_Next,
    Sep,
    Sep,
    Redo,
    Links[0],
    Links[1],
    Links[2],
    Links[3],
    Links[4],
    Dos,
    Explorer,
    Reset,
    Exit,
};

// These arrays last as long as the program, so the spans and references given out to them stay
// valid, and a change made through one is seen through the others.
rw::Tool_Bar_Item_Type powder_records[Powder_Toolbar_Size];
rw::Tool_Bar_Item_Type single_crystal_records[Single_Crystal_Toolbar_Size];

// The standard set first, then one record per loaded picture; both bars share them, so
// that the second definition's loads are the ones shown.
rw::Tool_Bitmap_Type standard_images;
// A std::map keeps its elements in place when others are inserted, so the address of a picture
// passed to set_toolbar_item() still holds after more pictures are added. A container that moves
// its elements would break that.
std::map<std::string, rw::Tool_Bitmap_Type> &loaded_images() {
    static std::map<std::string, rw::Tool_Bitmap_Type> images;
    return images;
}

// What the .prf format names on the three refinement-output buttons; nothing for other formats.
std::string prf_tooltip(Button::Text which) {
    // Format 101 with Prf_Open gives "Open a Kestrand .PRF file"; a format other than 101 and 102
    // gives an empty tooltip.
    const char *kind = cp::cmdline_format_prf == 101   ? "Kestrand"
                       : cp::cmdline_format_prf == 102 ? "Jana2000/Jana2006"
                                                       : nullptr;
    if (!kind)
        return {};
    switch (which) {
    case Button::Prf_Open:
        return std::string("Open a ") + kind + " .PRF file";
    case Button::Prf_Previous:
        return std::string("Display previous ") + kind + " .PRF file present in folder";
    // Covers Prf_Next. define() calls this function for the three Prf kinds only.
    default:
        return std::string("Display next ") + kind + " .PRF file present in folder";
    }
}

// N is deduced from both arrays, so a table and a record array of different lengths do not
// compile.
template <std::size_t N>
void define(const Button (&table)[N], rw::Tool_Bar_Item_Type (&records)[N]) {
    rw::set_tool_bitmap_item(standard_images, std::nullopt, 0);
    for (std::size_t i = 0; i < N; ++i) {
        const Button &b = table[i];
        rw::Tool_Bar_Item_Type &r = records[i];
        if (b.id == 0) {
            rw::set_toolbar_item(r, nullptr, std::nullopt, std::nullopt, rw::TBSTYLE_SEP);
            continue;
        }
        // Left empty for a visible button that is not a link, so that no explicit state is passed
        // for it.
        std::optional<int> state;
        if (b.hidden)
            state = rw::TBSTATE_HIDDEN;
        std::string tip = b.tooltip ? b.tooltip : "";
        switch (b.text) {
        case Button::Refinement_Run:
            tip = "Run " + std::string(trim_right(cp::rietveld_program_name)) + " Rietveld program";
            break;
        case Button::Prf_Open:
        case Button::Prf_Previous:
        case Button::Prf_Next:
            tip = prf_tooltip(b.text);
            break;
        case Button::Link: {
            // Ids 2024 to 2028 become links 1 to 5, the index used by the link settings: 2026
            // gives 3.
            const int k = b.id - 2023;
            // Replaces any state set above, so a link shows only when its setting is on. The bar
            // must be defined again for a later change of the setting to appear.
            state = cp::link_exe_log(k) ? rw::TBSTATE_ENABLED : rw::TBSTATE_HIDDEN;
            tip = cp::link_exe_help(k);
            break;
        }
        case Button::Fixed:
            break;
        }
        if (b.standard > 0) {
            rw::set_toolbar_item(r, &standard_images, b.standard, b.id, std::nullopt, state, tip);
        } else {
            // Creates the entry on first use. A name that occurs in both tables, such as "redo",
            // finds the same entry again and its bitmap is replaced.
            rw::Tool_Bitmap_Type &image = loaded_images()[b.image];
            // A bitmap resource of the program's, else the suite's picture of the command.
            rw::Window bitmap = rw::load_bitmap(b.image);
            // A zero handle means that no such resource was loaded; the replacement is then looked
            // up by command id, not by image name.
            if (bitmap == 0)
                bitmap = rw::tool_picture_bitmap("curvista", b.id);
            rw::set_tool_bitmap_item(image, std::nullopt, std::nullopt, bitmap);
            image.resource = b.image;
            // Each loaded record holds a single picture, hence image 1, whereas the shared
            // standard set above is indexed by b.standard.
            rw::set_toolbar_item(r, &image, 1, b.id, std::nullopt, state, tip);
        }
    }
}

} // namespace

void powder_toolbar_definition() {
    define(Powder, powder_records);
    powder_toolbar = std::span(powder_records);
}

void single_crystal_toolbar_definition() {
    define(Single_Crystal, single_crystal_records);
    single_crystal_toolbar = std::span(single_crystal_records);
}

void set_powder_toolbar() {
    rw::set_toolbar(std::span(powder_records));
}

void set_single_crystal_toolbar() {
    rw::set_toolbar(std::span(single_crystal_records));
    // update_toolbar_redo() reads this flag to choose the bar, so it must be cleared for Redo to
    // be changed on the single-crystal records.
    cp::powder_toolbar_active = false;
}

void update_toolbar_redo(std::string_view command) {
    // Only the bar in use is updated; the Redo record of the other one keeps its state.
    rw::Tool_Bar_Item_Type &redo = cp::powder_toolbar_active
                                       ? powder_button(Powder_Redo_Position)
                                       : single_crystal_button(Single_Crystal_Redo_Position);
    // Trailing blanks are dropped first, so a text made only of blanks counts as empty and hides
    // the button.
    const std::string_view text = trim_right(command);
    if (text.empty())
        rw::update_toolbar_item(redo, rw::TBSTATE_HIDDEN);
    else
        rw::update_toolbar_item(redo, rw::TBSTATE_ENABLED, "REDO command: " + std::string(text));
}

// pos must lie between 1 and Powder_Toolbar_Size. Separators count as positions too.
rw::Tool_Bar_Item_Type &powder_button(int pos) {
    return powder_records[pos - 1];
}

// pos must lie between 1 and Single_Crystal_Toolbar_Size, counted as in powder_button().
rw::Tool_Bar_Item_Type &single_crystal_button(int pos) {
    return single_crystal_records[pos - 1];
}

} // namespace curvista_app
