// The vertex program that draws a batch's instances: each vertex number (an instance's
// number shifted left past its mesh's vertices, plus the vertex) fetches the mesh's
// position and normal and the instance's place and colour from buffer textures, then is
// placed and lit as the fixed-function calls would place and light it; and the program that
// draws an opaque instance as a square whose fragments find the face of its mesh they show.
// Private to gl_batch.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace lkrn_gui_kit::gl_batch_detail {

// Off: no program is used, every instance is drawn by the fixed-function calls.
void allow_programs(bool on);
// Whether the current context runs the program (made the first time it is asked) and holds
// a buffer texture of this many texels.
bool instance_program(std::size_t texels);
// Whether the GL's state is one the program follows: one directional light (light 0), the
// viewer at infinity, one-sided lighting with one colour, normals normalised, no fog, no
// texture and no clip plane.
bool lighting_followed();

// A buffer texture of RGBA float texels, made or filled again; freed with its buffer.
void texel_buffer(const void *texels, std::size_t count, unsigned &buffer, unsigned &texture);
void free_texel_buffer(unsigned &buffer, unsigned &texture);

struct Instance_Draw {
    unsigned mesh_texture = 0, instance_texture = 0;
    int shift = 0;          // bits of a vertex within an instance's number
    int first_instance = 0; // the run's first, in the instance texture
    bool lighting = true;
    unsigned first = 0, count = 0; // of the indices bound
};
// The indexed triangles under the program, its textures bound; the state is left as it was.
void draw_programmed(const Instance_Draw &d);

// Two texels a normal: how the current lighting (one the program follows) lights a vertex
// of that normal, as the vertex program does, in a colour c: c times the first, plus the
// second (the emission and the specular part), clamped. False where a vertex lies so near
// the lamp's terminator that the GL's rounding decides whether its highlight shows: the
// squares then light their corners as the vertex program does.
bool corner_lights(const std::vector<std::array<float, 3>> &normals,
                   std::vector<std::array<float, 4>> &texels);

// Whether the current context also runs the program that draws opaque instances as squares.
bool square_program();

struct Square_Draw {
    unsigned light_texture = 0, instance_texture = 0, face_texture = 0, mesh_texture = 0;
    bool table = true; // the corners' light from the light texture, not from the mesh's normals
    int first_instance = 0;
    bool lighting = true;
    std::array<float, 2> reach{};  // the mesh's reach on the window's x and y at scale 1
    std::array<float, 2> span{};   // and its face table's
    int grid = 0;                  // cells of the face table on each axis
    int corners_at = 0;            // the texel of the first face's corners
    unsigned first = 0, count = 0; // of the indices bound
};
// The indexed squares (4 instance + corner) under their program; the state is left as it was.
void draw_squares(const Square_Draw &d);

} // namespace lkrn_gui_kit::gl_batch_detail
