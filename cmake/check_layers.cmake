# The layers, checked as the build is configured (every configuration,
# continuous integration's included), in a second or two:
#
# 1. Every header of the project belongs to one target: the one whose
#    SOURCES list it.
# 2. A file that includes a header ("dir/x.h") belongs to a target that is
#    the header's own or links it, directly or through the libraries it
#    links: every library exports the source root as an include directory,
#    so the compiler alone would let any file include any header.
# 3. The README's table of the libraries ("| files | `name`: what it holds |
#    links |") gives each library's direct links among the project's
#    targets as its target_link_libraries do.
#
# A failure names the file, the include and the link that is missing (or
# the table's row and what differs), and stops the configuration.

# Every target defined in dir and below it.
function(tavo_layer_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tavo_layer_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's targets that target links directly: its LINK_LIBRARIES,
# generator expressions such as $<LINK_ONLY:x> taken as x, and anything
# that is not one of the project's targets left out.
function(tavo_layer_direct_links target all out)
  set(found "")
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link ${links} ${interface})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(link IN_LIST all AND NOT link IN_LIST found AND NOT link STREQUAL target)
      list(APPEND found ${link})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(tavo_check_layers)
  tavo_layer_targets(${PROJECT_SOURCE_DIR} all)
  set(failures "")
  # 1. The owner of every header listed in a target's sources.
  foreach(target ${all})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(files_${target} "")
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
      if(relative MATCHES "^\\.\\.")
        continue()
      endif()
      list(APPEND files_${target} "${relative}")
      if(relative MATCHES "\\.h$")
        string(MAKE_C_IDENTIFIER "${relative}" key)
        if(DEFINED owner_${key} AND NOT owner_${key} STREQUAL target)
          string(APPEND failures "  ${relative} belongs to two targets, ${owner_${key}} and ${target}\n")
        endif()
        set(owner_${key} ${target})
      endif()
    endforeach()
  endforeach()
  # The link closure of each target.
  foreach(target ${all})
    tavo_layer_direct_links(${target} "${all}" direct_${target})
  endforeach()
  foreach(target ${all})
    set(closure ${target})
    set(queue ${direct_${target}})
    while(queue)
      list(POP_FRONT queue next)
      if(NOT next IN_LIST closure)
        list(APPEND closure ${next})
        list(APPEND queue ${direct_${next}})
      endif()
    endwhile()
    # 2. Every project include of every file of the target.
    foreach(file ${files_${target}})
      if(NOT file MATCHES "\\.(h|cpp)$")
        continue()
      endif()
      file(STRINGS "${PROJECT_SOURCE_DIR}/${file}" includes REGEX "^#include \"[^\"]+\"")
      foreach(line ${includes})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${line}")
        string(MAKE_C_IDENTIFIER "${header}" key)
        if(NOT DEFINED owner_${key})
          continue()  # a header of no target: the tests' own support files
        endif()
        if(NOT owner_${key} IN_LIST closure)
          string(APPEND failures
                 "  ${file} (${target}) includes \"${header}\", which belongs to ${owner_${key}}: "
                 "${target} does not link ${owner_${key}}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
  # 3. The README's table against the direct links.
  file(STRINGS "${PROJECT_SOURCE_DIR}/README.md" rows REGEX "^\\| [^|]+ \\| `[a-z_]+`: [^|]*\\|[^|]*\\|$")
  foreach(row ${rows})
    string(REGEX REPLACE "^\\| [^|]+ \\| `([a-z_]+)`: [^|]*\\|([^|]*)\\|$" "\\1" name "${row}")
    string(REGEX REPLACE "^\\| [^|]+ \\| `([a-z_]+)`: [^|]*\\|([^|]*)\\|$" "\\2" cell "${row}")
    if(NOT name IN_LIST all)
      continue()  # a target of another build (the web page's)
    endif()
    string(REGEX MATCHALL "`[a-z_]+`" named "${cell}")
    set(table "")
    foreach(word ${named})
      string(REPLACE "`" "" word "${word}")
      if(word IN_LIST all)
        list(APPEND table ${word})
      endif()
    endforeach()
    set(build ${direct_${name}})
    list(REMOVE_ITEM build tavo_warnings)
    list(SORT table)
    list(SORT build)
    if(NOT table STREQUAL build)
      string(REPLACE ";" ", " table_text "${table}")
      string(REPLACE ";" ", " build_text "${build}")
      string(APPEND failures
             "  README.md's row of ${name} says it links [${table_text}]; the build links [${build_text}]\n")
    endif()
  endforeach()
  if(failures)
    message(FATAL_ERROR "The layers do not hold (cmake/check_layers.cmake):\n${failures}")
  endif()
endfunction()
