# The browser build's libraries (emcmake only). scripts/web builds the C libraries from Debian's
# source packages into prefixes of their own and passes them as CMAKE_FIND_ROOT_PATH; the
# header-only ones come from Debian's headers, linked into TARPETH_WEB_HEADERS so that no other
# host header is on the include path.
set(TARPETH_WEB_HEADERS "" CACHE PATH "folder holding nlohmann/ and glm/")
if(NOT IS_DIRECTORY "${TARPETH_WEB_HEADERS}/nlohmann" OR NOT IS_DIRECTORY "${TARPETH_WEB_HEADERS}/glm")
  message(FATAL_ERROR "TARPETH_WEB_HEADERS must hold nlohmann/ and glm/ (scripts/web build sets it)")
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${TARPETH_WEB_HEADERS}")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${TARPETH_WEB_HEADERS}")

find_package(SQLite3 REQUIRED)

# stb_image from Debian's header (libstb-dev), compiled here.
enable_language(C)
add_library(tarpeth_web_stb STATIC "${PROJECT_SOURCE_DIR}/web/stb_image.c")
target_include_directories(tarpeth_web_stb SYSTEM PUBLIC "${TARPETH_WEB_HEADERS}/stb")
add_library(PkgConfig::STB ALIAS tarpeth_web_stb)

# libpng (over zlib) and libjpeg-turbo, static, from scripts/web.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# Static builds of the SDL libraries export NAME-static targets; the game links NAME.
foreach(pkg SDL2 SDL2_ttf)
  find_package(${pkg} REQUIRED CONFIG)
  if(NOT TARGET ${pkg}::${pkg})
    add_library(${pkg}::${pkg} INTERFACE IMPORTED)
    target_link_libraries(${pkg}::${pkg} INTERFACE ${pkg}::${pkg}-static)
  endif()
endforeach()

# A file in a folder's web/ replaces the file of the same name beside it.
function(tarpeth_web_sources var)
  set(out)
  foreach(src ${${var}})
    get_filename_component(dir "${src}" DIRECTORY)
    get_filename_component(name "${src}" NAME)
    if(EXISTS "${dir}/web/${name}")
      list(APPEND out "${dir}/web/${name}")
    else()
      list(APPEND out "${src}")
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# The page's link: WebGL 2 only, a growing heap, the persistent file system, our page glue. The
# heap starts at 32 MiB, enough for the start and the menu; the gameplay scene grows it to about
# 80 MiB while it loads (the smoke test's saves print the size).
set(TARPETH_WEB_LINK_FLAGS
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=32MB
  -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  "--pre-js=${PROJECT_SOURCE_DIR}/web/pre.js" "--js-library=${PROJECT_SOURCE_DIR}/web/library.js")

# Built for speed: -O3 (CMake's Release), whole-program optimisation of our code at the link, and
# WebAssembly SIMD, which every browser with WebGL 2 that the page asks for runs.
add_compile_options(-msimd128 -flto)
add_link_options(-msimd128 -flto)

# emscripten 3.1.6's libc++ has the coroutine library only under std::experimental (web/include).
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The two fonts cut down to the characters the game can show: Latin (with Latin-1 and Extended-A,
# for feed texts in most European languages), punctuation, currency, arrows and the symbol blocks
# its icons come from. A quarter of their size; a character outside these shows as a box.
find_program(TARPETH_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(TARPETH_FONT_CHARACTERS
  "U+0020-007E,U+00A0-017F,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF,U+2300-23FF,U+25A0-25FF,U+2600-26FF,U+2700-27BF,U+FFFD")
set(TARPETH_WEB_FONTS)
foreach(font DejaVuSans DejaVuSans-Bold)
  set(out "${PROJECT_BINARY_DIR}/fonts/${font}.ttf")
  add_custom_command(OUTPUT "${out}"
    COMMAND "${TARPETH_FONT_PYTHON}" -m fontTools.subset "${PROJECT_SOURCE_DIR}/assets/fonts/${font}.ttf"
      "--unicodes=${TARPETH_FONT_CHARACTERS}" "--layout-features=*" "--drop-tables+=FFTM" "--output-file=${out}"
    DEPENDS "${PROJECT_SOURCE_DIR}/assets/fonts/${font}.ttf" VERBATIM)
  list(APPEND TARPETH_WEB_FONTS "${out}")
endforeach()
add_custom_target(tarpeth_web_fonts DEPENDS ${TARPETH_WEB_FONTS})

# CMake knows no whole-archive link for emscripten; emcc passes wasm-ld's flags on (the maths
# library, src/platform/CMakeLists.txt).
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
