# Shared build settings: warnings and one way to declare a test program.

function(quillory_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion
                         # A switch over an enum that misses a value (a new kernel
                         # or test kind) does not build.
                         -Werror=switch
                         # A row of a table that misses a field does not build.
                         -Werror=missing-field-initializers)
endfunction()

# quillory_add_test(NAME SOURCES ... [LIBS ...])
# Natively each test case becomes its own CTest entry. Under Wine a program
# start costs about 0.3 s, so there the whole program is one entry.
function(quillory_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  quillory_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

# quillory_set_locale(TEST LOCALE): runs TEST with LC_ALL=LOCALE.UTF-8.
# Wine keeps the user locale in the prefix's registry and rewrites it when a
# program starts under another LC_ALL, so there such a test runs alone.
function(quillory_set_locale test locale)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "LC_ALL=${locale}.UTF-8")
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
