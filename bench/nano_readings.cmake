# The Nano readings notifier's bookkeeping while a list of 20,000 scrolls fast, against the sample
# backend on 127.0.0.1.
orvex_add_bench(bench_nano_readings SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_nano_readings.cpp
  LIBS orvex_nano orvex_session orvex_sample_backend_lib)
