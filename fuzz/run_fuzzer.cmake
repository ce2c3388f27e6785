# Runs one fuzzer for SECONDS with seed 1 on a fresh copy of SEEDS in
# SCRATCH and prints its summary; fails with the fuzzer's report otherwise.
# cmake -DFUZZER=... -DSEEDS=... -DSCRATCH=... -DSECONDS=... -P run_fuzzer.cmake

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/corpus" "${SCRATCH}/artifacts")
file(GLOB seeds "${SEEDS}/*")
file(COPY ${seeds} DESTINATION "${SCRATCH}/corpus")

math(EXPR limit "${SECONDS} + 120")
execute_process(
  COMMAND "${FUZZER}" -seed=1 -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${SCRATCH}/artifacts/ "${SCRATCH}/corpus"
  WORKING_DIRECTORY "${SCRATCH}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  TIMEOUT ${limit})

string(REGEX MATCHALL "(Done [0-9]+ runs in [0-9]+ second\\(s\\)|stat::[a-z_]+: *[0-9]+)" summary "${out}")
get_filename_component(name "${FUZZER}" NAME)
if(NOT status EQUAL 0)
  file(GLOB artifacts "${SCRATCH}/artifacts/*")
  message(FATAL_ERROR "${name} failed (${status}); inputs kept: ${artifacts}\n${out}")
endif()
foreach(line IN LISTS summary)
  message(STATUS "${name}: ${line}")
endforeach()
