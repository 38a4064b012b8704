# Writes the C file SOURCE into the C++ file OUTPUT as the text quorb::gen::C_RUNTIME_FILE.
#   cmake -DSOURCE=generator/c_runtime.c -DOUTPUT=c_runtime_file.cpp -P generator/embed_c_runtime.cmake
cmake_minimum_required(VERSION 3.24)
file(READ ${SOURCE} text)
if(text MATCHES "\\)quorb_c\"")
  message(FATAL_ERROR "${SOURCE} holds the end of the raw string that embeds it: )quorb_c\"")
endif()
file(WRITE ${OUTPUT}.new
  "// Made from ${SOURCE} by embed_c_runtime.cmake.\n"
  "#include \"generator/c_runtime.h\"\n\n"
  "namespace quorb::gen {\n\n"
  "const std::string_view C_RUNTIME_FILE = R\"quorb_c(${text})quorb_c\";\n\n"
  "}  // namespace quorb::gen\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
