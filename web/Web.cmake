# The browser build, made with emscripten by scripts/build-web: the game as quorvane.js, .wasm and
# .data for the page in web/, and the test programs as wasm programs for node. The libraries come
# from the cache that scripts/build-web-libraries fills (CMAKE_PREFIX_PATH points there), so the
# find_package calls of the main list find them as on the desktop.

# Most of a phone's wait for the first frame is the download, so the browser build is made for
# size: -Oz (the libraries too, scripts/build-web-libraries). docs/web.md has the figures.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")

# No threads in the browser (no -pthread): background work runs on the main thread there
# (platform/core/Threads.h).
# Scene files report their faults as exceptions, which emscripten does not catch by default. They
# are WebAssembly's own exceptions: emscripten's older kind sends every call that may throw out to
# the page's script and back, which cost a slow phone a third of its start and made the code 12 %
# larger (GoogleTest is built the same way, scripts/build-web-libraries).
# EM_ASM blocks name their arguments $0, $1...
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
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
  # The sounds are made on the browser's one thread, a slice of each frame: at -Oz their inner loops
  # call every small helper out of line (three times slower for a few KB less).
  target_compile_options(sound PRIVATE -O2)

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
  # WebGL asks for each extension by itself: the game draws with WebGL 1's own features, and
  # switching every extension on when the context opens (emscripten's default) took a tenth of a
  # slow phone's start.
  target_link_options(quorvane PRIVATE
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_FUNCTION_LIST_DIR}/library-functions.json
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','ccall']"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${font_out}@${QUORVANE_WEB_FONT}")

  # The page's icons, drawn by the game's own ship shape (src/app/IconCommand.cpp) in the hull
  # colour of the ships' shared template, by a small program run under node.
  add_executable(quorvane_icon ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/icon.cpp)
  target_link_libraries(quorvane_icon PRIVATE app)
  target_link_options(quorvane_icon PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -O1)
  set(ship_template ${CMAKE_SOURCE_DIR}/content/templates/ships/ShipBase.json)
  file(READ ${ship_template} ship_json)
  if(NOT ship_json MATCHES "\"shape\": *\"ship\", *\"color\": *\"(#[0-9A-Fa-f]+)\"")
    message(FATAL_ERROR "web/Web.cmake: no ship shape with a colour in ${ship_template} for the icons")
  endif()
  set(ship_color ${CMAKE_MATCH_1})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ship_template})
  set(icon_files)
  foreach(size IN ITEMS 48 180 192 512)
    set(icon ${CMAKE_BINARY_DIR}/page-files/icons/icon-${size}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/page-files/icons
      COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:quorvane_icon> ${size} ${icon} ${ship_color}
      DEPENDS quorvane_icon
      COMMENT "Drawing the page's ${size} px icon")
    list(APPEND icon_files ${icon})
  endforeach()
  add_custom_target(page_icons DEPENDS ${icon_files})
  add_dependencies(quorvane page_icons)

  # The test programs run under node on the real file system: the source tree's content and
  # fixtures, and a temporary folder for saves.
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "_tests$")
      # Linked without the final size passes (-O1 comes after -Oz), which only slow their build.
      target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
        -sTOTAL_STACK=8388608 -O1)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quorvane_web_targets)
