# Dear ImGui 1.86 from Debian's source package (unpacked by tools/setup under
# build/deps), compiled here with 32-bit characters so that every character of
# a document, emoji included, survives editing, and with FreeType rasterising.

file(GLOB _imgui_dirs LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/build/deps/imgui-*")
set(_imgui_dir "")
foreach(d IN LISTS _imgui_dirs)
  if(IS_DIRECTORY "${d}" AND EXISTS "${d}/imgui.cpp")
    set(_imgui_dir "${d}")
  endif()
endforeach()
if(NOT _imgui_dir)
  message(FATAL_ERROR "Dear ImGui source not found under build/deps: run tools/setup first")
endif()
# The source folder, for the notices of the window's build (src/licenze).
set(TAVIX_IMGUI_DIR "${_imgui_dir}")

find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
find_package(Vulkan REQUIRED)
find_package(OpenGL REQUIRED)

add_library(imgui ${TAVIX_LIBRARY_KIND}
  ${_imgui_dir}/imgui.cpp
  ${_imgui_dir}/imgui_draw.cpp
  ${_imgui_dir}/imgui_tables.cpp
  ${_imgui_dir}/imgui_widgets.cpp
  ${_imgui_dir}/misc/freetype/imgui_freetype.cpp
  ${_imgui_dir}/misc/cpp/imgui_stdlib.cpp
  ${_imgui_dir}/backends/imgui_impl_glfw.cpp
  ${_imgui_dir}/backends/imgui_impl_opengl3.cpp)
target_include_directories(imgui SYSTEM PUBLIC
  ${_imgui_dir} ${_imgui_dir}/backends ${_imgui_dir}/misc/freetype ${_imgui_dir}/misc/cpp)
target_compile_definitions(imgui PUBLIC IMGUI_USE_WCHAR32 IMGUI_ENABLE_FREETYPE
  IMGUI_DISABLE_OBSOLETE_FUNCTIONS)
target_compile_options(imgui PRIVATE -w)
target_link_libraries(imgui PUBLIC Freetype::Freetype PkgConfig::GLFW OpenGL::GL ${CMAKE_DL_LIBS})

# ImGui 1.86's bundled OpenGL loader fills its 53-entry pointer array from a
# list of 54 names. The union around the array has room for all 54, so nothing
# is overwritten, but the bounds sanitizer stops the program at start-up.
if(TAVIX_SANITIZE)
  set_source_files_properties(${_imgui_dir}/backends/imgui_impl_opengl3.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
endif()
