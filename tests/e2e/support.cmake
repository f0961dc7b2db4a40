# The end-to-end harness: the built tavo in a pseudo-terminal, its screen
# read through libvterm.  The end-to-end tests and the benchmarks link it.
add_library(e2e_support STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_session.cpp)
target_include_directories(e2e_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(e2e_support PUBLIC PkgConfig::VTERM util PRIVATE tavo_warnings)
tavo_program_path(tavo_path tavo)
target_compile_definitions(e2e_support PUBLIC TAVO_EXECUTABLE="${tavo_path}")
add_dependencies(e2e_support tavo)
