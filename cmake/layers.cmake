# tm_add_module(NAME DIRS dir... [QT component...] [DEPENDS target...] [LIBS lib...] [EXCLUDE regex])
#
# One static library per layer, made of the sources of its folders (not their
# subfolders) and the statements of each folder's sql/ as resources under
# /sql/<folder>. A layer links only the layers below it; a second target links
# the layer alone into a shared object that must have no undefined symbol, so a
# call into a layer above fails the build.
#
# Each layer sees only its own folders and those of the layers it links: its
# include root (build/include/<name>) holds links to the headers of its folders
# alone, so an include against the declared direction fails the build too.
function(tm_add_module name)
  cmake_parse_arguments(M "" "EXCLUDE" "DIRS;QT;DEPENDS;LIBS" ${ARGN})
  add_library(${name} STATIC)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  target_include_directories(${name} PUBLIC ${root})
  foreach(dir ${M_DIRS})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
    if(M_EXCLUDE)
      list(FILTER sources EXCLUDE REGEX "${M_EXCLUDE}")
    endif()
    target_sources(${name} PRIVATE ${sources})
    tm_link_headers(${root} ${dir})
    file(GLOB statements CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src/${dir}/sql
         ${CMAKE_SOURCE_DIR}/src/${dir}/sql/*.sql)
    if(statements)
      string(REPLACE "/" "_" resource "sql_${dir}")
      list(TRANSFORM statements PREPEND ${CMAKE_SOURCE_DIR}/src/${dir}/sql/ OUTPUT_VARIABLE files)
      qt_add_resources(${name} ${resource} PREFIX "/sql/${dir}" BASE ${CMAKE_SOURCE_DIR}/src/${dir}/sql FILES ${files})
    endif()
  endforeach()
  list(TRANSFORM M_QT PREPEND Qt6:: OUTPUT_VARIABLE qt_targets)
  target_link_libraries(${name} PUBLIC ${M_DEPENDS} ${qt_targets} PRIVATE ${M_LIBS})

  add_library(${name}_layer_check SHARED ${CMAKE_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${name}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>" ${M_DEPENDS} ${qt_targets} ${M_LIBS})
  target_link_options(${name}_layer_check PRIVATE "LINKER:--no-undefined")
endfunction()

# Links the headers of src/<dir> (not of its subfolders) under <root>/<dir>.
function(tm_link_headers root dir)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
  file(MAKE_DIRECTORY ${root}/${dir})
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${dir}/${file} SYMBOLIC)
  endforeach()
endfunction()
