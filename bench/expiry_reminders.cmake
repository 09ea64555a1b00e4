# The own system's expiry reminders planned for a large reseller's held views over the sample
# backend on 127.0.0.1: the longest stall of the event loop while they are filed.
orvex_add_bench(bench_expiry_reminders SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_expiry_reminders.cpp
  LIBS orvex_shell orvex_data orvex_test_support orvex_sample_backend_lib Qt6::Test)
