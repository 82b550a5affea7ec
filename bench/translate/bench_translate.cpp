// tavo-translate on a document of many lines against the translation engine
// called in a loop on the same lines, in one run. Each side is a whole
// process as a user starts it, and the two take turns so that a change in
// the machine's load falls on both alike:
//
//   tavo-translate  start-up, reading the document, the translation run
//                   (the document's worker, one piece a line), writing the
//                   target and map files
//   engine loop     start-up, reading the same file, tavo_translate on each
//                   line with the output block the run gives it
//
// Prints both median times, the ratio engine loop / tavo-translate (the
// goal is at least 0.9) and what tavo-translate adds to a line.
//
//   bench_translate [--data DIR] [--rounds N] [--lines N] [--tool PROGRAM] TEXT.utf8
//   bench_translate --engine-loop FILE DIR   (the peer's own run)
//
// TEXT.utf8 holds Japanese text, one sentence a line; its first N lines
// (10,000 by default) are the document, in the internal code. PROGRAM is the
// tavo-translate to run (by default the one of this build). --compare OTHER
// runs another tavo-translate (an older build's) in the same rounds, on a
// copy of the document of its own, prints its time and ratio too, and checks
// that both wrote the same target and map files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "platform/machine_settings.h"
#include "tavo/tavo_libraries.h"

extern char** environ;

namespace {

// The peer: every line of `path` (internal code, CR LF or LF after each)
// through the engine, as a run hands it over.
int EngineLoop(const char* path, const char* dataDir) {
  // The engine finds its data where tavo-translate --data tells it.
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bench_translate: cannot read '%s'\n", path);
    return 1;
  }
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  tavo_use_tm(0);
  std::vector<char> block;
  std::size_t units = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    const std::size_t size = std::max<std::size_t>(2 * line.size(), 1024);
    block.assign(size, 0);
    unit* list = nullptr;
    tavo_translate(line.c_str(), block.data(), static_cast<std::int32_t>(size), &list);
    for (const unit* u = list; u != nullptr && u->src_offset != -1; ++u) ++units;
  }
  // Something of the result leaves the process, so no call is optimised out.
  std::fprintf(stderr, "%zu units\n", units);
  return 0;
}

// Runs `argv` with its standard error on /dev/null; milliseconds, or -1 when
// it failed.
double RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_translate [--data DIR] [--rounds N] [--lines N] [--tool PROGRAM] "
               "[--compare OTHER] TEXT.utf8\n"
               "       bench_translate --engine-loop FILE DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--engine-loop") == 0) return EngineLoop(argv[2], argv[3]);
  std::string dataDir = TAVO_BENCH_DATA_DIR;
  int rounds = 5;
  int lines = 10000;
  const char* textPath = nullptr;
  std::string program = TAVO_TRANSLATE;
  std::string other;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
      lines = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--tool") == 0 && i + 1 < argc) {
      program = argv[++i];
    } else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc) {
      other = argv[++i];
    } else if (argv[i][0] != '-' && textPath == nullptr) {
      textPath = argv[i];
    } else {
      return Usage();
    }
  }
  if (textPath == nullptr) return Usage();

  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded != 1) {
    std::fprintf(stderr, "bench_translate: no code tables in '%s'\n", dataDir.c_str());
    return 1;
  }
  // The document: the text's first lines in the internal code, CR LF after each.
  std::ifstream in(textPath, std::ios::binary);
  std::string document;
  int taken = 0;
  for (std::string line; taken < lines && std::getline(in, line); ++taken) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    document += theCodeTables.ToInternal(line, kCodingUtf8) + "\r\n";
  }
  if (taken == 0) {
    std::fprintf(stderr, "bench_translate: no lines in '%s'\n", textPath);
    return 1;
  }
  char dir[] = "/tmp/bench_translate.XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string file = std::string(dir) + "/bench.jpn";
  std::ofstream(file, std::ios::binary) << document;
  // The other tool works on a copy in a folder of its own, so that each
  // finds the target and map files of its own last round.
  const std::string otherDir = std::string(dir) + "/other";
  const std::string otherFile = otherDir + "/bench.jpn";
  if (!other.empty()) {
    if (mkdir(otherDir.c_str(), 0700) != 0) return 1;
    std::ofstream(otherFile, std::ios::binary) << document;
  }

  const std::vector<std::string> tool = {program, "--data", dataDir, file};
  const std::vector<std::string> otherTool = {other, "--data", dataDir, otherFile};
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  const std::vector<std::string> loop = {std::string(self, static_cast<std::size_t>(n)),
                                         "--engine-loop", file, dataDir};

  std::vector<double> toolTimes;
  std::vector<double> loopTimes;
  std::vector<double> otherTimes;
  // The first runs are not timed: caches.
  bool failed =
      RunProcess(tool) < 0 || RunProcess(loop) < 0 || (!other.empty() && RunProcess(otherTool) < 0);
  for (int i = 0; i < rounds && !failed; ++i) {
    toolTimes.push_back(RunProcess(tool));
    loopTimes.push_back(RunProcess(loop));
    failed = toolTimes.back() < 0 || loopTimes.back() < 0;
    if (!other.empty()) {
      otherTimes.push_back(RunProcess(otherTool));
      failed = failed || otherTimes.back() < 0;
    }
  }
  bool same = true;
  if (!other.empty() && !failed) {
    for (const char* name : {"/bench.chn", "/bench.map"}) {
      same = same && ReadFile(std::string(dir) + name) == ReadFile(otherDir + name);
    }
  }
  for (const std::string& folder : {otherDir, std::string(dir)}) {
    for (const char* name : {"/bench.jpn", "/bench.chn", "/bench.map"}) {
      std::remove((folder + name).c_str());
    }
    rmdir(folder.c_str());
  }
  if (failed) {
    std::fprintf(stderr, "bench_translate: %s%s%s or the engine loop failed\n", program.c_str(),
                 other.empty() ? "" : ", ", other.c_str());
    return 1;
  }
  const double toolMs = Median(toolTimes);
  const double loopMs = Median(loopTimes);
  std::printf("%d lines, %d rounds (median times of whole processes)\n", taken, rounds);
  std::printf("engine in a loop  %9.1f ms\n", loopMs);
  std::printf("tavo-translate    %9.1f ms\n", toolMs);
  if (!other.empty()) std::printf("%s  %9.1f ms\n", other.c_str(), Median(otherTimes));
  std::printf("ratio engine loop / tavo-translate  %.2f  (goal >= 0.9)\n", loopMs / toolMs);
  std::printf("tavo-translate adds %.1f us a line\n", (toolMs - loopMs) * 1000 / taken);
  if (!other.empty()) {
    std::printf("ratio engine loop / %s  %.2f\n", other.c_str(), loopMs / Median(otherTimes));
    std::printf("ratio %s / tavo-translate  %.2f\n", other.c_str(), Median(otherTimes) / toolMs);
    std::printf("target and map files %s\n", same ? "the same" : "DIFFER");
    if (!same) return 1;
  }
  return 0;
}
