# Start-up parsing of large caches and the store's write of the subscriber cache.
orvex_add_bench(bench_core SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core_bench.cpp
  LIBS orvex_session orvex_debts orvex_subscribers Qt6::Widgets)
