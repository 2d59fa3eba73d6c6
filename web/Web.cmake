# The browser build, made with emscripten by scripts/build-web: the game as quorvane.js, .wasm and
# .data for the page in web/, and the test programs as wasm programs for node. The libraries come
# from the cache that scripts/build-web-libraries fills (CMAKE_PREFIX_PATH points there), so the
# find_package calls of the main list find them as on the desktop.

# No threads in the browser (no -pthread): background work runs on the main thread there
# (platform/core/Threads.h).
# Scene files report their faults as exceptions, which emscripten does not catch by default.
# EM_ASM blocks name their arguments $0, $1...
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# Emscripten's libc++ has coroutines only in <experimental/coroutine>: web/include names them.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/include)

# SDL2_image reads and writes PNG with its own stb_image and miniz here, but its package file
# asks for libpng all the same: an empty stand-in answers for it.
add_library(PNG::PNG INTERFACE IMPORTED)

set(QUORVANE_WEB_FONT /fonts/QuorvaneUI.ttf)

# The rest needs the targets of the main list, so it runs when that list is done.
function(quorvane_web_targets)
  # Static-only installs name their targets "-static"; the game links by the usual names.
  foreach(lib SDL2_ttf SDL2_mixer SDL2_image)
    if(NOT TARGET ${lib}::${lib})
      add_library(${lib}::${lib} INTERFACE IMPORTED)
      set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
    endif()
  endforeach()
  target_compile_definitions(draw PRIVATE QUORVANE_FONT_FILE="${QUORVANE_WEB_FONT}")

  # The page's files: the content as shipped and the UI font cut down to what the game draws.
  set(font_source /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set(font_out ${CMAKE_BINARY_DIR}/page-files/fonts/QuorvaneUI.ttf)
  find_program(DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT DEBIAN_PYTHON)
    find_program(DEBIAN_PYTHON python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  endif()
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  add_custom_command(OUTPUT ${font_out}
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/subset-font.py ${font_source} ${font_out}
      ${CMAKE_SOURCE_DIR}
    DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/subset-font.py ${content_files}
    COMMENT "Cutting the UI font down to the characters the game draws")
  add_custom_target(page_font DEPENDS ${font_out})
  add_dependencies(quorvane page_font)
  set_property(TARGET quorvane APPEND PROPERTY LINK_DEPENDS ${font_out} ${content_files})

  # The page loads quorvane.js itself (web/index.html), so no HTML of emscripten's is made.
  # library-functions.json names what SDL's audio calls (it throws without them).
  target_link_options(quorvane PRIVATE
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_FUNCTION_LIST_DIR}/library-functions.json
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','ccall']"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${font_out}@${QUORVANE_WEB_FONT}")

  # The test programs run under node on the real file system: the source tree's content and
  # fixtures, and a temporary folder for saves.
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "_tests$")
      target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
        -sTOTAL_STACK=8388608)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quorvane_web_targets)
