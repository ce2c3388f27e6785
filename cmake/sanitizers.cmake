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
