orvex_add_bench(bench_controller SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_controller.cpp
  LIBS orvex_session Qt6::Widgets)
