#include <gtest/gtest.h>

#include "tools/trinac06/trinac06.h"

TEST(Trinac, Builds) { SUCCEED(); }
