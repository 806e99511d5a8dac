# One static library per src/<folder>. Sources are found by glob so that a new
# file needs no edit here; CONFIGURE_DEPENDS re-runs configuration when files
# appear. A folder without sources yet produces no target, and layers that do
# not exist yet are left out of the link line.
set(KORVEL_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Network Qt6::Charts)

set(KORVEL_LIBRARIES "" CACHE INTERNAL "")

function(korvel_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/src/${name}/*.h
       ${CMAKE_SOURCE_DIR}/src/${name}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h|qrc)$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    return()
  endif()
  add_library(korvel_${name} STATIC ${sources})
  target_include_directories(korvel_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(korvel_${name} PUBLIC
      KORVEL_VERSION="${PROJECT_VERSION}")
  target_compile_options(korvel_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  set(deps "")
  foreach(dep IN LISTS ARGN)
    if(TARGET korvel_${dep})
      list(APPEND deps korvel_${dep})
    endif()
  endforeach()
  target_link_libraries(korvel_${name} PUBLIC ${deps} ${KORVEL_QT_LIBS} ZLIB::ZLIB)
  set(KORVEL_LIBRARIES ${KORVEL_LIBRARIES} korvel_${name} CACHE INTERNAL "")
endfunction()

# Every tests/<folder>/*_test.cpp is its own test program, linked with that
# folder's library (and so with the layers below it) and the shared test main.
function(korvel_tests name)
  if(NOT TARGET korvel_${name})
    return()
  endif()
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
