/*
 * Runs the preferences dialog: eight tab pages that edit a working copy of the plot preferences.
 * Opening fills the copy and the fields from Plot_Preferences; field changes and colour choices
 * then go into the copy, and Apply reads the remaining fields, stores the copy back and redraws.
 * The program paths picked with a chooser and two check boxes of the environment page skip this
 * and are stored at once. Tables of field numbers drive filling, painting, event handling and
 * registration alike. Field calls act on the selected page, so a page has to be selected before
 * its fields are touched.
 */
#include "plotter/window/preferences_dialog.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/quick_view.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

using Prefs = Plot_Preferences_Type;

// The field and page numbers below are used both when the dialog is registered and when it is
// filled or read, so a number is changed only here. Several pages have fields in the same range,
// and a message carries just the number, so numbers must stay unique over all pages.
constexpr int Dialog = 115, Tabs = 1075;
constexpr int Apply_Button = 1, Exit_Button = 2, Save_Global = 1076, Save_Local = 1321,
              Load_Local = 1393;
// A tab page is a dialog resource of its own, and these numbers are what WDialogSelect takes.
constexpr int Page_Environment = 118, Page_2D = 111, Page_3D = 112, Page_Surface = 114,
              Page_Profiles = 116, Page_Prf = 117, Page_QuickView = 113, Page_Contour = 125;
// The order is that of the tabs; the captions in Register_Preferences_Resources are matched to it
// by position, so the two lists change together.
constexpr std::array<int, 8> Pages = {Page_Environment, Page_2D,  Page_3D,        Page_Surface,
                                      Page_Profiles,    Page_Prf, Page_QuickView, Page_Contour};
// The swatch colour for custom contour colours that the chosen granularity does not use.
constexpr int Grey = 192 + 256 * 192 + 65536 * 192;

// Environment.
constexpr int Suite_Edit = 1232, Suite_Button = 1237, Exe_Edit = 1563, Exe_Button = 1564,
              Save_Context = 1235, Editor_Edit = 1233, Editor_Button = 1238, Internal_Editor = 1236,
              Browser_Edit = 1234, Browser_Button = 1239, Pdf_Edit = 1387, Pdf_Button = 1388,
              Cif_Edit = 1389, Cif_Button = 1390, Ps_Edit = 1391, Ps_Button = 1392,
              Compression_Edit = 1645, Compression_Button = 1646, Prefix_Edit = 1576;
// Limits in characters, also given to the edit fields. A longer refinement program name is
// refused, while a longer program path or folder is cut.
constexpr int Exe_Length = 30, Program_Length = 200, Folder_Length = 512;

// Profiles data: one row a slot, then the row "All".
struct Slot_Row {
    // The field numbers of one slot follow no regular pattern, so they are listed instead of
    // computed.
    int line_button, line_patch, style, width, marker_button, marker_patch, marker, size, match;
};
// Row k belongs to curves[k] of the preferences; moving a row would attach its fields to another
// curve.
constexpr std::array<Slot_Row, Profile_Slots> Slot_Rows = {{
    {1187, 1107, 1108, 1109, 1199, 1110, 1213, 1082, 1114},
    {1191, 1115, 1205, 1209, 1200, 1116, 1214, 1089, 1117},
    {1195, 1118, 1206, 1210, 1201, 1119, 1215, 1094, 1120},
    {1196, 1121, 1122, 1123, 1202, 1124, 1216, 1097, 1125},
    {1197, 1126, 1207, 1211, 1203, 1127, 1217, 1106, 1128},
    {1198, 1129, 1208, 1212, 1204, 1130, 1131, 1132, 1133},
    {1139, 1134, 1135, 1136, 1140, 1137, 1218, 1138, 1141},
    {1143, 1142, 1144, 1145, 1147, 1182, 1148, 1149, 1150},
    {1152, 1151, 1153, 1154, 1156, 1146, 1157, 1158, 1159},
    {1161, 1160, 1162, 1163, 1165, 1155, 1166, 1167, 1168},
    {1170, 1169, 1171, 1172, 1174, 1164, 1175, 1176, 1177},
    {1179, 1178, 1180, 1181, 1183, 1173, 1184, 1185, 1186},
}};
// Fields of the "All" row, which set the same value in every slot.
constexpr int All_Line_Colour = 1188, All_Styles = 1189, All_Widths = 1190,
              All_Marker_Colour = 1192, All_Markers = 1193;

// Profile PRF.
constexpr int Prf_Number = 1240, Prf_Name = 1241, Calc_Style = 1243, Calc_Width = 1242,
              Calc_Marker = 1244, Calc_Size = 1194, Diff_Style = 1249, Diff_Width = 1248,
              Diff_Marker = 1247, Diff_Size = 1245, Refl_Width = 1253, Live = 1260,
              Show_Excluded = 1394, Excluded_Button = 1398, Match_Excluded = 1396,
              Ignore_Sides = 1395, Hide_Negative = 1397;

// Graphic 2D: the six text rows.
struct Text_Row {
    // The limits lo and hi bound the size spin. The member pointer lets one loop handle the six
    // text styles on any copy of the preferences.
    int colour_button, patch, position, font, style, size, lo, hi;
    Text_Style Prefs::*member;
};
// The order matters: only the first four rows have a position menu, rows 0 and 1 with the
// justifications, row 2 with the vertical positions and row 3 with the legend places. The zeros in
// the legend row mean that it has no colour button and no swatch.
constexpr std::array<Text_Row, 6> Text_Rows = {{
    {1078, 1077, 1080, 1079, 1081, 1088, 10, 60, &Prefs::title_style},
    {1084, 1083, 1085, 1086, 1087, 1296, 1, 40, &Prefs::xlabel_style},
    {1090, 1292, 1091, 1092, 1093, 1298, 1, 40, &Prefs::ylabel_style},
    {0, 0, 1302, 1303, 1295, 1297, 1, 30, &Prefs::legend_style},
    {1096, 1095, 1098, 1294, 1099, 1100, 1, 30, &Prefs::xscale_style},
    {1102, 1101, 1103, 1104, 1105, 1304, 1, 30, &Prefs::yscale_style},
}};
constexpr int Single_Title = 1301, Multi_Title = 1283;
constexpr int Title_3D = 1284, Type_3D = 1223, Surface_Title = 1287, Surface_Type = 1222;
// The custom colours have consecutive numbers: colour k has patch 1444 + k - 1 and button 1464 + k
// - 1, so colour 5 has 1448 and 1468. Painting, enabling and the button handler all compute them
// this way.
constexpr int Contour_Title = 1286, Contour_Type = 1281, Granularity = 1442, Levels = 1484,
              Palette_Button = 1506, First_Custom_Patch = 1444, First_Custom_Button = 1464;

// The colours with a button and a patch of their own, besides the slots and custom colours.
struct Colour_Field {
    // The accessor returns a reference into the preferences passed to it, so one table entry
    // serves for painting the swatch and for changing the colour.
    int button, patch, page;
    std::function<int &(Prefs &)> of;
};
// Built on the first call and kept, so the returned reference stays valid. The page of an entry
// tells which tab has to be selected for painting its swatch.
const std::vector<Colour_Field> &colour_fields() {
    static const std::vector<Colour_Field> f = {
        {1059, 1057, Page_2D, [](Prefs &p) -> int & { return p.frame_background; }},
        {1060, 1058, Page_2D, [](Prefs &p) -> int & { return p.frame_foreground; }},
        {1078, 1077, Page_2D, [](Prefs &p) -> int & { return p.title_style.colour; }},
        {1084, 1083, Page_2D, [](Prefs &p) -> int & { return p.xlabel_style.colour; }},
        {1090, 1292, Page_2D, [](Prefs &p) -> int & { return p.ylabel_style.colour; }},
        {1096, 1095, Page_2D, [](Prefs &p) -> int & { return p.xscale_style.colour; }},
        {1102, 1101, Page_2D, [](Prefs &p) -> int & { return p.yscale_style.colour; }},
        {1255, 1251, Page_Prf, [](Prefs &p) -> int & { return p.ycalc.colour; }},
        {1254, 1250, Page_Prf, [](Prefs &p) -> int & { return p.ydiff.colour; }},
        {1256, 1252, Page_Prf, [](Prefs &p) -> int & { return p.reflection_colour; }},
        {1398, 1399, Page_Prf, [](Prefs &p) -> int & { return p.excluded_colour; }},
        {1074, 1073, Page_3D, [](Prefs &p) -> int & { return p.graph3d_background; }},
        {1065, 1061, Page_Surface, [](Prefs &p) -> int & { return p.surface_background; }},
        {1066, 1062, Page_Surface, [](Prefs &p) -> int & { return p.surface_lattice; }},
        {1067, 1063, Page_Surface, [](Prefs &p) -> int & { return p.surface_zmin; }},
        {1068, 1064, Page_Surface, [](Prefs &p) -> int & { return p.surface_zmax; }},
        {1071, 1069, Page_QuickView, [](Prefs &p) -> int & { return p.qv_background; }},
        {1072, 1070, Page_QuickView, [](Prefs &p) -> int & { return p.qv_foreground; }},
        {1277, 1273, Page_Contour, [](Prefs &p) -> int & { return p.contour_background; }},
        {1278, 1274, Page_Contour, [](Prefs &p) -> int & { return p.contour_foreground; }},
        {1279, 1275, Page_Contour, [](Prefs &p) -> int & { return p.contour_zmin; }},
        {1280, 1276, Page_Contour, [](Prefs &p) -> int & { return p.contour_zmax; }},
    };
    return f;
}

// The environment's edits, their preference fields and, for a chooser, its button.
struct Program_Field {
    int edit, button;
    const char *title;
    std::string Prefs::*member;
};
// The text editor stays first: register_pages writes its line by hand and loops over the others
// from index 1, with a label list in this same order.
constexpr std::array<Program_Field, 6> Program_Fields = {{
    {Editor_Edit, Editor_Button, "Select text editor program", &Prefs::text_editor},
    {Browser_Edit, Browser_Button, "Select web navigator program", &Prefs::web_browser},
    {Pdf_Edit, Pdf_Button, "Select PDF reader program", &Prefs::pdf_reader},
    {Cif_Edit, Cif_Button, "Select CIF viewer program", &Prefs::cif_viewer},
    {Ps_Edit, Ps_Button, "Select PS viewer program", &Prefs::ps_viewer},
    {Compression_Edit, Compression_Button, "Select Compression program", &Prefs::compression},
}};

// The two style lists start at different values. Line style 2, dashed, is entry 3 of the PRF list
// (style + 1) and entry 4 of the slot list (style + 2), because the slot list begins with "-None-"
// for style -1.
const std::vector<std::string> Prf_Styles = {"Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
const std::vector<std::string> Slot_Styles = {"-None-", "Solid",   "Dotted",
                                              "Dashed", "DotDash", "DotDotDash"};
const std::vector<std::string> Widths = {"1", "2", "3", "4", "5"};
// Marker types are stored as the menu entry itself, so "-none-" is type 1 and "circle" is type 2.
const std::vector<std::string> Markers = {"-none-",  "circle",  "custom1", "custom2",
                                          "custom3", "custom4", "custom5", "custom6"};
const std::vector<std::string> Fonts = {"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
// Positions, fonts and text styles are also stored as entry numbers counted from 1; reordering one
// of these lists would change the meaning of stored preferences.
const std::vector<std::string> Justifications = {"-none-", "Left", "Centre", "Right"};
const std::vector<std::string> Vertical_Positions = {
    "-none-",    "Top/Vert",  "Top/Rot-",  "Top/Rot+",  "Cent/Vert",
    "Cent/Rot-", "Cent/Rot+", "Bott/Vert", "Bott/Rot-", "Bott/Rot+"};
const std::vector<std::string> Legend_Positions = {"No leyend", "In left", "In right", "Out right"};
const std::vector<std::string> Text_Styles = {"Normal", "Bold",  "Italic", "Underline", "Opaque",
                                              "B+I",    "B+I+U", "I+U",    "B+U"};
const std::vector<std::string> Contour_Types = {"Line base - fine", "Line base - gross",
                                                "Fill base - granulated", "Fill base - smooth",
                                                "Fill custom - granulated"};
// Entry n stands for 4 * n colours; filling divides by 4 and the change handler multiplies by 4.
const std::vector<std::string> Granularities = {"    4", "    8", "   12", "   16", "   20"};
const std::vector<std::string> Surface_Types = {"Graduated contouring, smooth shading",
                                                "Uniform colour", "Graduated colour", "Variable"};

// Puts a neutral heading before the entries for the menus of the "All" row. The heading takes
// entry 1, so the real entries move up by one and the handlers subtract it again.
std::vector<std::string> with_head(const std::string &head, const std::vector<std::string> &e) {
    std::vector<std::string> v{head};
    v.insert(v.end(), e.begin(), e.end());
    return v;
}

// The working copy while the dialog is open.
Prefs &work() {
    // One copy for the whole program, overwritten on each fill; choices that were not applied are
    // lost when the dialog is opened again.
    static Prefs p;
    return p;
}

void menu(int field, const std::vector<std::string> &entries, int n, int choice) {
    // Clamping gives a stored value outside the list a valid entry instead: 0 selects the first
    // entry, and a value above n the last. The clamp needs n to be at least 1.
    w::WDialogPutMenu(field, entries, n, std::clamp(choice, 1, n));
}
int menu_choice(int field) {
    // The entry counts from 1, and 0 remains if the call sets nothing. Like the readers below,
    // this works on the selected page.
    int c = 0;
    w::WDialogGetMenu(field, c);
    return c;
}
int integer(int field) {
    int v = 0;
    w::WDialogGetInteger(field, v);
    return v;
}
bool checked(int field) {
    int v = 0;
    w::WDialogGetCheckBox(field, v);
    return v != 0;
}
std::string text(int field) {
    std::string t;
    w::WDialogGetString(field, t);
    // Trailing blanks are dropped, so padding in a field does not reach a stored path or title.
    return std::string(trim_right(t));
}
void state(int field, bool enabled) {
    w::WDialogFieldState(field, enabled ? w::Enabled : w::Disabled);
}
void patch(int field, int colour) {
    // The same colour goes in both arguments, so the blank label shows as one solid swatch.
    w::WDialogColour(field, colour, colour);
}

// ---- Patches ------------------------------------------------------------------------------

void paint_slots() {
    // The selection is part of the job: callers may come here with another page selected, and this
    // page stays selected afterwards.
    w::WDialogSelect(Page_Profiles);
    for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
        patch(Slot_Rows[k].line_patch, work().curves[k].line_colour);
        patch(Slot_Rows[k].marker_patch, work().curves[k].marker_colour);
    }
}
void paint_page(int page) {
    // Leaves the given page selected; a page without entries in the colour table is selected and
    // nothing more.
    w::WDialogSelect(page);
    for (const Colour_Field &c : colour_fields())
        if (c.page == page)
            patch(c.patch, c.of(work()));
}
void paint_contour() {
    const int g = work().contour_levels;
    paint_page(Page_Contour);
    // The first four colours are shown whatever the setting, as 4 is the smallest granularity.
    // With 8, patches 1 to 8 have their colours and the others are grey.
    for (int k = 1; k <= Contour_Colours; ++k)
        patch(First_Custom_Patch + k - 1,
              k <= 4 || k <= g ? work().contour_colours[static_cast<std::size_t>(k - 1)] : Grey);
}
void paint_all() {
    paint_slots();
    // The environment page has no swatches, and the slots and the contour page have painters of
    // their own, so the loop leaves these three out.
    for (int page : {Page_2D, Page_3D, Page_Surface, Page_Prf, Page_QuickView})
        paint_page(page);
    paint_contour();
}

void enable_custom_buttons() {
    w::WDialogSelect(Page_Contour);
    // Uses the same condition as paint_contour, so a grey swatch and a disabled button go
    // together; change both at once.
    for (int k = 1; k <= Contour_Colours; ++k)
        state(First_Custom_Button + k - 1, k <= 4 || k <= work().contour_levels);
}

// ---- Filling ------------------------------------------------------------------------------

void fill_slots() {
    w::WDialogSelect(Page_Profiles);
    for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
        const Slot_Row &r = Slot_Rows[k];
        Curve_Style &c = work().curves[k];
        menu(r.style, Slot_Styles, 5, c.line_style + 2);
        menu(r.width, Widths, 5, c.line_width);
        // A curve without a line has no width to choose, so the width menu follows the style.
        state(r.width, c.line_style != -1);
        w::WDialogPutCheckBox(r.match, c.match_colour ? 1 : 0);
        state(r.marker_button, !c.match_colour);
        // A matching marker takes over the line colour here too, since the stored marker colour
        // may differ; the working copy is thereby changed while filling, and the swatches are
        // painted later.
        if (c.match_colour)
            c.marker_colour = c.line_colour;
        menu(r.marker, Markers, k == 6 ? 8 : 6, c.marker_type);
        w::WDialogPutInteger(r.size, c.marker_size);
    }
    // The "All" menus do not show a state of the slots, so they open on their heading. The counts
    // 7, 6 and 9 are the list lengths plus the heading.
    menu(All_Styles, with_head("------", Slot_Styles), 7, 1);
    menu(All_Widths, with_head("---", Widths), 6, 1);
    menu(All_Markers, with_head("--------", Markers), 9, 1);
}

void fill_prf() {
    const auto &l = Profile_List;
    const Prefs &p = work();
    w::WDialogSelect(Page_Prf);
    if (l.PrfLoaded) {
        // With a PRF file loaded the active profile number has to lie in 1..nperfiles; it is
        // checked because it indexes ProfileInfos just below.
        if (l.ProfilePRFactive == 0)
            Plot_Fault("Fault: /vuviz_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
        if (l.ProfilePRFactive > l.nperfiles)
            Plot_Fault("Fault: /vuviz_preferences/PutFieldSubD_Pref_PRF/020 "
                       "ProfilePRFactive>nperfiles");
        const Profile_Info &info = l.ProfileInfos[static_cast<std::size_t>(l.ProfilePRFactive - 1)];
        w::WDialogPutString(Prf_Name, trim(info.file_name));
        // Slots are used in turn, so the number shown is that of the slot and not of the profile:
        // with 12 slots profile 14 appears as 2.
        w::WDialogPutString(Prf_Number,
                            rt::write_fmt("(i5)", {(l.ProfilePRFactive - 1) % Profile_Slots + 1}));
        const bool mono = trim(info.kind) == "MONO";
        // For a "MONO" profile the line style and width of both curves are disabled; otherwise
        // they are enabled again, as an earlier fill may have disabled them.
        for (int f : {Calc_Style, Calc_Width, Diff_Style, Diff_Width})
            state(f, !mono);
    } else {
        w::WDialogPutString(Prf_Name, "--- No file PRF loaded --");
        w::WDialogPutString(Prf_Number, "---");
    }
    // From here on the fields are filled with or without a PRF file, because they are preferences
    // and not data of the profile.
    menu(Calc_Style, Prf_Styles, 4, p.ycalc.line_style + 1);
    menu(Diff_Style, Prf_Styles, 4, p.ydiff.line_style + 1);
    menu(Calc_Width, Widths, 5, p.ycalc.line_width);
    menu(Diff_Width, Widths, 5, p.ydiff.line_width);
    menu(Refl_Width, Widths, 5, p.reflection_width);
    menu(Calc_Marker, Markers, 8, p.ycalc.marker_type);
    menu(Diff_Marker, Markers, 8, p.ydiff.marker_type);
    w::WDialogPutInteger(Calc_Size, p.ycalc.marker_size);
    w::WDialogPutInteger(Diff_Size, p.ydiff.marker_size);
    w::WDialogPutCheckBox(Live, p.live_reflections ? 1 : 0);
    w::WDialogPutCheckBox(Show_Excluded, p.show_excluded ? 1 : 0);
    w::WDialogPutCheckBox(Match_Excluded, p.match_excluded_colour ? 1 : 0);
    // While the colour follows the frame foreground it cannot be chosen separately.
    state(Excluded_Button, !p.match_excluded_colour);
    w::WDialogPutCheckBox(Ignore_Sides, p.ignore_excluded_sides ? 1 : 0);
    w::WDialogPutCheckBox(Hide_Negative, p.hide_negative ? 1 : 0);
}

void fill_2d() {
    const Prefs &p = work();
    w::WDialogSelect(Page_2D);
    w::WDialogPutString(Single_Title, p.single_title);
    w::WDialogPutString(Multi_Title, p.multi_title);
    for (std::size_t i = 0; i < Text_Rows.size(); ++i) {
        const Text_Row &r = Text_Rows[i];
        const Text_Style &t = p.*r.member;
        // The X and Y scale rows have a position field but no choice of position, so theirs is
        // only disabled.
        if (i < 4) {
            const auto &positions = i < 2    ? Justifications
                                    : i == 2 ? Vertical_Positions
                                             : Legend_Positions;
            menu(r.position, positions, static_cast<int>(positions.size()), t.position);
        } else {
            state(r.position, false);
        }
        menu(r.font, Fonts, 4, t.font);
        menu(r.style, Text_Styles, 9, t.style);
        w::WDialogPutInteger(r.size, t.size);
    }
}

void Fill_Preferences_Dialog() {
    auto &pref = Plot_Preferences;
    Prefs &p = work();
    // Starts from the stored preferences, so opening the dialog or loading a file discards choices
    // that were not applied.
    p = pref;
    // Despite the names, contour_levels holds the number of custom colours (the granularity menu,
    // a multiple of 4) and contour_granularity the "# Levels" spin (3 to 50). Both are brought
    // into range before they are shown, and the level count is corrected in the stored preferences
    // too.
    p.contour_levels = Dialog_Granularity(p.contour_levels);
    pref.contour_granularity = Dialog_Levels(pref.contour_granularity);
    p.contour_granularity = pref.contour_granularity;

    w::WDialogSelect(Page_Environment);
    w::WDialogPutString(Suite_Edit, p.suite_folder);
    w::WDialogPutString(Exe_Edit, p.refinement_exe);
    for (const Program_Field &f : Program_Fields)
        w::WDialogPutString(f.edit, p.*f.member);
    w::WDialogPutString(Prefix_Edit, p.console_prefix);
    w::WDialogPutCheckBox(Save_Context, p.always_save_context ? 1 : 0);
    w::WDialogPutCheckBox(Internal_Editor, p.use_internal_editor ? 1 : 0);
    state(Editor_Edit, !p.use_internal_editor);
    state(Editor_Button, !p.use_internal_editor);

    // These two select pages of their own, so the contour page has to be selected after them.
    fill_slots();
    fill_prf();

    w::WDialogSelect(Page_Contour);
    w::WDialogPutString(Contour_Title, p.contour_title);
    menu(Contour_Type, Contour_Types, 5, p.contour_type);
    w::WDialogPutInteger(Levels, p.contour_granularity);
    // Exact because contour_levels was made a multiple of 4 above: 12 / 4 selects entry 3, "12".
    menu(Granularity, Granularities, 5, p.contour_levels / 4);
    enable_custom_buttons();

    fill_2d();
    w::WDialogSelect(Page_3D);
    w::WDialogPutString(Title_3D, p.graph3d_title);
    state(Type_3D, false);
    w::WDialogSelect(Page_Surface);
    w::WDialogPutString(Surface_Title, p.surface_title);
    menu(Surface_Type, Surface_Types, 4, p.surface_type);
    // Painting comes last because fill_slots may have changed marker colours in the copy.
    paint_all();
}

// ---- Apply --------------------------------------------------------------------------------

void apply() {
    // Styles, widths and colours are already in the working copy through field_changed and button.
    // Fields whose changes are not followed there, such as sizes, titles, fonts and paths, are
    // read here page by page. A new field of that second kind needs a line in this function, or
    // its edits are dropped.
    Prefs p = work();
    w::WDialogSelect(Page_Profiles);
    for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
        p.curves[k].marker_type = menu_choice(Slot_Rows[k].marker);
        p.curves[k].marker_size = integer(Slot_Rows[k].size);
    }
    w::WDialogSelect(Page_2D);
    p.single_title = text(Single_Title);
    p.multi_title = text(Multi_Title);
    for (std::size_t i = 0; i < Text_Rows.size(); ++i) {
        const Text_Row &r = Text_Rows[i];
        Text_Style &t = p.*r.member;
        // Mirrors fill_2d: the scale rows keep the position they had, since their field is
        // disabled.
        if (i < 4)
            t.position = menu_choice(r.position);
        t.font = menu_choice(r.font);
        t.style = menu_choice(r.style);
        t.size = integer(r.size);
    }
    w::WDialogSelect(Page_Prf);
    p.ycalc.marker_type = menu_choice(Calc_Marker);
    p.ydiff.marker_type = menu_choice(Diff_Marker);
    p.ycalc.marker_size = integer(Calc_Size);
    p.ydiff.marker_size = integer(Diff_Size);
    p.show_excluded = checked(Show_Excluded);
    p.match_excluded_colour = checked(Match_Excluded);
    p.ignore_excluded_sides = checked(Ignore_Sides);
    p.hide_negative = checked(Hide_Negative);
    w::WDialogSelect(Page_3D);
    p.graph3d_title = text(Title_3D);
    w::WDialogSelect(Page_Contour);
    p.contour_title = text(Contour_Title);
    // The spin labelled "# Levels" goes into contour_granularity, the same crossing as when
    // filling.
    p.contour_granularity = integer(Levels);
    w::WDialogSelect(Page_Surface);
    p.surface_title = text(Surface_Title);
    w::WDialogSelect(Page_Environment);
    p.suite_folder = text(Suite_Edit);
    p.refinement_exe = text(Exe_Edit);
    for (const Program_Field &f : Program_Fields)
        p.*f.member = text(f.edit);
    p.console_prefix = text(Prefix_Edit);
    // Acted on at once: kept as they are now.
    p.always_save_context = Plot_Preferences.always_save_context;
    p.use_internal_editor = Plot_Preferences.use_internal_editor;
    // Working copy and stored preferences are equal after this, so further changes start from what
    // was just applied. It comes before any redraw, which would otherwise still use the old
    // values.
    work() = p;
    Plot_Preferences = p;

    // The quick view redrawn whole in the new colours; its zoom stays for the next resize.
    if (Plot_State.QuickViewOpen) {
        Plot_Refresh();
        if (!QuickView.valid.empty()) {
            auto f = QuickView.full;
            Plot_QuickView_Profile(f[0], f[1], f[2], f[3]);
        }
    }
    if (trim(Plot_State.PlotMode) != "graph_2dcontour") {
        Reset_X_Extent();
        Plot_Draw();
    }
    // The reads above left a page selected, so the frame dialog is selected again for the message
    // loop.
    w::WDialogSelect(Dialog);
}

// ---- Field changes ------------------------------------------------------------------------

void field_changed(int field) {
    // The slot fields are searched first, then the fixed fields in three groups. The right page is
    // selected before its field is read, and an unknown number falls through without effect.
    Prefs &p = work();
    for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
        const Slot_Row &r = Slot_Rows[k];
        Curve_Style &c = p.curves[k];
        w::WDialogSelect(Page_Profiles);
        if (field == r.style) {
            // Inverse of the + 2 used for filling: entry 1, "-None-", gives -1 and "Solid" gives
            // 0.
            c.line_style = menu_choice(r.style) - 2;
            state(r.width, c.line_style != -1);
            return;
        }
        if (field == r.width) {
            c.line_width = menu_choice(r.width);
            return;
        }
        if (field == r.match) {
            c.match_colour = checked(r.match);
            state(r.marker_button, !c.match_colour);
            // The marker takes the line colour when the match is switched on; switching it off
            // keeps the colour it has and frees the button.
            if (c.match_colour)
                c.marker_colour = c.line_colour;
            paint_slots();
            return;
        }
    }
    switch (field) {
    case All_Styles: {
        w::WDialogSelect(Page_Profiles);
        const int at = menu_choice(All_Styles);
        // Entry 1 is the heading and 0 means that nothing was read; neither may change the slots.
        if (at <= 1)
            return;
        for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
            // The heading and "-None-" come before "Solid": entry 3 of this menu gives line style
            // 0 and selects entry 2 in the slot's own menu. Entry 2, "-None-", gives -1 and
            // disables the widths.
            p.curves[k].line_style = at - 3;
            menu(Slot_Rows[k].style, Slot_Styles, 6, at - 1);
            state(Slot_Rows[k].width, at != 2);
        }
        // Back to the heading, so the same entry can be picked again after single slots were
        // changed.
        menu(All_Styles, with_head("------", Slot_Styles), 7, 1);
        state(All_Widths, at != 2);
        return;
    }
    case All_Widths: {
        w::WDialogSelect(Page_Profiles);
        const int at = menu_choice(All_Widths);
        if (at <= 1)
            return;
        for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
            // Only the heading is in front here, so entry 4 gives width 3, which is also the entry
            // number in the slot's menu.
            p.curves[k].line_width = at - 1;
            menu(Slot_Rows[k].width, Widths, 5, at - 1);
        }
        menu(All_Widths, with_head("---", Widths), 6, 1);
        return;
    }
    case All_Markers: {
        w::WDialogSelect(Page_Profiles);
        const int at = menu_choice(All_Markers);
        if (at <= 1)
            return;
        for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
            // Marker types are plain entry numbers, so taking off the heading is enough: entry 3,
            // "circle", becomes type 2.
            p.curves[k].marker_type = at - 1;
            menu(Slot_Rows[k].marker, Markers, 8, at - 1);
        }
        menu(All_Markers, with_head("--------", Markers), 9, 1);
        return;
    }
    default:
        break;
    }
    w::WDialogSelect(Page_Prf);
    switch (field) {
    case Calc_Style:
        // The PRF list has no "-None-", so only 1 is subtracted: "Solid" is entry 1 and line style
        // 0.
        p.ycalc.line_style = menu_choice(field) - 1;
        return;
    case Diff_Style:
        p.ydiff.line_style = menu_choice(field) - 1;
        return;
    case Calc_Width:
        p.ycalc.line_width = menu_choice(field);
        return;
    case Diff_Width:
        p.ydiff.line_width = menu_choice(field);
        return;
    case Refl_Width:
        p.reflection_width = menu_choice(field);
        return;
    case Live:
        p.live_reflections = checked(field);
        return;
    case Match_Excluded:
        // With the match on, the excluded-region colour is copied from the frame foreground and
        // its swatch repainted; with it off, the colour stays and only the button becomes usable.
        if (checked(field)) {
            state(Excluded_Button, false);
            p.excluded_colour = p.frame_foreground;
            paint_page(Page_Prf);
        } else {
            state(Excluded_Button, true);
        }
        return;
    default:
        break;
    }
    switch (field) {
    case Contour_Type:
        w::WDialogSelect(Page_Contour);
        p.contour_type = menu_choice(field);
        return;
    case Granularity:
        w::WDialogSelect(Page_Contour);
        // Entry 3 gives 12 colours. Buttons and swatches depend on this number, so both are
        // renewed after it is set.
        p.contour_levels = 4 * menu_choice(field);
        enable_custom_buttons();
        paint_contour();
        return;
    case Surface_Type:
        w::WDialogSelect(Page_Surface);
        p.surface_type = menu_choice(field);
        paint_page(Page_Surface);
        return;
    case Save_Context:
        w::WDialogSelect(Page_Environment);
        // Stored in both copies, so it holds without Apply; apply() in turn takes the stored value
        // and not the check box.
        Plot_Preferences.always_save_context = p.always_save_context = checked(field);
        return;
    case Internal_Editor: {
        w::WDialogSelect(Page_Environment);
        const bool on = checked(field);
        Plot_Preferences.use_internal_editor = p.use_internal_editor = on;
        // The editor's path and chooser matter only when the internal editor is off.
        state(Editor_Edit, !on);
        state(Editor_Button, !on);
        return;
    }
    default:
        break;
    }
}

// ---- Buttons ------------------------------------------------------------------------------

// The colour chooser on a colour; true when the user confirmed a new one.
bool choose(int &colour) {
    // The chooser works on a local copy, so the caller's colour stays as it was when the dialog is
    // cancelled or hands back a negative value.
    int c = colour;
    w::WSelectColour(c);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || c < 0)
        return false;
    colour = c;
    return true;
}

void save(const char *scope) {
    bool failed = false;
    std::string message;
    // The working copy is not passed on and is private to this dialog, so choices that were not
    // applied do not get into the file.
    Write_Preferences_File(failed, message, scope);
    if (failed)
        Error_Message("Trouble saving preferences! Check file!");
}

void load_local() {
    std::string here;
    // The local file is looked for in the current directory, under the configured settings name.
    w::IOsDirName(here);
    const std::string path = std::string(trim_right(here)) + Plot_Config.PathSeparator +
                             std::string(trim(Plot_Config.SettingsFileName));
    std::error_code ec;
    // The overload with an error code does not throw, so an unreadable path counts as not found;
    // the function then returns before any preference is touched.
    if (!fs::is_regular_file(path, ec)) {
        w::WMessageBox(w::OKOnly, w::ExclamationIcon, 1, "ERROR: Local preferences file not found",
                       "Loading preferences file");
        return;
    }
    bool failed = false;
    std::string message;
    Read_Preferences_File(path, failed, message);
    if (failed) {
        w::WMessageBox(w::OKOnly, w::ExclamationIcon, 1,
                       "ERROR: Reading local preferences file.\r" +
                           std::string(trim_right(message)) +
                           "\rThe preferences default will be restore",
                       "Loading preferences file");
        // A read that fails may already have changed some preferences, so the plot styles are
        // reset before the dialog is filled.
        Reset_Plot_Styles();
    }
    // The refill copies the loaded preferences into the working copy; without it a later Apply
    // would write the old values over them.
    Fill_Preferences_Dialog();
    Plot_Draw();
}

// The refinement program is started by its name in the suite folder: keep the name only.
void choose_refinement_program() {
    std::string name(trim(Plot_Preferences.refinement_exe));
    w::WSelectFile("Input executable Kestrand File |*.exe|", w::LoadDialog, name,
                   "Select Kestrand Executable file");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    // Only the last part of the path is kept, so a program picked in another folder is still
    // recorded by name alone.
    const std::string file = fs::path(std::string(trim(name))).filename().string();
    // A shortened file name would name another program, so it is refused and the earlier name
    // stays.
    if (file.size() > static_cast<std::size_t>(Exe_Length)) {
        Error_Message("The name of the refinement program may have at most " +
                      rt::int_text(Exe_Length) + " characters: " + file);
        return;
    }
    // Stored in both copies at once: without the working copy, a later Load or Apply would not
    // start from the same name.
    Plot_Preferences.refinement_exe = work().refinement_exe = file;
    w::WDialogSelect(Page_Environment);
    w::WDialogPutString(Exe_Edit, file);
}

void choose_program(const Program_Field &f) {
    std::string name(trim(Plot_Preferences.*f.member));
    w::WSelectFile("Programs files|*.exe;*|", w::LoadDialog, name, f.title);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    // Here the whole path is kept, up to 200 characters; the rest is cut off.
    name = std::string(trim(name)).substr(0, Program_Length);
    Plot_Preferences.*f.member = work().*f.member = name;
    w::WDialogSelect(Page_Environment);
    w::WDialogPutString(f.edit, name);
}

void button(int id) {
    // The buttons with fixed numbers come first; after them the tables are searched for programs,
    // slots, custom colours and single colours, in that order. Colour buttons change only the
    // working copy and the swatches, so the plot keeps its colours until Apply.
    Prefs &p = work();
    switch (id) {
    case Apply_Button:
        apply();
        return;
    case Save_Global:
        save("global");
        return;
    case Save_Local:
        save("local");
        return;
    case Load_Local:
        load_local();
        return;
    case Suite_Button: {
        std::string folder(trim(Plot_Preferences.suite_folder));
        w::WSelectDir(0, folder, "Select Kestrand Directory");
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
        folder = std::string(trim(folder)).substr(0, Folder_Length);
        // Like the program paths, the folder is stored without waiting for Apply, and the field is
        // set to the text after cutting.
        Plot_Preferences.suite_folder = p.suite_folder = folder;
        w::WDialogSelect(Page_Environment);
        w::WDialogPutString(Suite_Edit, folder);
        return;
    }
    case Exe_Button:
        choose_refinement_program();
        return;
    case All_Line_Colour: {
        // The chooser opens on the colour of slot 1; the local copy is then given to the slots,
        // and markers that match their line follow it.
        int c = p.curves[0].line_colour;
        if (!choose(c))
            return;
        for (Curve_Style &s : p.curves) {
            s.line_colour = c;
            if (s.match_colour)
                s.marker_colour = c;
        }
        paint_slots();
        return;
    }
    case All_Marker_Colour: {
        if (!choose(p.curves[0].marker_colour))
            return;
        // The chooser has already changed slot 1, so the loop starts at the second slot. Slots
        // whose marker follows the line are left alone, since their button is disabled too.
        for (std::size_t k = 1; k < p.curves.size(); ++k)
            if (!p.curves[k].match_colour)
                p.curves[k].marker_colour = p.curves[0].marker_colour;
        paint_slots();
        return;
    }
    case Palette_Button: {
        const auto palette = Palette_A(p.contour_levels);
        // Fills only the colours in use: with 8 levels colours 1 to 8 are replaced and the others
        // keep their values. The second test keeps the index within the colour array.
        for (int k = 0; k < p.contour_levels && k < Contour_Colours; ++k)
            p.contour_colours[static_cast<std::size_t>(k)] = palette[static_cast<std::size_t>(k)];
        paint_contour();
        return;
    }
    default:
        break;
    }
    for (const Program_Field &f : Program_Fields)
        if (id == f.button) {
            choose_program(f);
            return;
        }
    for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
        Curve_Style &s = p.curves[k];
        if (id == Slot_Rows[k].line_button) {
            if (choose(s.line_colour)) {
                // A new line colour has to be carried over to a matching marker here, because its
                // own button is disabled.
                if (s.match_colour)
                    s.marker_colour = s.line_colour;
                paint_slots();
            }
            return;
        }
        if (id == Slot_Rows[k].marker_button) {
            if (choose(s.marker_colour))
                paint_slots();
            return;
        }
    }
    for (int k = 1; k <= Contour_Colours; ++k)
        if (id == First_Custom_Button + k - 1) {
            if (choose(p.contour_colours[static_cast<std::size_t>(k - 1)]))
                paint_contour();
            return;
        }
    // The slot and custom colours were dealt with above; what remains is found in the table, whose
    // page says where to repaint.
    for (const Colour_Field &c : colour_fields())
        if (id == c.button) {
            if (!choose(c.of(p)))
                return;
            // The frame foreground (button 1060) is also the excluded-region colour while the
            // match is on. That swatch lies on the PRF page, so it is painted first and the
            // button's own page after it.
            if (id == 1060 && p.match_excluded_colour) {
                p.excluded_colour = p.frame_foreground;
                paint_page(Page_Prf);
            }
            paint_page(c.page);
            return;
        }
}

void choose_tab() {
    const std::string mode(trim(Plot_State.PlotMode));
    // The tab control belongs to the frame dialog, not to a page, so the frame has to be selected
    // before tabs are set.
    w::WDialogSelect(Dialog);
    if (mode == "none") {
        w::WDialogSetTab(Tabs, Page_Environment);
    } else if (mode == "single" || mode == "multi") {
        w::WDialogSetTab(Tabs, Page_2D);
        // A later WDialogSetTab overrides an earlier one: with a PRF file loaded the PRF page is
        // shown instead of the 2D page.
        if (Profile_List.PrfLoaded)
            w::WDialogSetTab(Tabs, Page_Prf);
    } else if (mode == "graph2dcontour" || mode == "graph_2dcontour" || mode == "graph3d" ||
               mode == "graph3dsurf") {
        w::WDialogSetTab(Tabs, mode == "graph3d"       ? Page_3D
                               : mode == "graph3dsurf" ? Page_Surface
                                                       : Page_Contour);
        // The slot and PRF pages are disabled in the contour and 3D modes. No branch here enables
        // them again, so this relies on the dialog being loaded afresh.
        w::WDialogTabState(Tabs, Page_Profiles, w::Disabled);
        w::WDialogTabState(Tabs, Page_Prf, w::Disabled);
    }
    // Comes last so that an open quick view decides the page whatever the plot mode is.
    if (Plot_State.QuickViewOpen)
        w::WDialogSetTab(Tabs, Page_QuickView);
}

} // namespace

int Dialog_Granularity(int granularity) {
    // Clamped first, then rounded down to a multiple of 4 by integer division: 2 gives 4, 11 gives
    // 8 and 25 gives 20.
    return std::clamp(granularity, 4, 20) / 4 * 4;
}

int Dialog_Levels(int levels) {
    // The same limits as the range of the "# Levels" spin in register_pages; change them together.
    return std::clamp(levels, 3, 50);
}

std::array<int, 20> Palette_A(int granularity) {
    // Packs red in the lowest byte, then green, then blue: (0, 255, 0) gives 65280.
    constexpr auto c = [](int r, int g, int b) { return r + 256 * g + 65536 * b; };
    const std::array<int, 16> sixteen = {
        c(255, 255, 255), c(255, 255, 162), c(255, 255, 0), c(212, 255, 0),
        c(150, 255, 0),   c(0, 255, 0),     c(0, 192, 64),  c(0, 128, 128),
        c(200, 193, 255), c(0, 169, 255),   c(0, 0, 255),   c(100, 0, 115),
        c(170, 0, 153),   c(255, 0, 137),   c(100, 0, 115), c(255, 0, 0)};
    // Entries past the granularity stay 0, which is black; callers use only the first ones.
    std::array<int, 20> p{};
    // The argument goes through Dialog_Granularity, so only 4, 8, 12, 16 and 20 can occur, and the
    // last two share the default branch.
    switch (Dialog_Granularity(granularity)) {
    case 4:
        p = {c(255, 255, 0), c(0, 255, 0), c(0, 0, 255), c(255, 0, 0)};
        break;
    case 8:
        p = {c(255, 255, 192), c(255, 255, 0), c(192, 255, 0), c(0, 255, 0),
             c(0, 128, 128),   c(0, 0, 255),   c(128, 0, 128), c(255, 0, 0)};
        break;
    case 12:
        p = {c(255, 255, 255), c(255, 255, 162), c(255, 255, 0), c(212, 255, 0),
             c(150, 255, 0),   c(0, 255, 0),     c(0, 192, 64),  c(0, 128, 128),
             c(0, 0, 255),     c(64, 0, 192),    c(128, 0, 128), c(255, 0, 0)};
        break;
    default:
        std::copy(sixteen.begin(), sixteen.end(), p.begin());
        // The 20-colour palette is the 16-colour one with four more at the end, so the first
        // sixteen agree.
        if (Dialog_Granularity(granularity) == 20) {
            p[16] = c(170, 0, 153);
            p[17] = c(255, 0, 137);
            p[18] = c(100, 0, 115);
            p[19] = c(255, 0, 0);
        }
        break;
    }
    return p;
}

void Open_Preferences_Dialog() {
    // The dialog is loaded before its fields are filled and shown only afterwards, so it appears
    // complete. The tab is chosen last, because filling selects one page after another.
    w::WDialogLoad(Dialog);
    Fill_Preferences_Dialog();
    w::WDialogSelect(Dialog);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    choose_tab();
}

void Close_Preferences_Dialog() {
    w::WDialogUnload(Dialog);
}

void Preferences_Dialog(int owner) {
    (void)owner; // the kit's dialogs stand over the main window whoever asks
    Open_Preferences_Dialog();
    // Field-change messages are needed only while this loop runs and are switched off again after
    // it. They are enabled after the fill, so the loop handles changes made from then on.
    w::WMessageEnable(w::FieldChanged, 1);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Dialog, itype, m);
        // Leaving does not apply anything: choices that exist only in the working copy are
        // dropped, while settings that were stored at once stay.
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Exit_Button))
            break;
        if (itype == w::PushButton)
            button(m.value1);
        else if (itype == w::FieldChanged)
            field_changed(m.value1);
        else if (itype == w::Expose) {
            // When the window is uncovered the swatches are painted again from the working copy,
            // and the main plot is refreshed with them.
            paint_all();
            Plot_Refresh();
        }
    }
    w::WMessageEnable(w::FieldChanged, 0);
    Close_Preferences_Dialog();
}

// ---- Resources ------------------------------------------------------------------------------

namespace {

using K = kit::Field_Kind;
using F = kit::Field_Resource;

// A page built line by line: the fields of a line side by side, labels numbered apart so
// that a line can hold them.
struct Page {
    // Fields go into the resource in the order of the lines; the companion keeps the rows, length
    // limits and ranges beside them.
    kit::Dialog_Resource d;
    // Label numbers start again at 9001 on each page. That causes no clash, because the pages are
    // separate dialogs, and they lie above the field numbers used here.
    int next_label = 9001;

    Page(int number, const char *caption) {
        d.number = number;
        d.caption = caption;
    }
    void line(std::vector<F> fields) {
        kit::Field_Row r;
        for (F &f : fields) {
            // Number 0 means a label nobody refers to, and it gets the next free number so that
            // the row can list it. The fields are taken by value because this changes them.
            if (f.id == 0)
                f.id = next_label++;
            d.fields.push_back(f);
            r.fields.push_back(f.id);
        }
        d.companion.rows.push_back(r);
    }
    static F label(const char *text) { return {0, K::Label, text}; }
    // Eight blanks give the swatch its width; its colour is set later by patch() outside this
    // type.
    static F patch(int id) { return {id, K::Label, "        "}; }
    void range(int field, int lo, int hi) {
        d.companion.ranges.push_back({field, static_cast<double>(lo), static_cast<double>(hi)});
    }
};

void register_pages() {
    Page env(Page_Environment, "Environment");
    env.line({Page::label(" Kestrand Suite context")});
    env.line({Page::label("Path Kestrand"),
              {Suite_Edit, K::String, ""},
              {Suite_Button, K::Push_Button, "Search..."}});
    env.line({Page::label("Kestrand exe"),
              {Exe_Edit, K::String, ""},
              {Exe_Button, K::Push_Button, "Select..."}});
    env.line({{Save_Context, K::Check_Box, "Always save context"}});
    env.line({Page::label(" Program utilities")});
    env.line({Page::label("Text editor"),
              {Editor_Edit, K::String, ""},
              {Editor_Button, K::Push_Button, "Select..."}});
    env.line({{Internal_Editor, K::Check_Box, "Use internal text editor"}});
    const char *labels[] = {"Web navigator", "PDF reader", "CIF viewer", "PS viewer",
                            "Compression"};
    // Starts at 1 because the text editor already has its line above, so the label for field i is
    // labels[i - 1].
    for (std::size_t i = 1; i < Program_Fields.size(); ++i)
        env.line({Page::label(labels[i - 1]),
                  {Program_Fields[i].edit, K::String, ""},
                  {Program_Fields[i].button, K::Push_Button, "Select..."}});
    env.line({Page::label("Prefix command for invoking console programs"),
              {Prefix_Edit, K::String, ""}});
    // This assignment replaces the whole list, so the program fields have to be appended after it.
    env.d.companion.lengths = {
        {Suite_Edit, Folder_Length}, {Exe_Edit, Exe_Length}, {Prefix_Edit, 30}};
    for (const Program_Field &f : Program_Fields)
        env.d.companion.lengths.push_back({f.edit, Program_Length});
    kit::register_dialog(env.d);

    Page g2(Page_2D, "Graphic 2D");
    g2.line({Page::label("Frame Graph 2D"),
             {1059, K::Push_Button, "Background"},
             Page::patch(1057),
             {1060, K::Push_Button, "Foreground"},
             Page::patch(1058)});
    g2.line({Page::label("Title graph 2D")});
    g2.line({Page::label("Single"), {Single_Title, K::String, ""}});
    g2.line({Page::label("Multi"), {Multi_Title, K::String, ""}});
    const char *rows[] = {"Title", "Label X", "Label Y", "Legend", "Scale X", "Scale Y"};
    for (std::size_t i = 0; i < Text_Rows.size(); ++i) {
        const Text_Row &r = Text_Rows[i];
        std::vector<F> line = {Page::label(rows[i])};
        // The legend row has 0 as its colour button and so gets neither button nor swatch; asking
        // for one would put a field without a real number on the page.
        if (r.colour_button != 0) {
            line.push_back({r.colour_button, K::Push_Button, "Color"});
            line.push_back(Page::patch(r.patch));
        }
        line.insert(line.end(), {{r.position, K::Combo, ""},
                                 {r.font, K::Combo, ""},
                                 {r.style, K::Combo, ""},
                                 {r.size, K::Spin, ""}});
        g2.line(line);
        // The limits come from the table, for instance 10 to 60 for the title and 1 to 40 for the
        // axis labels.
        g2.range(r.size, r.lo, r.hi);
    }
    g2.d.companion.lengths = {{Single_Title, 50}, {Multi_Title, 50}};
    kit::register_dialog(g2.d);

    Page g3(Page_3D, "Graphic 3D");
    g3.line({Page::label("Title"), {Title_3D, K::String, ""}});
    g3.line({Page::label("Background"), {1074, K::Push_Button, "Change"}, Page::patch(1073)});
    g3.line({Page::label("Type"), {Type_3D, K::Combo, ""}});
    kit::register_dialog(g3.d);

    Page sf(Page_Surface, "Graphic 3D Surf");
    sf.line({Page::label("Title"), {Surface_Title, K::String, ""}});
    sf.line({Page::label("Type graph"), {Surface_Type, K::Combo, ""}});
    sf.line({{1065, K::Push_Button, "Background"},
             Page::patch(1061),
             {1066, K::Push_Button, "Lattice"},
             Page::patch(1062)});
    sf.line({{1067, K::Push_Button, "Minimun Z"},
             Page::patch(1063),
             {1068, K::Push_Button, "Maximum Z"},
             Page::patch(1064)});
    kit::register_dialog(sf.d);

    Page pd(Page_Profiles, "Profiles Data");
    pd.line({Page::label("#"), Page::label("Line colour"), Page::label("Style"),
             Page::label("Width"), Page::label("Marker colour"), Page::label("Marker"),
             Page::label("Size"), Page::label("")});
    for (std::size_t k = 0; k < Slot_Rows.size(); ++k) {
        const Slot_Row &r = Slot_Rows[k];
        static const std::array<std::string, Profile_Slots> numbers = {
            "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
        pd.line({{0, K::Label, numbers[k]},
                 {r.line_button, K::Push_Button, "C"},
                 Page::patch(r.line_patch),
                 {r.style, K::Combo, ""},
                 {r.width, K::Combo, ""},
                 {r.marker_button, K::Push_Button, "C"},
                 Page::patch(r.marker_patch),
                 {r.marker, K::Combo, ""},
                 {r.size, K::Spin, ""},
                 {r.match, K::Check_Box, "Match"}});
        pd.range(r.size, 1, 30);
    }
    // This row has no size and no match field, so its fields do not stand under the column
    // headings one by one.
    pd.line({Page::label("All"),
             {All_Line_Colour, K::Push_Button, "Same color"},
             {All_Styles, K::Combo, ""},
             {All_Widths, K::Combo, ""},
             {All_Marker_Colour, K::Push_Button, "Same color"},
             {All_Markers, K::Combo, ""}});
    kit::register_dialog(pd.d);

    Page pr(Page_Prf, "Profile PRF");
    pr.line({Page::label("Profile # :"),
             {Prf_Number, K::Label, "---"},
             Page::label("Filename :"),
             {Prf_Name, K::Label, ""}});
    pr.line({Page::label(" Ycalc / Ydif preferences .")});
    pr.line({Page::label("Ycalc"),
             {1255, K::Push_Button, "Color"},
             Page::patch(1251),
             {Calc_Style, K::Combo, ""},
             {Calc_Width, K::Combo, ""},
             {Calc_Marker, K::Combo, ""},
             {Calc_Size, K::Spin, ""}});
    pr.line({Page::label("Ydif"),
             {1254, K::Push_Button, "Color"},
             Page::patch(1250),
             {Diff_Style, K::Combo, ""},
             {Diff_Width, K::Combo, ""},
             {Diff_Marker, K::Combo, ""},
             {Diff_Size, K::Spin, ""}});
    pr.line({Page::label(" Reflexions preferences .")});
    pr.line({{1256, K::Push_Button, "Color"},
             Page::patch(1252),
             {Refl_Width, K::Combo, ""},
             {Live, K::Check_Box, "Enable Live mode  Reflexions"}});
    pr.line({Page::label("Exclude regions preferences")});
    pr.line({{Show_Excluded, K::Check_Box, "Show exclude regions"},
             {Excluded_Button, K::Push_Button, "Color"},
             Page::patch(1399),
             {Match_Excluded, K::Check_Box, "Match color with foreground"}});
    pr.line({{Ignore_Sides, K::Check_Box, "Ignore exclude region at sides"}});
    pr.line({Page::label("Axe Y"), {Hide_Negative, K::Check_Box, "Hide negative values"}});
    pr.range(Calc_Size, 1, 30);
    pr.range(Diff_Size, 1, 30);
    kit::register_dialog(pr.d);

    Page qv(Page_QuickView, "QuickView PRF");
    qv.line({{1071, K::Push_Button, "Background"},
             Page::patch(1069),
             {1072, K::Push_Button, "Foreground"},
             Page::patch(1070)});
    kit::register_dialog(qv.d);

    Page ct(Page_Contour, "Graph 2D contour");
    ct.line({Page::label("Title"), {Contour_Title, K::String, ""}});
    ct.line({Page::label("Type graph"), {Contour_Type, K::Combo, ""}});
    ct.line({{1277, K::Push_Button, "Background"},
             Page::patch(1273),
             {1278, K::Push_Button, "Foreground"},
             Page::patch(1274)});
    ct.line({{1279, K::Push_Button, "Minimun Z"},
             Page::patch(1275),
             {1280, K::Push_Button, "Maximum Z"},
             Page::patch(1276)});
    ct.line({Page::label("Type graph Fill Custom setting"),
             {Granularity, K::Combo, ""},
             Page::label("# Levels"),
             {Levels, K::Spin, ""}});
    // Five colours a line, with swatch and button side by side. The inner loop does not test the
    // total, so Contour_Colours has to be a multiple of 5.
    for (int first = 1; first <= Contour_Colours; first += 5) {
        std::vector<F> line;
        for (int k = first; k < first + 5; ++k) {
            line.push_back(Page::patch(First_Custom_Patch + k - 1));
            line.push_back({First_Custom_Button + k - 1, K::Push_Button, "C"});
        }
        ct.line(line);
    }
    ct.line({{Palette_Button, K::Push_Button, "Palette A"}});
    // Matches the clamp of Dialog_Levels, so a value shown after filling is one the spin accepts.
    ct.range(Levels, 3, 50);
    ct.d.companion.lengths = {{Contour_Title, 120}};
    kit::register_dialog(ct.d);
}

} // namespace

void Register_Preferences_Resources() {
    // The pages are registered before the frame dialog, whose tab control refers to them by
    // number.
    register_pages();
    kit::Dialog_Resource d{Dialog, "Preferences", {}, {}};
    d.fields = {{Tabs, K::Tab, ""},
                {Apply_Button, K::Push_Button, "Apply"},
                {Exit_Button, K::Push_Button, "Exit"},
                {Save_Global, K::Push_Button, "Save global preferences"},
                {Save_Local, K::Push_Button, "Save local pref."},
                {Load_Local, K::Push_Button, "Load local pref."}};
    // The page numbers and the captions are matched by position, so a new page needs an entry at
    // the same place in both lists.
    d.companion.tabs = {{Tabs,
                         std::vector<int>(Pages.begin(), Pages.end()),
                         {"Environment", "Graphic 2D", "Graphic 3D", "Graphic 3D Surf",
                          "Profiles Data", "Profile PRF", "QuickView PRF", "Graph 2D contour"}}};
    kit::register_dialog(d);
}

} // namespace lkrn_plotter
