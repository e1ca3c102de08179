# The device library's sources, relative to marklink/: read by the library's
# own build and by the fuzz build, which compiles them with instrumentation.
set(MARKLINK_SOURCES
  state.cpp
  traffic_log.cpp
  poll_wait.cpp
  transport_usb.cpp
  transport_serial.cpp
  connection.cpp
  protocol.cpp
  command.cpp
  status.cpp
  status_table.cpp
  mark_tables.cpp
  commands_sheet.cpp
  commands_barcode.cpp
  commands_printer.cpp
  commands_detection.cpp
  commands_operation.cpp
  commands_diagnostics.cpp
  commands_motor.cpp
  commands_firmware.cpp
)
