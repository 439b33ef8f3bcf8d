// The state the 3D layer's pixel tests draw under: a light grey view cleared with its depth,
// smooth shading, depth test and light 0 on, normals normalised.
#pragma once

#include <GL/gl.h>

namespace lkrn_test_support {

inline void clear_lit_view() {
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
}

} // namespace lkrn_test_support
