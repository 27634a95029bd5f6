// Helpers shared by the unit tests: a UTF-8 encoder of their own, source files, input read in
// small pieces, captured output, console text split into lines, and a project loaded from
// text in memory.
#pragma once
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/fd_input.h"
#include "driver/run.h"
#include "elements/plc.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"

// Written independently of the code under test, so that cases built with it check the
// code's own decoding.
inline std::string EncodeUtf8(char32_t cp) {
  std::string s;
  const auto add = [&](uint32_t bits) { s.push_back(static_cast<char>(bits & 0xFF)); };
  if (cp < 0x80) {
    add(cp);
  } else if (cp < 0x800) {
    add(0xC0 | (cp >> 6));
    add(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    add(0xE0 | (cp >> 12));
    add(0x80 | ((cp >> 6) & 0x3F));
    add(0x80 | (cp & 0x3F));
  } else {
    add(0xF0 | (cp >> 18));
    add(0x80 | ((cp >> 12) & 0x3F));
    add(0x80 | ((cp >> 6) & 0x3F));
    add(0x80 | (cp & 0x3F));
  }
  return s;
}

// A file of the source tree, by its path from the top folder, read whole.
inline std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Text handed out at most `piece` bytes per read, as a slow pipe would; with a failure set,
// the read after `failAfter` bytes fails with it instead.
class ChoppedSource : public ByteSource {
 public:
  ChoppedSource(std::string text, size_t piece) : text_(std::move(text)), piece_(piece) {}
  void FailAfter(size_t bytes, ReadResult result, std::string reason) {
    failAfter_ = bytes;
    failure_ = result;
    reason_ = std::move(reason);
  }
  ReadResult Read(char* into, size_t capacity, size_t& got, std::string& reason) override {
    got = 0;
    if (pos_ >= failAfter_) {
      reason = reason_;
      return failure_;
    }
    got = text_.copy(into, std::min({capacity, piece_, failAfter_ - pos_}), pos_);
    pos_ += got;
    return ReadResult::kRead;
  }

 private:
  std::string text_;
  size_t piece_;
  size_t pos_ = 0;
  size_t failAfter_ = std::string::npos;
  ReadResult failure_ = ReadResult::kRead;
  std::string reason_;
};

// Files in memory whose reads come in pieces of `piece` bytes and may fail part way.
class ChoppedFileSystem : public MemoryFileSystem {
 public:
  explicit ChoppedFileSystem(size_t piece) : piece_(piece) {}
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    const auto file = files.find(path);
    if (file == files.end()) return MemoryFileSystem::OpenForReading(path);
    auto source = std::make_unique<ChoppedSource>(file->second, piece_);
    if (failAfter) source->FailAfter(*failAfter, failure, reason);
    return source;
  }

  std::optional<size_t> failAfter;
  ReadResult failure = ReadResult::kFailed;
  std::string reason;

 private:
  size_t piece_;
};

// A writer whose bytes the test takes piece by piece.
struct CapturedOutput {
  // Everything written since the last call.
  std::string TakeOutput() {
    out.Flush();
    std::string text = std::move(sink.text);
    sink.text.clear();
    return text;
  }

  StringSink sink;
  LineWriter out{sink};
};

// Splits at CR LF; text after the last CR LF (a label still waiting for its line) is kept as
// the last piece.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A fresh project, read from text by the loader's own line loop or by the 2.0 reader.
class LoadedProject {
 public:
  bool Load(std::string content) {
    LineReader sr(std::move(content), console, "blink.ld");
    const bool result = plc.LoadFromLines(sr);
    chip = sr.mcuOldFormat0_1;
    console.Flush();
    return result;
  }
  // The same from a 2.0 text.
  bool Load2_0(std::string content) {
    LineReader sr(std::move(content), console, "blink.ld2");
    const bool result = plc.LoadFrom2_0(sr);
    console.Flush();
    return result;
  }
  std::vector<std::string> ConsoleLines() {
    console.Flush();
    return SplitCrLf(consoleSink.text);
  }

  StringSink consoleSink;
  LineWriter console{consoleSink};
  PLC plc{console};
  int32_t chip = 0;  // the catalogue entry the last load ended with
};

// What one run of the tool did, in memory: its exit code, standard output and error, and
// the files as they are afterwards.
struct ToolRun {
  int exitCode = 0;
  std::string out;
  std::string err;
  MemoryFileSystem files;
};

// Runs the tool (or another program's run function) as `main` does, on files in memory and
// empty standard input.
inline ToolRun RunTool(std::vector<std::string> args, MemoryFileSystem files,
                       int (*program)(const std::vector<std::string>&, RunEnvironment&) = Run) {
  ToolRun run;
  run.files = std::move(files);
  StringSink out, err;
  StringInput in;
  RunEnvironment env{run.files, out, err, in};
  run.exitCode = program(args, env);
  run.out = std::move(out.text);
  run.err = std::move(err.text);
  return run;
}

// The no-argument run on `source` as blink.ld.
inline ToolRun RunOnBlink(std::string source) {
  MemoryFileSystem files;
  files.files["blink.ld"] = std::move(source);
  return RunTool({}, std::move(files));
}

// A leaf that overrides none of the element operations, so they reach their base versions;
// only its kind must be given.
class PlainLeaf : public ELEM_LEAF {
 public:
  using ELEM_LEAF::ELEM_LEAF;
  Kind kind() const override { return Kind::kComment; }
};
