# Sanitizer and fuzzer builds. The flags go on every target, googletest
# included, so a finding anywhere in a test program fails that test.

set(QUILLORY_SANITIZE "" CACHE STRING
    "Runtime checks for every target: empty, address,undefined or thread")
option(QUILLORY_FUZZERS "Build the libFuzzer programs in fuzz/ (clang)" OFF)
option(QUILLORY_BENCHMARKS
       "Build bench/: its Google Benchmark library is neither instrumented nor clang-built" ON)

if(QUILLORY_SANITIZE)
  # -O1 keeps the tests quick and the stacks readable.
  add_compile_options(-fsanitize=${QUILLORY_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=${QUILLORY_SANITIZE})
  if(QUILLORY_SANITIZE MATCHES "address")
    # Bounds checks inside std::string and std::vector as well.
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
  endif()
endif()

if(QUILLORY_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILLORY_FUZZERS needs clang (libFuzzer)")
  endif()
  if(NOT QUILLORY_SANITIZE MATCHES "address")
    message(FATAL_ERROR "QUILLORY_FUZZERS needs QUILLORY_SANITIZE=address,undefined")
  endif()
  # Coverage feedback from the libraries under test; only the fuzz programs
  # link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# What the sanitizer runtimes do when a test program runs: stop at the first
# finding with a stack, and report leaks.
set(QUILLORY_SANITIZER_ENV "")
if(QUILLORY_SANITIZE MATCHES "address")
  list(APPEND QUILLORY_SANITIZER_ENV
       "ASAN_OPTIONS=set:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1")
endif()
if(QUILLORY_SANITIZE MATCHES "undefined")
  list(APPEND QUILLORY_SANITIZER_ENV "UBSAN_OPTIONS=set:print_stacktrace=1:halt_on_error=1")
endif()
if(QUILLORY_SANITIZE MATCHES "thread")
  list(APPEND QUILLORY_SANITIZER_ENV "TSAN_OPTIONS=set:halt_on_error=1:second_deadlock_stack=1")
endif()

# Gives every test of the calling directory the sanitizer environment: the
# tests added there with add_test at the directory's end, and those
# googletest discovers at test time through an include file read after
# googletest's own (it names them in <target>_TESTS).
function(quillory_sanitizer_env_here)
  if(NOT QUILLORY_SANITIZER_ENV)
    return()
  endif()
  get_property(scheduled DIRECTORY PROPERTY QUILLORY_SANITIZER_ENV_SCHEDULED)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY QUILLORY_SANITIZER_ENV_SCHEDULED TRUE)
    cmake_language(DEFER CALL quillory_sanitizer_env_apply)
  endif()
endfunction()

function(quillory_sanitizer_env_apply)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 ${QUILLORY_SANITIZER_ENV})
  endif()
endfunction()

function(quillory_sanitizer_env_discovered target)
  if(NOT QUILLORY_SANITIZER_ENV)
    return()
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_sanitizer_env.cmake")
  file(WRITE "${script}"
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION\n"
       "                       [==[${QUILLORY_SANITIZER_ENV}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
