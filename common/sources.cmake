# The shared floor's sources, relative to common/: read by its own build
# and by the fuzz build, which compiles them with instrumentation.
set(COMMON_SOURCES
  atomic_file.cpp
  bounded_read.cpp
  core_dumps.cpp
  errors.cpp
  ini_file.cpp
  messages.cpp
  out_of_memory.cpp
  program_files.cpp
  sjis.cpp
  text_file.cpp
  write_all.cpp
)
