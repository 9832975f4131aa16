# tarvokin_library(<name> <folder> [ALSO <folder>...] DEPS ...): a static
# library of every source in <folder> (subfolders "main" excluded: they hold
# executables). Folders that cannot be separated (they call each other) form
# one library with ALSO.
# A library may link only libraries declared before it, so the graph has no
# cycles; the folders and links are kept for the layer check
# (tarvokin_write_layers).
function(tarvokin_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;ALSO" ${ARGN})
  set(libs)
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT dep MATCHES "::")
      if(NOT TARGET ${dep})
        message(FATAL_ERROR "${name} links ${dep}, which is not declared before it")
      endif()
      list(APPEND libs ${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TARVOKIN_LIBS ${name})
  set_property(GLOBAL PROPERTY TARVOKIN_DIRS_${name} ${dir} ${ARG_ALSO})
  set_property(GLOBAL PROPERTY TARVOKIN_DEPS_${name} ${libs})
  set(srcs)
  foreach(d IN ITEMS ${dir} ${ARG_ALSO})
    file(GLOB more CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${more})
  endforeach()
  if(NOT srcs)
    # A folder whose code has not been written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
endfunction()

# tarvokin_write_layers(<file>): the libraries declared so far, with their
# folders and links, as a script that cmake/CheckLayers.cmake reads.
function(tarvokin_write_layers file)
  get_property(libs GLOBAL PROPERTY TARVOKIN_LIBS)
  set(text "set(TARVOKIN_LIBS ${libs})\n")
  foreach(lib IN LISTS libs)
    get_property(dirs GLOBAL PROPERTY TARVOKIN_DIRS_${lib})
    get_property(deps GLOBAL PROPERTY TARVOKIN_DEPS_${lib})
    string(APPEND text "set(TARVOKIN_DIRS_${lib} ${dirs})\nset(TARVOKIN_DEPS_${lib} ${deps})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()

# tarvokin_tests(<library> <folder> [LABEL <label>]): tests/<folder>/*.cpp as
# one test executable test_<library> (test_<library>_<label> with LABEL), each
# GoogleTest case registered with CTest under the label <library> (or <label>).
function(tarvokin_tests lib dir)
  cmake_parse_arguments(ARG "" "LABEL" "" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${lib})
  set(label ${lib})
  if(ARG_LABEL)
    set(exe test_${lib}_${ARG_LABEL})
    set(label ${ARG_LABEL})
  endif()
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${lib} tarvokin_testsupport)
  target_compile_options(${exe} PRIVATE -Wall -Wextra)
  add_dependencies(${exe} model)
  # Tests labelled xvfb need a real X display (WebGL): ./test.sh starts
  # one and exports DISPLAY. They take the display one at a time: several
  # web engines drawing on one software-GL display at once under a full
  # parallel run have crashed.
  set(platform offscreen)
  set(lock)
  if(label STREQUAL "xvfb")
    set(platform xcb)
    set(lock RESOURCE_LOCK xvfb_display)
  endif()
  # (a test that hangs fails after five minutes instead of holding the run)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}" LABELS ${label} ${lock} TIMEOUT 300)
endfunction()

# tarvokin_sql_databases(<out_var> <srcdir> <outdir>): every <srcdir>/*.sql
# whose first line is "-- builds: <file>" is built into <outdir>/<file> by
# mkjetdb, again whenever the script changes. A line
# "-- password-from: <ini> <key>" among the first lines (the ini relative to
# <srcdir>) stamps the file with that setting. The outputs go to <out_var>.
function(tarvokin_sql_databases out_var srcdir outdir)
  file(GLOB scripts CONFIGURE_DEPENDS ${srcdir}/*.sql)
  set(outputs)
  foreach(script IN LISTS scripts)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    file(STRINGS ${script} head LIMIT_COUNT 5 ENCODING UTF-8)
    list(GET head 0 first)
    if(NOT first MATCHES "^--[ \t]*builds:[ \t]*([^ \t].*[^ \t\r]|[^ \t\r])[ \t\r]*$")
      continue()
    endif()
    set(out ${outdir}/${CMAKE_MATCH_1})
    set(password_args)
    set(extra_deps)
    foreach(line IN LISTS head)
      if(line MATCHES "^--[ \t]*password-from:[ \t]*([^ \t]+)[ \t]+([^ \t\r]+)")
        set(password_args --password-from ${srcdir}/${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
        list(APPEND extra_deps ${srcdir}/${CMAKE_MATCH_1})
      endif()
    endforeach()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
      COMMAND mkjetdb ${password_args} ${script} ${out}
      DEPENDS ${script} mkjetdb ${extra_deps}
      COMMENT "Building ${out}" VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
