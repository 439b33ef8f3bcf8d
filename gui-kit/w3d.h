// The kit's 3D layer: one current model of vertices, facets and materials, revolved solids
// and 3D text placed through a current transformation, drawn with lights and an eye into a
// child window over OpenGL (or into the open hard copy), and saved as a .w3d file. The model
// part (w3d_model.cpp) needs no display; the drawing (w3d_view.cpp) draws with OpenGL 2.1.
// Colours are r + 256 g + 65536 b; vertex numbers run from 1 in the order they were added.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lkrn_winteracter {

// ---- The model -----------------------------------------------------------------------------
// Starts a new, empty model. The capacities are the room reserved (the model grows past
// them when solids and texts need more); W3dInfo reports them.
void W3dModelNew(int max_vertices, int max_facets, int max_materials);
// Adds n vertices, placed by the current transformation.
void W3dVertices(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                 int n);
// A facet of n vertex numbers (a repeated first number at the end closes it and is
// dropped) drawn in a material; numbers outside the model are refused.
void W3dFacet(std::span<const int> vertices, int n, int material);
void W3dMaterial(int material, int colour);
// The material of the solids and texts that follow.
void W3dMaterialN(int material);
// A solid of revolution about the current frame's y axis: n (radius, height) points, each
// turned into `sides` vertices, joined by four-sided facets.
void W3dRevolve(std::span<const float> radius, std::span<const float> height, int n, int sides);

// The current transformation: reset to identity; rotate (degrees, about axis 1 x, 2 y or
// 3 z of the current frame); translate, in the current (rotated) frame, in model units.
void W3dReset();
void W3dRotate(float angle, int axis);
void W3dTranslate(float x, float y, float z);

// 3D text, standing in the current frame's x-y plane at its origin: the font option ("f"
// filled) and the text option (0 the text starts at the origin, 1 centred on it, 2 ends
// at it).
void W3dTextFont(std::string_view font, int option);
// Width, height and depth of a text in model units.
void W3dTextExtent(std::string_view text, float &width, float &height, float &depth);
void W3dText(std::string_view text);

// Items: 1 vertices, 2 facets, 3 vertex capacity, 4 facet capacity, 5 materials, 6 texts.
int W3dInfo(int item);
// Writes the model as a .w3d text file; false when it could not be written (the old file,
// if any, stays).
bool W3dSave(std::string_view file);

// ---- The view ------------------------------------------------------------------------------
// The light's position; the eye's position looking at a target (the origin unless given),
// with y up unless another up direction is given.
void W3dLight(float x, float y, float z);
void W3dEye(float x, float y, float z);
void W3dEye(float x, float y, float z, float tx, float ty, float tz, float ux, float uy, float uz);
// The colour of edges and lines (wireframe), and of the target's background.
void W3dColour(int colour);
void W3dBackground(int colour);
// Makes a child window (or pane) the OpenGL target: a GL view fills its client area, its
// mouse and wheel go to the window's messages (wheel forward: MouseButDown with value1 4,
// backward 5). Handle 0 releases the target.
void W3dSelectWindow(int handle);
inline constexpr int W3dWireframe = 0;
inline constexpr int W3dHiddenLines = 1;
inline constexpr int W3dSolid = 2;
inline constexpr int W3dFlat = 3;
inline constexpr int W3dGouraud = 4;
inline constexpr int W3dPhong = 5;
// Draws the model by a method: into the open hard copy when one is open (facets sorted by
// depth, flat-shaded, over the page), else into the target's back buffer.
void W3dRender(int method);
// Shows what the last render drew.
void W3dSwapBuffers();

} // namespace lkrn_winteracter
