// Command-line options as the C library parses them, in argument order, so
// that an option can apply to the arguments after it.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct OptionDefinition {
  const char* name;  // the long name, without "--"
  bool takes_value;
  int code;             // not 0, and no character that is some option's short name
  char short_name = 0;  // its one-letter form ('h' for -h), or none
};

struct ParsedArgument {
  int code;  // 0 for an argument that is no option
  std::string value;
};

struct ParsedCommandLine {
  std::vector<ParsedArgument> arguments;
  std::string error;  // empty when every argument was understood
};

// args without the program's name; "--" ends the options.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<OptionDefinition>& options);

}  // namespace platform
