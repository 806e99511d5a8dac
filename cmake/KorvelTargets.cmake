# One static library per src/<folder>. Sources are found by glob so that a new
# file needs no edit here; CONFIGURE_DEPENDS re-runs configuration when files
# appear. Each library states its link line:
#   korvel_library(<folder> [USES <korvel layers>...]
#                  [PUBLIC <Qt modules in its headers>...]
#                  [PRIVATE <Qt modules only in its sources>...]
#                  [LIBS <other libraries>...])
# A layer or Qt module that does not exist stops the configuration.

# Every Qt module the program and the tests use; tests link them all.
set(KORVEL_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Network Qt6::Charts)

set(KORVEL_LIBRARIES "" CACHE INTERNAL "")

function(korvel_qt_targets out)
  set(targets "")
  foreach(module IN LISTS ARGN)
    if(NOT TARGET Qt6::${module})
      message(FATAL_ERROR "korvel_library: Qt module ${module} was not found by find_package(Qt6)")
    endif()
    list(APPEND targets Qt6::${module})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(korvel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PUBLIC;PRIVATE;LIBS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "korvel_library(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/src/${name}/*.h
       ${CMAKE_SOURCE_DIR}/src/${name}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h|qrc)$")
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    message(FATAL_ERROR "korvel_library(${name}): src/${name} holds no sources")
  endif()
  set(deps "")
  foreach(dep IN LISTS arg_USES)
    if(NOT TARGET korvel_${dep})
      message(FATAL_ERROR "korvel_library(${name}): layer '${dep}' is not a library declared before it")
    endif()
    list(APPEND deps korvel_${dep})
  endforeach()
  korvel_qt_targets(public_qt ${arg_PUBLIC})
  korvel_qt_targets(private_qt ${arg_PRIVATE})

  add_library(korvel_${name} STATIC ${sources})
  target_include_directories(korvel_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(korvel_${name} PUBLIC
      KORVEL_VERSION="${PROJECT_VERSION}")
  target_compile_options(korvel_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_link_libraries(korvel_${name} PUBLIC ${deps} ${public_qt} PRIVATE ${private_qt} ${arg_LIBS})
  set(KORVEL_LIBRARIES ${KORVEL_LIBRARIES} korvel_${name} CACHE INTERNAL "")
endfunction()

# Every tests/<folder>/*_test.cpp is its own test program, linked with that
# folder's library (and so with the layers below it) and the shared test main.
function(korvel_tests name)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*_support.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/${name}/*_support.h)
  foreach(t IN LISTS tests)
    get_filename_component(base ${t} NAME_WE)
    set(exe test_${name}_${base})
    add_executable(${exe} ${t} ${helpers})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE korvel_${name} korvel_testmain)
    add_test(NAME ${name}.${base} COMMAND ${exe})
    set_tests_properties(${name}.${base} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_DEMO_DB=${KORVEL_DEMO_DB};KORVEL_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;KORVEL_BIN_DIR=${KORVEL_BIN_DIR};LC_ALL=C.UTF-8"
        TIMEOUT 300)
    if(TARGET korvel_demo_db)
      add_dependencies(${exe} korvel_demo_db)
    endif()
  endforeach()
endfunction()
