// What every command-line program of the system shares: the --data option,
// messages on standard error and loading the code tables.
#pragma once

#include <string>

namespace tools {

// Makes `directory` the installation directory for this process.
void UseDataDirectory(const std::string& directory);

// Loads the code tables; prints an error naming `program` and returns false
// when they are not available.
bool LoadCodeTablesOrComplain(const char* program);
// Prints why the code tables did not load: not found, or damaged and how.
void ComplainAboutCodeTables(const char* program);

// Reads a whole file, or standard input for "" or "-".
bool ReadInput(const std::string& path, std::string& contents);

// Writes `data` to a file, or to standard output for "" or "-".
bool WriteOutput(const std::string& path, const std::string& data);

}  // namespace tools
