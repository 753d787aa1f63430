# How a folder of src/ becomes a library, and how the tests and benchmarks are
# built. The layer order itself lives in src/CMakeLists.txt (TILL_LAYERS).

# Finds the Qt components named and sets <out> to their targets (Qt6::Core …);
# each target finds the components it uses itself.
function(till_qt_targets out)
  set(targets)
  if(ARGN)
    find_package(Qt6 REQUIRED COMPONENTS ${ARGN})
    foreach(q IN LISTS ARGN)
      list(APPEND targets Qt6::${q})
    endforeach()
  endif()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# till_library(<name> [DEPS <layer>...] [QT <component>...] [LIBS <target>...]
#              [UNITY_SKIP <file>...])
#
# One library per folder of src/ (static, or shared with TILL_SHARED_LIBS).
# Sources are globbed, so adding a file needs no CMake edit.
#   DEPS  the layers whose headers this folder includes, each of them, also
#         those that come along through another one (scripts/check-layers
#         compares them with the #include lines).
#   QT    the Qt components this folder uses itself; they are found here.
#   LIBS  other targets this folder uses itself (found before the call).
#   UNITY_SKIP  files (relative to the folder) that unity builds compile on
#         their own: see the rule in cmake/BuildSpeed.cmake.
# A layer with no code yet has no target: nothing lists it in DEPS.
function(till_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;QT;LIBS;UNITY_SKIP" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.qrc")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${dir}/*.h")
  if(NOT sources)
    message(FATAL_ERROR "till_library(${name}): src/${name} has no code; leave it out until it has")
  endif()
  list(FIND TILL_LAYERS "${name}" rank)
  if(rank EQUAL -1 AND NOT name IN_LIST TILL_FEATURES)
    message(FATAL_ERROR "till_library(${name}): add ${name} to TILL_LAYERS or TILL_FEATURES in src/CMakeLists.txt")
  endif()
  set(deps)
  foreach(d IN LISTS ARG_DEPS)
    if(NOT TARGET till_${d})
      message(FATAL_ERROR "till_library(${name}): DEPS ${d} is no library (declared above this one?)")
    endif()
    list(APPEND deps till_${d})
  endforeach()
  till_qt_targets(qt_libs ${ARG_QT})
  add_library(till_${name} ${TILL_LIBRARY_KIND} ${sources} ${headers})
  target_include_directories(till_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(till_${name} PRIVATE ${TILL_WARNINGS})
  target_link_libraries(till_${name} PUBLIC ${deps} ${qt_libs} ${ARG_LIBS})
  till_speed_up(till_${name} "${dir}" ${ARG_UNITY_SKIP})
endfunction()

# till_test(<name> [GUI] LIBS <library>... [QT <component>...] [EXTRA <target>...]
#           [UNITY_SKIP <file>...])
#
# One GoogleTest executable per folder of tests/, registered with CTest as one
# test. GUI tests get a QApplication, the others a QCoreApplication. LIBS names
# the libraries of src/ (and backendsim) the tests include.
function(till_test name)
  cmake_parse_arguments(ARG "GUI" "SHARDS" "LIBS;QT;EXTRA;UNITY_SKIP" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${TILL_WARNINGS})
  if(ARG_GUI)
    set(main till_testmain_gui)
  else()
    set(main till_testmain_core)
  endif()
  set(libs)
  foreach(l IN LISTS ARG_LIBS)
    list(APPEND libs till_${l})
  endforeach()
  till_qt_targets(qt_libs ${ARG_QT})
  target_link_libraries(test_${name} PRIVATE ${main} ${libs} ${qt_libs} ${ARG_EXTRA} till_testsupport GTest::gtest)
  till_speed_up(test_${name} "${dir}" ${ARG_UNITY_SKIP})
  # gtest finds a value's printer only if it is declared before the first
  # comparison of that type in the translation unit: in a unity batch, before
  # the first file, not in whichever file happens to include it.
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"ValuePrinters.h\"")
  set(env "QT_QPA_PLATFORM=offscreen;TZ=Asia/Shanghai;TILL_TEST_ARTEFACTS=${PROJECT_BINARY_DIR}/artefacts")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${env}")
    return()
  endif()
  # A long program runs as several parts, each a process of its own with the
  # whole time limit: GoogleTest deals every case to exactly one part, so
  # the parts together run each case once, and run side by side.
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    math(EXPR part "${i} + 1")
    add_test(NAME ${name}_${part}of${ARG_SHARDS} COMMAND test_${name})
    set_tests_properties(${name}_${part}of${ARG_SHARDS} PROPERTIES TIMEOUT 600
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
