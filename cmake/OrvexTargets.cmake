# Shared flags and the helpers every folder uses. No precompiled header: a header of all of Qt
# (390 MB with debug information) mapped by every unit cost more than it saved (bench/build_figures.sh).

add_library(orvex_flags INTERFACE)
target_compile_options(orvex_flags INTERFACE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
if(ORVEX_WERROR)
  target_compile_options(orvex_flags INTERFACE -Werror)
endif()
if(ORVEX_UNITY)
  # In a batch every file but the first counts as a header to GCC, which then reports a coroutine
  # frame holding a file-local type: a false alarm there.
  target_compile_options(orvex_flags INTERFACE -Wno-subobject-linkage)
endif()
target_compile_definitions(orvex_flags INTERFACE QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER
                           BOOST_JSON_NO_LIB)
if(ORVEX_SANITIZE)
  # GCC's flow analysis under the sanitizers reports moved-from optionals as uninitialised.
  target_compile_options(orvex_flags INTERFACE -fsanitize=${ORVEX_SANITIZE} -fno-omit-frame-pointer
                         -Wno-maybe-uninitialized)
  target_link_options(orvex_flags INTERFACE -fsanitize=${ORVEX_SANITIZE})
  # GCC leaves float-to-integer overflow out of "undefined"; numbers from replies can be any size.
  if(ORVEX_SANITIZE MATCHES "undefined")
    target_compile_options(orvex_flags INTERFACE -fsanitize=float-cast-overflow)
    target_link_options(orvex_flags INTERFACE -fsanitize=float-cast-overflow)
  endif()
endif()

# With Ninja, CMake 3.25 runs a target's moc step again only when a file it scanned before
# changes, so a header newly picked up by a folder's glob stayed without its moc (and the link
# failed) until the build folder was configured afresh. Every configure, which a new file triggers,
# drops the step's stamp so that the step runs again; it rewrites only the mocs that changed.
function(orvex_autogen_follows_sources target)
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
endfunction()

# The .cpp/.h files of a folder (not recursive); an empty folder gets a placeholder source so
# that its target exists before the folder fills.
function(orvex_folder_sources out dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty_source.cpp)
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# orvex_logic_lib(<target> DIR <folder> [DEPS ...]): a static library of the .cpp files of a logic
# folder. Logic never links Qt Widgets, so a stray widget include fails to build.
function(orvex_logic_lib target)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  orvex_folder_sources(srcs ${A_DIR})
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC orvex_flags Qt6::Core Qt6::Network ${A_DEPS})
  orvex_autogen_follows_sources(${target})
endfunction()

# orvex_ui_lib(<target> DIR <folder> [DEPS ...]): a static library of widgets.
function(orvex_ui_lib target)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  orvex_folder_sources(srcs ${A_DIR})
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC orvex_flags Qt6::Core Qt6::Gui Qt6::Widgets ${A_DEPS})
  orvex_autogen_follows_sources(${target})
endfunction()

# orvex_area(<name> [DEPS <area>...]): the logic of app/<name>/ as orvex_<name>, over the base, net,
# store and session layers and the areas it names, each declared before it (so no two areas use each other).
# The same list says what the area's screens may use (scripts/check-layers.sh reads these lines).
# Appends to ORVEX_AREAS and ORVEX_AREA_LIBS in the caller's scope.
macro(orvex_area name)
  cmake_parse_arguments(ORVEX_AREA_ARG "" "" "DEPS" ${ARGN})
  set(ORVEX_AREA_DEPS_${name})
  foreach(dep ${ORVEX_AREA_ARG_DEPS})
    if(NOT dep IN_LIST ORVEX_AREAS)
      message(FATAL_ERROR "orvex_area(${name}): ${dep} is no area declared before it")
    endif()
    list(APPEND ORVEX_AREA_DEPS_${name} orvex_${dep})
  endforeach()
  orvex_logic_lib(orvex_${name} DIR ${CMAKE_CURRENT_SOURCE_DIR}/${name}
    DEPS orvex_base orvex_net orvex_store orvex_session ${ORVEX_AREA_DEPS_${name}})
  set(ORVEX_AREA_UI_DEPS_${name})
  foreach(dep ${ORVEX_AREA_ARG_DEPS})
    list(APPEND ORVEX_AREA_UI_DEPS_${name} ${ORVEX_AREA_UI_DEPS_${dep}})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dep}/ui)
      list(APPEND ORVEX_AREA_UI_DEPS_${name} orvex_${dep}_ui)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES ORVEX_AREA_UI_DEPS_${name})
  list(APPEND ORVEX_AREAS ${name})
  list(APPEND ORVEX_AREA_LIBS orvex_${name})
endmacro()

# orvex_area_ui(<name>): the screens of app/<name>/ui/ as orvex_<name>_ui, over the area, the session,
# the kit with its painters and the screens of the areas it uses (only when the folder exists).
# Then the area's own build lines, app/<name>/area.cmake, when it has them (fonts, resources, Qt
# modules of its own). Appends to ORVEX_AREA_UI_LIBS.
macro(orvex_area_ui name)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/ui)
    orvex_ui_lib(orvex_${name}_ui DIR ${CMAKE_CURRENT_SOURCE_DIR}/${name}/ui
      DEPS orvex_${name} orvex_session orvex_kit orvex_kit_painters ${ORVEX_AREA_UI_DEPS_${name}})
    list(APPEND ORVEX_AREA_UI_LIBS orvex_${name}_ui)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/area.cmake)
    include(${CMAKE_CURRENT_SOURCE_DIR}/${name}/area.cmake)
  endif()
endmacro()
