#include "platform/command_line.h"

#include <getopt.h>

namespace platform {

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<OptionDefinition>& options) {
  ParsedCommandLine parsed;
  std::vector<option> long_options;
  for (const OptionDefinition& definition : options)
    long_options.push_back({definition.name,
                            definition.takes_value ? required_argument : no_argument, nullptr,
                            definition.code});
  long_options.push_back({nullptr, 0, nullptr, 0});
  // "-": every argument in its place; ":": a missing value is told apart.
  std::string short_options = "-:";
  for (const OptionDefinition& definition : options) {
    if (definition.short_name == 0) continue;
    short_options += definition.short_name;
    if (definition.takes_value) short_options += ':';
  }

  std::string program = "tozuk";
  std::vector<char*> argv{program.data()};
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  optind = 0;
  opterr = 0;
  int argc = static_cast<int>(argv.size()) - 1;
  for (;;) {
    // An element of short options is read a letter at a time: while one is
    // left in it, optind stays on it.
    const int element = optind == 0 ? 1 : optind;
    int code =
        ::getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    for (const OptionDefinition& definition : options)
      if (definition.short_name != 0 && code == definition.short_name) code = definition.code;
    if (code == -1) break;
    if (code == 1) {
      parsed.arguments.push_back({0, optarg});
    } else if (code == '?' || code == ':') {
      std::string offending = argv[optind > element ? optind - 1 : element];
      if (code == ':') {
        parsed.error = "option " + offending + " needs a value";
      } else {
        parsed.error = "unknown option " + offending;
        // A name that begins with "-", as a file's may.
        if (!offending.starts_with("--") && offending.size() > 2)
          parsed.error += " (a file of that name is given as ./" + offending + " or after --)";
      }
      return parsed;
    } else {
      parsed.arguments.push_back({code, optarg != nullptr ? optarg : ""});
    }
  }
  for (int i = optind; i < argc; ++i) parsed.arguments.push_back({0, argv[i]});
  return parsed;
}

}  // namespace platform
