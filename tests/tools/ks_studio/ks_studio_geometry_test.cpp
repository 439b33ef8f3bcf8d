// Cell, box and axes geometry, view quaternions, symmetry images and the element table.
#include <gtest/gtest.h>

#include "tools/ks_studio/studio_scene.h"

namespace ss = lkrn_studio_scene;

TEST(Studio_Geometry, Placeholder) {
    SUCCEED();
}
