# Build time: shared precompiled headers and unity builds.
#
# Most of the time of a compile goes into the same heavy headers (Qt,
# nlohmann JSON, Boost.Multiprecision through core/Decimal.h, QCoro) and into
# the inline code they bring, once per source file. Two things cut that:
#  - precompiled headers: one PCH per group of targets whose compile flags
#    match, built once by a host target and reused (REUSE_FROM) by the others:
#    "base" for the libraries without widgets and their tests, "widgets" for
#    kit, the feature folders, shell, the program and their tests;
#  - unity builds: the .cpp files of one target are compiled a batch at a
#    time, so the heavy headers and their templates are handled once per batch.
#    Rule for unity builds: within one target, the .cpp files must not define
#    the same name in an anonymous namespace (or as a static function or
#    variable); give such a helper a name of its own, or, until then, list the
#    file under UNITY_SKIP in the till_library()/till_test() call so that it
#    is compiled on its own.
# Both can be switched off (-DTILL_PCH=OFF -DTILL_UNITY=OFF), e.g. to check
# that every file includes what it uses.

option(TILL_PCH "Use precompiled headers" ON)
option(TILL_UNITY "Compile the .cpp files of each target in batches (unity build)" ON)
set(TILL_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

if(CCACHE_PROGRAM AND TILL_PCH)
  # ccache only caches files compiled with a PCH under these sloppinesses.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
endif()

# The headers of each PCH group: those included by many files, or heavy.
set(TILL_PCH_BASE
  <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QTimer> <QVariant>
  <QCoro/QCoroTask>
  <nlohmann/json.hpp>
  <boost/multiprecision/cpp_int.hpp>
  <algorithm> <functional> <map> <memory> <optional> <string> <string_view>
  <utility> <vector>)
set(TILL_PCH_WIDGETS ${TILL_PCH_BASE}
  <QApplication> <QColor> <QEvent> <QHBoxLayout> <QLabel> <QMouseEvent>
  <QPainter> <QPainterPath> <QScrollArea> <QVBoxLayout> <QWidget>)

# The host of a group: a target with no code of its own that builds the PCH.
# It links what its headers need. The targets that reuse its PCH must be
# compiled with the same options; they may differ in Qt's QT_<module>_LIB
# defines, which the headers in the PCH do not read. GCC refuses a PCH that
# does not fit (and says so: CMake adds -Winvalid-pch), so a mismatch costs
# time, never correctness.
function(till_pch_host group)
  set(host till_pch_${group})
  if(TARGET ${host})
    return()
  endif()
  set(src "${PROJECT_BINARY_DIR}/pch/${group}.cpp")
  if(NOT EXISTS "${src}")
    file(WRITE "${src}" "// Builds the precompiled header of the ${group} group.\n")
  endif()
  add_library(${host} OBJECT "${src}")
  set_target_properties(${host} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui)
  find_package(QCoro6 REQUIRED COMPONENTS Core)
  find_package(nlohmann_json 3.10 REQUIRED)
  find_package(Boost REQUIRED)
  target_link_libraries(${host} PRIVATE Qt6::Core Qt6::Gui QCoro6::Core
    nlohmann_json::nlohmann_json Boost::headers)
  if(group STREQUAL "widgets")
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    target_link_libraries(${host} PRIVATE Qt6::Widgets)
    target_precompile_headers(${host} PRIVATE ${TILL_PCH_WIDGETS})
  else()
    target_precompile_headers(${host} PRIVATE ${TILL_PCH_BASE})
  endif()
endfunction()

# till_unity(<target> <dir> [<file>...]): unity batches for the target, the
# files (relative to dir) left out of them.
function(till_unity target dir)
  if(NOT TILL_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TILL_UNITY_BATCH})
  if(ARGN)
    set(skip ${ARGN})
    list(TRANSFORM skip PREPEND "${dir}/")
    set_source_files_properties(${skip} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch each .cpp file counts as an included header, and GCC then
    # warns about every class (a coroutine frame too) that holds a type of an
    # anonymous namespace. The warning stays on for builds without batches.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# till_speed_up(<target> <dir> [<file>...]): the PCH of its group, and unity
# batches as till_unity(). A target that links Qt6::Widgets (directly or
# through a library) is in the widgets group.
function(till_speed_up target dir)
  till_unity(${target} "${dir}" ${ARGN})
  if(NOT TILL_PCH)
    return()
  endif()
  set(group base)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(l IN LISTS libs)
    if(l STREQUAL "Qt6::Widgets")
      set(group widgets)
    elseif(TARGET ${l})
      get_target_property(g ${l} TILL_PCH_GROUP)
      if(g STREQUAL "widgets")
        set(group widgets)
      endif()
    endif()
  endforeach()
  # Read by the targets that link this one (above).
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC|SHARED)_LIBRARY$")
    set_target_properties(${target} PROPERTIES TILL_PCH_GROUP ${group})
  endif()
  till_pch_host(${group})
  target_precompile_headers(${target} REUSE_FROM till_pch_${group})
endfunction()
