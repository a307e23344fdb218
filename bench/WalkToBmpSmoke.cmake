# walk_to_bmp writes a whole BMP of 641 x 505 for a short walk, and fails
# with a message when it cannot write. EMULATOR runs it where it is built for
# another system (Wine for Windows).
file(REMOVE ${OUT})
execute_process(COMMAND ${EMULATOR} ${TOOL} 20 ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "walk_to_bmp failed: ${rc}")
endif()
file(READ ${OUT} header LIMIT 26 HEX)
string(SUBSTRING "${header}" 0 4 magic)
string(SUBSTRING "${header}" 36 8 width)
string(SUBSTRING "${header}" 44 8 height)
if(NOT magic STREQUAL "424d" OR NOT width STREQUAL "81020000" OR NOT height STREQUAL "f9010000")
  message(FATAL_ERROR "not a 641 x 505 BMP: ${header}")
endif()
execute_process(COMMAND ${EMULATOR} ${TOOL} 20 ${OUT}/no/such/folder/x.bmp RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "Cannot create file")
  message(FATAL_ERROR "walk_to_bmp should fail on a path it cannot write: ${rc} ${err}")
endif()
