# cmake -DROOT=<source dir> -DGRAPH=<layers file> -P CheckLayers.cmake
#
# Fails when a library's sources include a header of a library that it does
# not depend on, directly or through the libraries it depends on. The layers
# file (written by tarvokin_write_layers) lists each library with its folders
# and the libraries it links.

cmake_minimum_required(VERSION 3.25)
include(${GRAPH})

# Which library owns each folder.
foreach(lib IN LISTS TARVOKIN_LIBS)
  foreach(dir IN LISTS TARVOKIN_DIRS_${lib})
    set(owner_${dir} ${lib})
  endforeach()
endforeach()

# Every library reached through the links of `lib`.
foreach(lib IN LISTS TARVOKIN_LIBS)
  set(reach ${TARVOKIN_DEPS_${lib}})
  set(todo ${reach})
  while(todo)
    list(POP_FRONT todo next)
    foreach(dep IN LISTS TARVOKIN_DEPS_${next})
      if(NOT dep IN_LIST reach)
        list(APPEND reach ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(reach_${lib} ${reach})
endforeach()

set(faults 0)
foreach(lib IN LISTS TARVOKIN_LIBS)
  foreach(dir IN LISTS TARVOKIN_DIRS_${lib})
    file(GLOB sources ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
    foreach(src IN LISTS sources)
      file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        # The owner is the library of the nearest enclosing folder.
        get_filename_component(folder ${header} DIRECTORY)
        set(owner)
        while(folder AND NOT owner)
          if(DEFINED owner_${folder})
            set(owner ${owner_${folder}})
          else()
            get_filename_component(folder ${folder} DIRECTORY)
          endif()
        endwhile()
        if(owner AND NOT owner STREQUAL lib AND NOT owner IN_LIST reach_${lib})
          file(RELATIVE_PATH where ${ROOT} ${src})
          message(SEND_ERROR "${where}: ${lib} includes ${header} of ${owner}, which it does not link")
          math(EXPR faults "${faults} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults} includes from a library not linked")
endif()
list(LENGTH TARVOKIN_LIBS count)
message(STATUS "${count} libraries: every include is of a linked library")
