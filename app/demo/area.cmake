# The sector tool's sample answers, one JSON document read at the first use.
qt_add_resources(orvex_demo "orvex_demo_fixtures" PREFIX "/demo" BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${CMAKE_CURRENT_LIST_DIR}/sector_fix_fixture.json)
