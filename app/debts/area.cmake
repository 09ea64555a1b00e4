# The reports lay out their PDF with Qt's text layout (Qt GUI, no widgets) in the report fonts, copied
# at configure time from the system's Noto fonts into the area's resources; the screens preview them.
target_link_libraries(orvex_debts PUBLIC Qt6::Gui)
set(ORVEX_REPORT_FONT_DIR "/usr/share/fonts/truetype/noto" CACHE PATH "Folder of the Noto Naskh Arabic fonts")
set(report_fonts)
foreach(face Regular Bold)
  set(font_source ${ORVEX_REPORT_FONT_DIR}/NotoNaskhArabic-${face}.ttf)
  if(NOT EXISTS ${font_source})
    message(FATAL_ERROR "The report font ${font_source} is missing: install the Debian package fonts-noto-core "
                        "(scripts/install-deps.sh) or set ORVEX_REPORT_FONT_DIR")
  endif()
  configure_file(${font_source} ${CMAKE_BINARY_DIR}/report_fonts/assets/fonts/NotoNaskhArabic-${face}.ttf COPYONLY)
  list(APPEND report_fonts ${CMAKE_BINARY_DIR}/report_fonts/assets/fonts/NotoNaskhArabic-${face}.ttf)
endforeach()
qt_add_resources(orvex_debts "orvex_report_fonts" PREFIX "/" BASE ${CMAKE_BINARY_DIR}/report_fonts FILES ${report_fonts})

target_link_libraries(orvex_debts_ui PUBLIC Qt6::Pdf Qt6::PdfWidgets)
