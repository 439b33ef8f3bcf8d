// What the panel says of the shown numor and frame (header, title, reflection, angles,
// frames, wavelength, scan type), the reader's geometry set for the shown numor, and the
// dialog in which a user types or pastes a UB matrix of their own.
#include "plotter/detector/detector_mode.h"

#include <cmath>

#include "gui-kit/message_windows/message_windows.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "plotter/detector/detector_panel_ids.h"
#include "plotter/detector/detector_ub.h"
#include "plotter/state/plot_config.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;
namespace raw = lkrn_raw_data;
using lkrn_math_general::nint;
using lkrn_runtime::write_fmt;

namespace {

// Removes the padding, so the scan type can be compared with plain names such as "omega".
std::string scan_of(const raw::SXTAL_Numor_Type &n) {
    return std::string(lkrn_text::trim(n.scan_type));
}

// Unused spellings are null and must be skipped before comparing. The numbers go to
// Set_Detector_Params in the order in which they stand here.
struct Preset {
    std::array<const char *, 3> names;
    float distance, h_size, v_size;
    int columns, rows, type;
};
// Detector presets by instrument name, in the spellings the instrument descriptions use.
constexpr std::array<Preset, 4> presets{{
    {{"Q2", "q2", nullptr}, 488.0f, 2.0f, 2.0f, 32, 32, 2},                        // A
    {{"Q13", "q13", nullptr}, 488.0f, 2.0f, 2.0f, 32, 32, 2},                      // A
    {{"Q2_New_Det", "q2_new_det", "Q2_NEW_DET"}, 488.0f, 1.0f, 1.0f, 128, 128, 2}, // B
    {{"Q58", "q58", nullptr}, 760.0f, 2.5f, 1.56f, 640, 256, 3},                   // C
}};

// Compares whole names and minds upper and lower case, so "Q2_New_Det" does not match the entry
// for "Q2". The name is cut to 12 characters before it is trimmed, so a new preset name must fit
// into that.
void set_preset(std::string_view name) {
    const std::string_view n =
        lkrn_text::trim(name.substr(0, std::min<std::size_t>(12, name.size())));
    for (const Preset &p : presets)
        for (const char *s : p.names)
            if (s && n == s) {
                lkrn_sxtal_geometry::Set_Detector_Params(p.distance, p.h_size, p.v_size, p.columns,
                                                         p.rows, p.type);
                return;
            }
    // An unlisted name gets the same values as the first preset.
    lkrn_sxtal_geometry::Set_Detector_Params(488.0f, 2.0f, 2.0f, 32, 32, 2);
}

} // namespace

// Starts from the four angles stored with the numor and overwrites those that the scan moves with
// the values of the current frame. Without a numor the text is empty; for other scan types, or a
// frame out of range, the stored angles are shown.
std::string Frame_Angles_Text() {
    const auto &v = Detector_View;
    const raw::SXTAL_Numor_Type *n = v.current_numor();
    if (!n)
        return {};
    std::array<float, 4> a{n->angles[0], n->angles[1], n->angles[2], n->angles[3]};
    const auto &fv = n->frame_values;
    const bool in = v.Cur_Frame >= 1 && v.Cur_Frame <= static_cast<int>(fv.cols());
    // Cur_Frame counts from 1. The floor of 0 stops frame 0 from wrapping to a huge index; such a
    // frame fails the range test above and is not read.
    const std::size_t f = static_cast<std::size_t>(std::max(v.Cur_Frame - 1, 0));
    const std::string scan = scan_of(*n);
    // Index 3 is the fourth row, hence the test for at least four rows.
    if (scan == "omega" && in && fv.rows() >= 4) {
        a[2] = fv(3, f);
    } else if (scan == "phi" && in && fv.rows() >= 4) {
        a[0] = fv(3, f);
    } else if (scan == "q-scan" && in && fv.rows() >= 7) {
        // A q-scan keeps all four angles, in rows 4 to 7 and in reverse order: the first angle
        // comes from index 6, so seven rows are needed.
        a = {fv(6, f), fv(5, f), fv(4, f), fv(3, f)};
    }
    return std::string(lkrn_text::trim_right(write_fmt("(4f12.4)", {a[0], a[1], a[2], a[3]})));
}

// A q-scan shows its start and end as decimals. Other scans show hmin rounded to whole indices, so
// 1.98, 0.01, -3.02 reads as 2, 0, -3.
std::string Reflection_Text(const raw::SXTAL_Numor_Type &n) {
    if (scan_of(n) == "q-scan")
        return " => Q-scan: (" + write_fmt("(3f5.1)", {n.hmin[0], n.hmin[1], n.hmin[2]}) +
               ") --> (" + write_fmt("(3f5.1)", {n.hmax[0], n.hmax[1], n.hmax[2]}) + ")";
    return " ===> hkl: (" +
           write_fmt("(3i4)", {nint(n.hmin[0]), nint(n.hmin[1]), nint(n.hmin[2])}) + ")";
}

// Fills the panel and then sets the reader's geometry for the same numor. Without a numor neither
// the panel nor the geometry changes.
void Show_Numor_Info() {
    const auto &v = Detector_View;
    const raw::SXTAL_Numor_Type *n = v.current_numor();
    if (!n)
        return;
    w::WDialogSelect(Panel_Dialog);
    w::WDialogPutString(ID_Header, lkrn_text::trim(n->header));
    w::WDialogPutString(ID_Title, lkrn_text::trim(n->title));
    w::WDialogPutString(ID_Reflection, Reflection_Text(*n));
    if (v.Recip_View) {
        // In the reciprocal view the count is that of the view, and the fields for angles,
        // wavelength and scan type are not written.
        w::WDialogPutInteger(ID_N_Frames, v.N_Frames);
    } else {
        w::WDialogPutString(ID_Angles, Frame_Angles_Text());
        w::WDialogPutInteger(ID_N_Frames, n->frame_count);
        w::WDialogPutReal(ID_Wavelength, n->wavelength, "(f10.4)");
        w::WDialogPutString(ID_Scan_Type, scan_of(*n));
    }
    if (!v.Instr_Known)
        return;
    // A matrix entered by the user takes precedence over the one of the numor. The detector
    // geometry then follows from the loaded settings or, without them, from the preset for the
    // instrument name.
    raw::Set_Current_Instrm_UB(n->wavelength, UB_Matrix(v.User_UB_Set ? v.User_UB : n->ub));
    if (v.Load_Instr_Settings)
        lkrn_sxtal_geometry::Set_Detector_Params();
    else
        set_preset(v.Instr_Name);
}

// A projection adds up all frames, so there is no single frame to describe and the fields are left
// alone; the same goes for display mode 1.
void Show_Frame_Info() {
    const auto &v = Detector_View;
    if (v.Display_Mode == 1 || v.Show_Projection)
        return;
    w::WDialogSelect(Panel_Dialog);
    const bool first = v.Cur_Frame == 1, last = !first && v.Cur_Frame == v.N_Frames;
    w::WDialogFieldState(ID_First_Frame, first ? w::Disabled : w::Enabled);
    w::WDialogFieldState(ID_Previous_Frame, first ? w::Disabled : w::Enabled);
    w::WDialogFieldState(ID_Next_Frame, last ? w::Disabled : w::Enabled);
    w::WDialogFieldState(ID_Last_Frame, last ? w::Disabled : w::Enabled);
    w::WDialogPutInteger(ID_Frame, v.Cur_Frame);
    if (!v.Recip_View)
        w::WDialogPutString(ID_Angles, Frame_Angles_Text());
}

lkrn_vec3::Mat3 UB_Matrix(const std::array<std::array<float, 3>, 3> &rows) {
    lkrn_vec3::Mat3 m;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            m.e[i][j] = rows[i][j];
    return m;
}

// Separates the rows of the text shown in the dialog. Accept_UB_Text splits at the line feed and
// drops a carriage return before it, so it reads either form.
std::string UB_Separator() {
    return lkrn_text::trim(Plot_Config.OsTag) == "WIND" ? "\r\n" : "\n";
}

// Offers the user's own matrix first, then that of the numor once UB_Ready is set, and otherwise
// an empty text, which leaves the dialog field as loaded.
std::string UB_Dialog_Text() {
    const auto &v = Detector_View;
    const std::array<std::array<float, 3>, 3> *ub = nullptr;
    if (v.User_UB_Set)
        ub = &v.User_UB;
    else if (v.UB_Ready && v.current_numor())
        ub = &v.current_numor()->ub;
    if (!ub)
        return {};
    std::string text;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0)
            text += UB_Separator();
        text += write_fmt("(3f10.6)", {(*ub)[i][0], (*ub)[i][1], (*ub)[i][2]});
    }
    // Three rows of three ten-character numbers and two separators come to at most 94 characters,
    // well within the 256 that Accept_UB_Text reads.
    return std::string(
        lkrn_text::trim_right(text.substr(0, std::min<std::size_t>(256, text.size()))));
}

namespace {

// Up to three numbers into row; false when a field is no number or there is none.
bool read_row(std::string_view part, std::array<float, 3> &row) {
    // Works on a copy, so a field that is no number leaves the whole row as it was. Fewer than
    // three numbers replace only the first ones: "0.1, 0.2" keeps the old third value. Anything
    // after the third number is ignored.
    std::array<float, 3> copy = row;
    std::size_t k = 0, i = 0;
    while (i < part.size() && k < 3) {
        while (i < part.size() && (part[i] == ' ' || part[i] == ',' || part[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < part.size() && part[j] != ' ' && part[j] != ',' && part[j] != '\t')
            ++j;
        // No field before the end means that only separators were left.
        if (j == i)
            break;
        float x = 0;
        if (lkrn_runtime::read_list(part.substr(i, j - i), {x}) != 0)
            return false;
        copy[k++] = x;
        i = j;
    }
    if (k == 0)
        return false;
    row = copy;
    return true;
}

} // namespace

bool Accept_UB_Text(std::string_view text) {
    auto &v = Detector_View;
    std::string_view t = text.substr(0, std::min<std::size_t>(256, text.size()));
    // A matrix pasted from an editor ends in a line end: that is no fourth, empty row.
    while (!t.empty() &&
           (t.back() == '\n' || t.back() == '\r' || t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    // Lines end at LF; a CR before it belongs to the separator.
    const std::size_t k1 = t.find('\n'), k2 = t.rfind('\n');
    auto strip_cr = [](std::string_view s) {
        return !s.empty() && s.back() == '\r' ? s.substr(0, s.size() - 1) : s;
    };
    std::string_view r1, r2, r3 = t;
    // Row 1 ends at the first line feed and row 3 begins after the last. In "a\nb\nc" these are at
    // 1 and 3, which leaves "b" as row 2. With a single line feed both positions agree and row 2
    // is empty.
    if (k1 != std::string_view::npos) {
        r1 = strip_cr(t.substr(0, k1));
        r2 = k2 > k1 ? strip_cr(t.substr(k1 + 1, k2 - k1 - 1)) : std::string_view{};
        r3 = t.substr(k2 + 1);
    }
    read_row(r1, v.User_UB[0]);
    read_row(r2, v.User_UB[1]);
    if (read_row(r3, v.User_UB[2])) {
        v.User_UB_Set = true;
        return true;
    }
    lkrn_gui_messages::Info_Message(" Error reading the UB-Matrix");
    return false;
}

void Read_UB_Matrix_Dialog() {
    w::WDialogLoad(UB_Dialog);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WDialogSelect(UB_Dialog);
    const std::string shown = UB_Dialog_Text();
    if (!shown.empty())
        w::WDialogPutString(ID_UB_Text, shown);
    // The dialog runs its own message loop and drops whatever is not a button press in this
    // dialog, so the rest of the program does not react until it closes. Button 1 takes over the
    // text and button 2 leaves it; both end the loop.
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (itype != w::PushButton || m.win != UB_Dialog)
            continue;
        if (m.value1 == 1) {
            std::string text;
            // Fields are read from the selected dialog, so it is selected again after the messages
            // handled in between.
            w::WDialogSelect(UB_Dialog);
            w::WDialogGetString(ID_UB_Text, text);
            Accept_UB_Text(text);
            break;
        }
        if (m.value1 == 2)
            break;
    }
    w::WDialogUnload(UB_Dialog);
    // Later field calls are meant for the panel, so it becomes the selected dialog again.
    w::WDialogSelect(Panel_Dialog);
}

} // namespace lkrn_plotter::detector
