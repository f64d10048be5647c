# The browser build (emscripten): the libraries come from the cache that scripts/web fills
# (SDL2, SDL2_mixer, Bullet built from Debian's sources; header-only libraries linked in from
# the system's include folder), and stand-ins carry the desktop's target names so the module
# list stays one. The web back ends under */web/ go in.
set(SLOWFIRE_WEB_DEPS "${CMAKE_SOURCE_DIR}/.web-deps" CACHE PATH "scripts/web's dependency cache")
set(web_prefix "${SLOWFIRE_WEB_DEPS}/prefix")
list(APPEND CMAKE_PREFIX_PATH "${web_prefix}")
list(APPEND CMAKE_FIND_ROOT_PATH "${web_prefix}")

find_package(SDL2 REQUIRED CONFIG PATHS "${web_prefix}/lib/cmake/SDL2" NO_DEFAULT_PATH)
find_package(SDL2_mixer REQUIRED CONFIG PATHS "${web_prefix}/lib/cmake/SDL2_mixer" NO_DEFAULT_PATH)
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
endif()

# Header-only libraries: the system headers, seen through a folder of links so the system's
# other headers never shadow emscripten's.
set(web_headers "${SLOWFIRE_WEB_DEPS}/include")
add_library(sf_web_headers INTERFACE)
target_include_directories(sf_web_headers SYSTEM INTERFACE "${web_headers}")
foreach(n nlohmann_json::nlohmann_json glm::glm)
  add_library(${n} INTERFACE IMPORTED)
  target_link_libraries(${n} INTERFACE sf_web_headers)
endforeach()

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${web_prefix}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${web_prefix}/lib/libBulletDynamics.a"
  "${web_prefix}/lib/libBulletCollision.a" "${web_prefix}/lib/libLinearMath.a")

# stb's implementations are compiled in with the renderer (render/web/).
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE sf_web_headers)

# HTTP through the browser's fetch; GL is WebGL2; no threads, no notifications library, no
# FFmpeg (the browser's <video> element decodes: render/web/BrowserVideo.cpp).
add_library(CURL::libcurl INTERFACE IMPORTED)
target_link_options(CURL::libcurl INTERFACE "SHELL:-s FETCH=1")
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_options(PkgConfig::EPOXY INTERFACE "SHELL:-s MAX_WEBGL_VERSION=2" "SHELL:-s MIN_WEBGL_VERSION=2")
foreach(n Threads::Threads PkgConfig::NOTIFY PkgConfig::FFMPEG)
  add_library(${n} INTERFACE IMPORTED)
endforeach()

# Every desktop source builds here too (its desktop-only parts behind __EMSCRIPTEN__).
set(SLOWFIRE_SOURCE_EXCLUDE "^$")

# Exceptions are in use (try blocks); size and speed pay for them.
target_compile_options(slowfire_options INTERFACE -fexceptions)
target_link_options(slowfire_options INTERFACE -fexceptions)

# The page's files in the build folder: slowfire.js, slowfire.wasm, slowfire.data (the assets,
# preloaded under /assets) and the static files of web/ (page, manifest, service worker).
# SDL's audio needs these two library functions; single quotes keep the shell off the '$'.
string(APPEND CMAKE_EXE_LINKER_FLAGS " '-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall'")

function(slowfire_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s INITIAL_MEMORY=67108864"
    "SHELL:-s FORCE_FILESYSTEM=1"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,UTF8ToString"
    "SHELL:-s ENVIRONMENT=web"
    -lidbfs.js
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/page-assets@/assets"
    "SHELL:--exclude-file *.md")
  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
  add_custom_target(${target}_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/web ${CMAKE_BINARY_DIR}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web_icons.py ${CMAKE_BINARY_DIR}
    DEPENDS ${page_files} ${CMAKE_SOURCE_DIR}/tools/web_icons.py)
  # The assets as the page ships them (music compressed; see tools/web_assets.py).
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page-assets.stamp
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web_assets.py ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/page-assets
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page-assets.stamp
    DEPENDS ${asset_files} ${CMAKE_SOURCE_DIR}/tools/web_assets.py)
  add_custom_target(${target}_assets DEPENDS ${CMAKE_BINARY_DIR}/page-assets.stamp)
  add_dependencies(${target} ${target}_assets)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/page-assets.stamp)
endfunction()

# The unit tests for wasm, run under node with the host's files (NODERAWFS), so the test data
# and assets are read where they are.
macro(slowfire_web_gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # GTest::* targets
endmacro()

function(slowfire_web_test target)
  target_link_options(${target} PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s ENVIRONMENT=node"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s EXIT_RUNTIME=1")
  set_property(GLOBAL APPEND PROPERTY SLOWFIRE_WEB_TESTS ${target})
  add_dependencies(slowfire_web_tests ${target})
endfunction()
if(SLOWFIRE_TESTS)
  add_custom_target(slowfire_web_tests)
endif()
