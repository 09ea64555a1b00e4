# The device cards' pictures: detecting the models of 500 devices with a cold memo, and a card
# rebuilt with a known candidate list drawing its picture in its first frame.
orvex_add_bench(bench_device_pictures SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_device_pictures.cpp
  LIBS orvex_devices_ui orvex_assets)
