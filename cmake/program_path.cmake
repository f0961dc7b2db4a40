# tavo_program_path(var target): the path by which a test or benchmark starts
# one of the built programs (with execve, popen or system).  A cross build's
# programs run only through its emulator, so there the path is a small
# script beside the build that execs the emulator with the program, its
# arguments passed on; elsewhere it is the program itself.
function(tavo_program_path var target)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(script ${PROJECT_BINARY_DIR}/emulated/${target})
    # One script a program, however many tests ask for it.
    get_property(made GLOBAL PROPERTY TAVO_EMULATED_PROGRAMS)
    if(NOT target IN_LIST made)
      set_property(GLOBAL APPEND PROPERTY TAVO_EMULATED_PROGRAMS ${target})
      file(GENERATE OUTPUT ${script}
           CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
    set(${var} ${script} PARENT_SCOPE)
  else()
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
  endif()
endfunction()
