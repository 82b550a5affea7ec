// What every command-line program of the system shares: the --data option,
// messages on standard error and loading the code tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// Makes `directory` the installation directory for this process.
void UseDataDirectory(const std::string& directory);

// Loads the code tables; prints an error naming `program` and returns false
// when they are not available.
bool LoadCodeTablesOrComplain(const char* program);
// Prints why the code tables did not load: not found, or damaged and how.
void ComplainAboutCodeTables(const char* program);

// A coding named on the command line: what ParseCodingName accepts, or
// "detect" (kCodingDetect) for the coding told from the input's bytes.
std::optional<std::int32_t> ParseCodingChoice(std::string_view name);

// Says on standard error which coding detection chose for `input`.
void ReportDetectedCoding(const char* program, const std::string& input, std::int32_t coding);

// The largest input a tool reads into memory; anything larger is refused.
inline constexpr std::size_t kMaxInputBytes = std::size_t{512} << 20;

// Reads a whole regular file, or standard input for "" or "-", of at most
// kMaxInputBytes; false with errno set (EFBIG when larger, EINVAL for a
// named file that is not a regular file).
bool ReadInput(const std::string& path, std::string& contents);

// Runs a tool's `body` and turns what escapes it into a message naming
// `program` and exit status 1: memory exhausted ("out of memory") or any
// other exception. A tool whose standard output could not be written
// (a full device, a closed descriptor) ends with 1 too.
int GuardedMain(const char* program, int (*body)(int, char**), int argc, char** argv);

// Ends the process with `status` at once, for a tool whose work is done and
// stored: standard output is flushed first (when that fails, the message
// names `program` and the status becomes 1, as in GuardedMain) and the code
// tables are unloaded, so that their shared objects go when this process was
// their last holder. What the tool still holds (a document's lines and
// records, the engine's dictionaries) goes with the process instead of being
// freed piece by piece, and no static object is destroyed. A build with the
// leak checker checks first, so that memory nothing can reach any more is
// still reported.
[[noreturn]] void EndProcessNow(const char* program, int status);

// Writes `data` to a file, or to standard output for "" or "-".
bool WriteOutput(const std::string& path, const std::string& data);

}  // namespace tools
