orvex_add_bench(bench_controller SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_controller.cpp
  LIBS orvex_session orvex_shell_logic Qt6::Widgets)
