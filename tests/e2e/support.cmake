# The end-to-end harness: the built tavo in a pseudo-terminal, its screen
# read through libvterm.  The end-to-end tests and the benchmarks link it.
add_library(e2e_support STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_session.cpp)
target_include_directories(e2e_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(e2e_support PUBLIC PkgConfig::VTERM util)
target_compile_definitions(e2e_support PUBLIC TAVO_EXECUTABLE="$<TARGET_FILE:tavo>")
add_dependencies(e2e_support tavo)
# A cross build's tests run through its emulator; so do the programs they start.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "|" emulator_line)
  target_compile_definitions(e2e_support PUBLIC TAVO_CHILD_EMULATOR="${emulator_line}")
endif()
