// The 3D view: the scene of points, axes and nets drawn off-screen, then shown in one copy so
// that the redraws of a drag do not flicker.
#include "visualiser/lattice_view_3d.h"
#include "gui-kit/winteracter.h"
#include "visualiser/visualiser_records.h"
#include "visualiser/window/kalvue_window.h"

namespace lkrn_kalvue {

namespace {

namespace w = lkrn_winteracter;
namespace kv = lkrn_visualiser;

// Drawing units are pixels: a point of 0.004 scale would vanish on a small window.
constexpr float Min_Spot_Radius = 2.0f;

kv::Scene_3D scene;

} // namespace

void Draw_3D_View() {
    const kv::Visualiser_View &v = kv::Vis_View;
    if (v.backing_bitmap <= 0)
        return;
    kv::Build_3D_Scene(scene, Min_Spot_Radius);
    w::IGrSelect(w::DrawBitmap, v.backing_bitmap);
    Apply_View_Units();
    Clear_To_Black();
    w::IGrFillPattern(w::FillSolid);
    for (const kv::Scene_Circle &c : scene.circles) {
        w::IGrColourN(c.colour);
        w::IGrCircle(c.x, c.y, c.radius);
    }
    w::IGrFillPattern(w::FillOutline);
    for (const kv::Scene_Line &l : scene.lines) {
        w::IGrColourN(l.colour);
        w::IGrJoin(l.x1, l.y1, l.x2, l.y2);
    }
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    w::WBitmapPut(v.backing_bitmap);
}

} // namespace lkrn_kalvue
