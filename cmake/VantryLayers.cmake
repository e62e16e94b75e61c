# The libraries' layering, kept by the build. Each library is one folder of
# src/ and sees the headers of its own folder and of the libraries below it,
# no more: it gets a directory of its own in the build tree that holds a link
# to each of those folders ("data" -> src/data), and that directory is its only
# include path (PRIVATE: what links it builds its own from its own libraries).
# A higher library's header is then not found and the build fails, while the
# sources keep writing #include "data/Query.h".

# Gives `target` the folders `layers` (and nothing else of src/) as #include "folder/...".
function(vantry_layer_includes target)
  set(dir ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${dir})
  # A layer dropped since the last configure must not stay reachable.
  file(GLOB stale LIST_DIRECTORIES true ${dir}/*)
  foreach(entry ${stale})
    if(IS_SYMLINK ${entry})
      file(REMOVE ${entry})
    else()
      file(REMOVE_RECURSE ${entry})
    endif()
  endforeach()
  foreach(layer ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${dir}/${layer} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
  set_property(TARGET ${target} PROPERTY VANTRY_LAYERS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VANTRY_LAYERED_TARGETS ${target})
endfunction()

# Qt's include root holds every module, so <QtWidgets/QWidget> would be found
# anywhere. For each Qt module a target does not link (itself or through what it
# links publicly), its layer directory gets the module's global header, which each
# of the module's headers includes first, as one that stops the build.
set(VANTRY_QT_GUARDED Gui Widgets Sql PrintSupport Pdf Test)
# The Qt modules whose headers and definitions `target` compiles with: those it
# links and those its libraries link publicly (a LINK_ONLY one brings neither).
function(vantry_qt_modules_of out target)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen)
  set(modules)
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR item MATCHES "^[$]<" OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6::(.+)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  list(SORT modules)
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

function(vantry_write_qt_guards)
  get_property(targets GLOBAL PROPERTY VANTRY_LAYERED_TARGETS)
  foreach(target ${targets})
    vantry_qt_modules_of(modules ${target})
    foreach(module ${VANTRY_QT_GUARDED})
      string(TOLOWER ${module} lower)
      set(guard ${CMAKE_BINARY_DIR}/layers/${target}/Qt${module}/qt${lower}global.h)
      if(NOT module IN_LIST modules)
        file(CONFIGURE OUTPUT ${guard}
          CONTENT "#error \"${target} does not link Qt ${module} (cmake/VantryLayers.cmake)\"\n")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vantry_write_qt_guards)

# The folders a library brings, its own and those of every library below it.
function(vantry_layers_of out)
  set(layers)
  foreach(library ${ARGN})
    get_property(defined GLOBAL PROPERTY VANTRY_LAYERS_${library} SET)
    if(NOT defined)
      message(FATAL_ERROR "No library ${library} below this point: a library links only those under it")
    endif()
    get_property(library_layers GLOBAL PROPERTY VANTRY_LAYERS_${library})
    list(APPEND layers ${library_layers})
  endforeach()
  list(REMOVE_DUPLICATES layers)
  set(${out} ${layers} PARENT_SCOPE)
endfunction()

# The library of the current folder of src/:
#   vantry_library(NAME [DEPENDS lower libraries...] [PUBLIC ...] [PRIVATE ...] [SOURCES extra...])
# It is built from the folder's sources, links the lower libraries and sees their headers.
# PUBLIC and PRIVATE name the Qt modules and other libraries it needs.
function(vantry_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;PUBLIC;PRIVATE;SOURCES")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(vantry${name} STATIC ${sources} ${arg_SOURCES})
  vantry_layers_of(layers ${arg_DEPENDS})
  list(PREPEND layers ${name})
  set_property(GLOBAL PROPERTY VANTRY_LAYERS_${name} ${layers})
  vantry_layer_includes(vantry${name} ${layers})
  list(TRANSFORM arg_DEPENDS PREPEND vantry)
  target_link_libraries(vantry${name} PUBLIC ${arg_DEPENDS} ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  vantry_precompile(vantry${name})
endfunction()

# A program, test or other target outside src/ that uses some libraries.
function(vantry_uses target)
  vantry_layers_of(layers ${ARGN})
  vantry_layer_includes(${target} ${layers})
  set(libraries ${ARGN})
  list(TRANSFORM libraries PREPEND vantry)
  target_link_libraries(${target} PRIVATE ${libraries})
endfunction()

# Qt's and the standard library's headers, parsed once a kind of library instead of
# once a file: a build from scratch (make test, CI) on two cores takes about a quarter
# less. Off by default: ccache does not cache files built with a precompiled header.
option(VANTRY_PCH "Precompile the Qt and standard headers most files include" OFF)
set(VANTRY_PCH_CORE <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString> <QStringList>
  <QVariant> <algorithm> <functional> <memory> <optional> <vector>)
set(VANTRY_PCH_WIDGETS ${VANTRY_PCH_CORE} <QAction> <QApplication> <QComboBox> <QDialog> <QHeaderView> <QLabel>
  <QLineEdit> <QPushButton> <QTableView> <QTimer> <QWidget>)
set(VANTRY_PCH_TESTS <QTest> <QSignalSpy> <QTemporaryDir>)

# One precompiled header a kind of target, built by the first target of its kind
# and reused by the others. GCC takes a header precompiled with the same macros
# only, so a kind is a build directory (Qt Test defines it) and the Qt modules
# (each defines QT_<MODULE>_LIB), with Xapian or without.
function(vantry_precompile target)
  if(NOT VANTRY_PCH)
    return()
  endif()
  vantry_qt_modules_of(modules ${target})
  get_property(layers TARGET ${target} PROPERTY VANTRY_LAYERS)
  set(headers ${VANTRY_PCH_CORE})
  if("Widgets" IN_LIST modules)
    set(headers ${VANTRY_PCH_WIDGETS})
  endif()
  if("Test" IN_LIST modules)
    list(APPEND headers ${VANTRY_PCH_TESTS})
  endif()
  if("fulltext" IN_LIST layers)
    # Xapian's header first: it refuses to come after Qt's (their "slots").
    list(PREPEND headers <xapian.h>)
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  string(MD5 kind "${binary_dir} ${modules} ${headers}")
  get_property(owner GLOBAL PROPERTY VANTRY_PCH_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY VANTRY_PCH_${kind} ${target})
  endif()
endfunction()

# The test support of one level, tests/support/LEVEL: the fixtures and fakes of the
# libraries `LIBS` for the tests of those libraries, above the support `DEPENDS`.
#   vantry_test_support(LEVEL [DEPENDS lower levels...] LIBS libraries... [PUBLIC ...])
function(vantry_test_support level)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;LIBS;PUBLIC")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${level})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(target vantrytest${level})
  set(libraries ${arg_LIBS})
  foreach(lower ${arg_DEPENDS})
    get_property(lower_libraries GLOBAL PROPERTY VANTRY_TEST_LIBS_${lower})
    list(APPEND libraries ${lower_libraries})
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  set_property(GLOBAL PROPERTY VANTRY_TEST_LIBS_${level} ${libraries})
  list(TRANSFORM arg_DEPENDS PREPEND vantrytest)
  list(FILTER sources INCLUDE REGEX "[.]cpp$")
  if(NOT sources)
    # Headers alone: compiled in the tests, with the tests' include path.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir})
    target_link_libraries(${target} INTERFACE ${arg_DEPENDS} ${arg_PUBLIC})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  vantry_uses(${target} ${libraries})
  target_include_directories(${target} PUBLIC ${dir})
  target_link_libraries(${target} PUBLIC ${arg_DEPENDS} ${arg_PUBLIC} Qt6::Test)
  vantry_precompile(${target})
endfunction()

# Test programs of the libraries `LIBS` with the support `SUPPORT`, one a name:
#   vantry_tests(LIBS libraries... [SUPPORT levels...] [QT modules the tests use too...] TESTS names...)
# (test_NAME.cpp in tests/, built into the top of the build tree).
function(vantry_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LIBS;SUPPORT;QT;TESTS")
  set(libraries ${arg_LIBS})
  foreach(level ${arg_SUPPORT})
    get_property(support_libraries GLOBAL PROPERTY VANTRY_TEST_LIBS_${level})
    list(APPEND libraries ${support_libraries})
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  foreach(name ${arg_TESTS})
    set(test_name test_${name})
    add_executable(${test_name} ${PROJECT_SOURCE_DIR}/tests/${test_name}.cpp)
    vantry_uses(${test_name} ${libraries})
    set(support ${arg_SUPPORT})
    list(TRANSFORM support PREPEND vantrytest)
    list(TRANSFORM arg_QT PREPEND Qt6:: OUTPUT_VARIABLE qt_modules)
    target_link_libraries(${test_name} PRIVATE ${support} ${qt_modules} Qt6::Test)
    vantry_precompile(${test_name})
    set_property(GLOBAL APPEND PROPERTY VANTRY_TEST_NAMES ${test_name})
  endforeach()
endfunction()
