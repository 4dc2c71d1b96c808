# Compiles through ccache when asked (-DCALYRA_CCACHE=ON, or CALYRA_CCACHE=ON in the environment
# of the first configure) and it is installed, unless the caller chose a launcher of their own
# (-DCMAKE_CXX_COMPILER_LAUNCHER=...). Off by default: with an empty cache, as on a fresh machine,
# each compile costs a third more (hashing the precompiled header, preprocessing, storing).
#
# The targets compile with precompiled headers, which ccache caches only with these sloppiness
# settings: the header is passed with -include (so ccache can find and hash the .gch), and the .gch
# is always newer than the compile that made it.
set(calyra_ccache_default OFF)
if(DEFINED ENV{CALYRA_CCACHE})
  set(calyra_ccache_default $ENV{CALYRA_CCACHE})
endif()
option(CALYRA_CCACHE "Compile through ccache when it is installed" ${calyra_ccache_default})
if(CALYRA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  find_program(CALYRA_CCACHE_PROGRAM ccache)
  if(CALYRA_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CALYRA_CCACHE_PROGRAM})
    message(STATUS "Compiling through ${CALYRA_CCACHE_PROGRAM}")
  endif()
endif()
