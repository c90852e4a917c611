# Compiler flags shared by every build. The arithmetic of the gate is exact
# and every build must produce the same samples: no fast-math, no contraction
# into fused multiply-adds, SSE2 maths on 32-bit x86 (not the x87 stack).
set(GATE_COMMON_FLAGS -Wall -Wextra -Wno-unused-parameter -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  list(APPEND GATE_COMMON_FLAGS -msse2 -mfpmath=sse -mstackrealign)
endif()

# Our own code: no exceptions. (GoogleTest itself is built with its defaults.)
function(gate_target target)
  target_compile_options(${target} PRIVATE ${GATE_COMMON_FLAGS} -fno-exceptions)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(WIN32)
    target_compile_definitions(${target} PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  endif()
endfunction()

# Tests may use exceptions (GoogleTest does), but keep the same maths flags.
function(gate_test_target target)
  target_compile_options(${target} PRIVATE ${GATE_COMMON_FLAGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(WIN32)
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

set(GATE_WIN_LIBS user32 gdi32 comctl32 comdlg32 advapi32 shell32 ole32 uuid msimg32)
