# Builds the reader fuzzer with clang's libFuzzer and AddressSanitizer, then runs
# it for a short, fixed time on a copy of the seed corpus.
file(MAKE_DIRECTORY ${WORK}/corpus)
file(GLOB seeds ${CORPUS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)
string(REPLACE "|" ";" source_list "${SOURCES}")
execute_process(
  COMMAND ${CLANGXX} -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
          -I${INCLUDES} -I${INCLUDES}/.. ${HARNESS} ${source_list} -o ${WORK}/request_reader_fuzz
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the fuzzer failed")
endif()
execute_process(
  COMMAND ${WORK}/request_reader_fuzz -max_total_time=20 -max_len=4096 -timeout=10 -rss_limit_mb=2048
          -print_final_stats=1 ${WORK}/corpus
  RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the fuzzer found a fault")
endif()
