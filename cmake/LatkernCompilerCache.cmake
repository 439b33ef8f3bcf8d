# ccache as the compiler launcher (scripts/test and scripts/run give it when it is installed).
# The tests use a precompiled header, which ccache caches only with this sloppiness (it cannot
# see a macro or __TIME__ through one). Paths below the project root are hashed relative to
# it, so that another clone of the same tree on this machine reuses the objects (the debug
# information of a reused object may name the other clone's build folder).
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=true ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
