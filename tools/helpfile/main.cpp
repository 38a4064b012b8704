// helpfile SOURCE OUTPUT: checks the help text source and writes quorb.hlp from it. On a problem it
// names each one with its source line, writes nothing, removes an old OUTPUT and fails.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "helpfile/help_source.h"

namespace fs = std::filesystem;

namespace {

// Binary mode hands over the bytes unchanged; an empty file is read as empty text and is no error
// here.
bool readText(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes to a neighbour such as "quorb.hlp.new~" and renames it over the target, so a failed write
// leaves the old file as it was.
bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path temporary = path;
  temporary += ".new~";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that could not be opened, since the stream has then already failed.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  // The block above has closed the stream by now; some systems refuse to rename an open file.
  fs::rename(temporary, path, ec);
  return !ec;
}

void report(const std::string& source, const quorb::helpfile::Problem& problem) {
  std::cerr << source;
  if (problem.sourceLine > 0) std::cerr << ':' << problem.sourceLine;
  std::cerr << ": error: " << problem.message << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: helpfile SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source = argv[1];
  const fs::path output = argv[2];
  std::string text;
  if (!readText(source, text)) {
    std::cerr << source << ": error: cannot be read\n";
    return 1;
  }
  const auto result = quorb::helpfile::buildHelpFile(text);
  if (!result.problems.empty()) {
    for (const auto& problem : result.problems) report(source, problem);
    std::error_code ec;
    // An old output left here could pass for the result of this source. With ec, a missing file is
    // no error and nothing is thrown.
    fs::remove(output, ec);
    std::cerr << source << ": " << result.problems.size() << " problem(s); " << output.string() << " not written\n";
    return 1;
  }
  if (!writeBytes(output, result.file)) {
    std::cerr << output.string() << ": error: cannot be written\n";
    return 1;
  }
  return 0;
}
