#include "generator/c_runtime.h"

#include <stdexcept>

namespace quorb::gen {

namespace {

// The text before `line`, which is taken off with it.
std::string_view cutAt(std::string_view& text, std::string_view line) {
  const std::size_t at = text.find(line);
  if (at == std::string_view::npos) throw std::logic_error("c_runtime.c lacks " + std::string(line));
  const std::string_view before = text.substr(0, at);
  text.remove_prefix(at + line.size());
  return before;
}

CRuntime split() {
  std::string_view text = C_RUNTIME_FILE;
  cutAt(text, "*/\n");  // the file's own comment
  CRuntime r;
  r.prologue = cutAt(text, "#include \"network_constants.h\"\n");
  r.tableTypes = cutAt(text, "#include \"network_tables.h\"\n");
  r.engine = cutAt(text, "#include \"network_tick.h\"\n");
  r.driver = text;
  return r;
}

}  // namespace

const CRuntime& cRuntime() {
  static const CRuntime pieces = split();
  return pieces;
}

}  // namespace quorb::gen
