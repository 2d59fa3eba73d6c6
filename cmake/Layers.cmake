# The folders of src/ and what each may include, read from the table in docs/engine.md so that
# the matrix is written down once. Sets LAYER_FOLDERS (paths under src/, top first) and, for each,
# LAYER_USES_<id> where <id> is the path with '/' as '_'.
function(read_layer_matrix doc)
  file(STRINGS "${doc}" rows REGEX "^\\| `[a-z/]+` \\|")
  set(folders "")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^\\| `([a-z/]+)` \\|([^|]*)\\|" _ "${row}")
    set(folder "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "`[a-z/]+`" uses "${CMAKE_MATCH_2}")
    list(TRANSFORM uses REPLACE "`" "")
    list(APPEND folders "${folder}")
    string(REPLACE "/" "_" id "${folder}")
    set(LAYER_USES_${id} "${uses}" PARENT_SCOPE)
  endforeach()
  set(LAYER_FOLDERS "${folders}" PARENT_SCOPE)
endfunction()

# The library target of a folder: its last part (platform/core -> core, app/draw -> draw).
function(layer_target folder out)
  get_filename_component(name "${folder}" NAME)
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Lays the headers of src/<folder> (not of its subfolders) out under <stage>/<folder>/, as links,
# so that an include path of <stage> shows that folder's headers and nothing else.
function(stage_layer_headers source_root folder stage)
  file(GLOB headers CONFIGURE_DEPENDS "${source_root}/src/${folder}/*.h")
  file(MAKE_DIRECTORY "${stage}/${folder}")
  # A header moved or removed since the last configure leaves no link behind.
  file(GLOB staged "${stage}/${folder}/*.h")
  foreach(link IN LISTS staged)
    get_filename_component(name "${link}" NAME)
    if(NOT EXISTS "${source_root}/src/${folder}/${name}")
      file(REMOVE "${link}")
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${stage}/${folder}/${name}" SYMBOLIC)
  endforeach()
endfunction()

# One static library per folder of the table in `doc`, each compiled with only its own headers and
# those of its row on the include path, linking exactly its row, after CheckIncludes.cmake has read
# its files. Also `all_layers`, for what stands above every folder (programs, tests). Files listed
# after EXCLUDE (paths from source_root) belong to no library.
function(add_layers source_root doc)
  cmake_parse_arguments(arg "" "" "EXCLUDE" ${ARGN})
  read_layer_matrix(${doc})
  set(stage ${CMAKE_BINARY_DIR}/include)
  add_library(all_layers INTERFACE)
  foreach(folder IN LISTS LAYER_FOLDERS)
    layer_target(${folder} target)
    stage_layer_headers(${source_root} ${folder} ${stage}/${target})
    file(GLOB sources CONFIGURE_DEPENDS ${source_root}/src/${folder}/*.cpp ${source_root}/src/${folder}/*.h)
    foreach(excluded IN LISTS arg_EXCLUDE)
      list(REMOVE_ITEM sources ${source_root}/${excluded})
    endforeach()
    set(stamp ${CMAKE_BINARY_DIR}/layering/${target}.checked)
    if(LAYER_SKIP_CHECK)  # the layering test that shows the include path alone refusing an include
      set(stamp "")
    else()
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${source_root} -DMATRIX=${doc} -DFOLDER=${folder}
        -DSTAMP=${stamp} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckIncludes.cmake
      DEPENDS ${sources} ${doc} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckIncludes.cmake
      COMMENT "Checking the includes of src/${folder}" VERBATIM)
    endif()
    add_library(${target} STATIC ${sources} ${stamp})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${stage}/${target}>)
    target_link_libraries(all_layers INTERFACE ${target})
  endforeach()
  # A library's users see its headers (PUBLIC above); what it uses stays on its own include path
  # (PRIVATE), so nothing reaches a folder through another one.
  foreach(folder IN LISTS LAYER_FOLDERS)
    layer_target(${folder} target)
    string(REPLACE "/" "_" id "${folder}")
    foreach(used IN LISTS LAYER_USES_${id})
      layer_target(${used} used_target)
      target_link_libraries(${target} PRIVATE ${used_target})
    endforeach()
  endforeach()
endfunction()
