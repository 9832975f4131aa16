# tarvokin_library(<name> <folder> DEPS ...): a static library of every source
# in <folder> (subfolders "main" excluded: they hold executables).
function(tarvokin_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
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
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS
                             TARVOKIN_VERSION="${PROJECT_VERSION}")
endfunction()

# tarvokin_tests(<library> <folder>): tests/<folder>/*.cpp as one test
# executable test_<library>, each GoogleTest case registered with CTest.
function(tarvokin_tests lib dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${lib} ${srcs})
  target_link_libraries(test_${lib} PRIVATE ${lib} tarvokin_testsupport)
  target_compile_options(test_${lib} PRIVATE -Wall -Wextra)
  add_dependencies(test_${lib} model)
  gtest_discover_tests(test_${lib}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${lib})
endfunction()
