/*
 * Runs an order given on the command line, from its words to an exit status, without a window.
 * ParseSendArguments turns the words into a SendOptions; for --again, OptionsOfEarlierOrder fills
 * another one from the history and the same words are parsed over it. RunSendCommand then checks
 * the files, loads the records and puts the instructions and the billing into the customer record,
 * which is the state the later steps share. The dispatch::Order is built from that record, so both
 * must be in it before SendOrder runs. A failure on the way ends the run with the status for a
 * usage error or for an order not delivered.
 */
#include "shell/app/send_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "base/document_kind.h"
#include "base/paths.h"
#include "base/text_helpers.h"
#include "convert/conversion.h"
#include "dispatch/deliveries.h"
#include "dispatch/diskette_channel.h"
#include "order/order_rules.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/port_names.h"
#include "resources/string_table.h"
#include "shell/app/console_front.h"
#include "shell/app/instance_data.h"
#include "shell/app/program_records.h"

namespace shell {

// Printed as it stands for --help. It repeats facts that the code below holds on its own: the
// option names of kOptions, the range 0 to 999 of ParseMix, the words Choice accepts and the exit
// statuses. A change to one of those needs the same change here.
const char kSendUsage[] =
    "usage: tozuk send [options] [--mix LIST] FILE... [--mix LIST FILE...]\n"
    "Sends the files as one order, with the settings, customer data and billing\n"
    "method of ~/.config/tozuk/TOZUK.INI.\n"
    "  --via modem|diskette     how the order goes (default: modem)\n"
    "  --to DIR                 the delivery directory (default: the stored DiskPath)\n"
    "  --mix LIST               the mix of the files named after it, until the next\n"
    "                           --mix: comma-separated slides=N, transparencies=N,\n"
    "                           prints=N, lasers=N, option1=N, option2=N, option3=N\n"
    "                           (0 to 999; names not given are 0); before any --mix\n"
    "                           a file gets slides=1\n"
    "  --return courier|mail|pickup\n"
    "                           how the slides come back (default pickup)\n"
    "  --priority standard|rush (default standard)\n"
    "  --glass-mounts           glass mounts (default without)\n"
    "  --po TEXT, --rush-code TEXT, --services TEXT\n"
    "                           the order's instructions (a newline in TEXT is a line\n"
    "                           break; --po defaults to the one config set po stored)\n"
    "  --courier NAME, --courier-account TEXT\n"
    "                           the courier (default: the stored courier)\n"
    "  --compress, --no-compress\n"
    "                           override the stored compression switch for this order\n"
    "  --card-stdin             for card billing: read the card number and the\n"
    "                           expiration (MMYY) as two lines of standard input;\n"
    "                           without it they are asked on the terminal, unechoed\n"
    "  --port PORT              the port of this modem order (COMn:, a device path,\n"
    "                           tcp:HOST:PORT or tls:HOST:PORT)\n"
    "  --destination NAME       the destination of the directory this order dials\n"
    "  --verbose                a line on standard error for each stage and file\n"
    "  --quiet                  nothing but what failed (no summary, no progress)\n"
    "  --replace                a local delivery directory that holds an earlier\n"
    "                           order: delete that order's files first (without it\n"
    "                           the order is refused)\n"
    "  --again ID               the files of order ID of the history (tozuk history),\n"
    "                           with their mixes, its instructions and its way;\n"
    "                           options given beside it win. Refused when a file\n"
    "                           changed since.\n"
    "  --changed-ok             with --again: send changed files as they are now and\n"
    "                           leave out missing ones\n"
    "  --no-preflight           send without checking the files first (by default\n"
    "                           each must start as PostScript and Ghostscript must\n"
    "                           render it whole, each page within 10 s of processor\n"
    "                           time, or the order is refused)\n"
    "  --keep-converted DIR     keep in DIR the PostScript that was made of each\n"
    "                           document and sent\n"
    "  -h, --help               this help\n"
    "A PDF file (.pdf) or a presentation (.odp, .pptx, .ppt, .key) is made into\n"
    "PostScript before it is checked and sent, by Ghostscript (a presentation by\n"
    "LibreOffice Impress first, Debian package libreoffice-impress-nogui); your file\n"
    "is never changed, and --no-preflight still converts it.\n"
    "Exit status: 0 every file delivered, 1 the order refused or not completely\n"
    "delivered, 2 a usage error, 130 cancelled by Ctrl+C (143 by SIGTERM, 129 by\n"
    "SIGHUP, which cancel as Ctrl+C does).\n";

const char kDesktopUsage[] =
    "usage: tozuk [DIRECTORY | FILE]   the desktop program, listing the directory\n"
    "       tozuk send --help          sending an order without windows\n"
    "       tozuk config --help        the settings of an order, without windows\n"
    "       tozuk history --help       the orders sent, and sending one again\n"
    "       tozuk --install-desktop-files\n"
    "                                  the desktop's menu entry and the .cps type for\n"
    "                                  this copy, where no package installed them\n"
    "       tozuk --install-printer | --remove-printer\n"
    "                                  the printer \"Zukora Slides\" (as root), whose\n"
    "                                  jobs become slide files in ~/Zukora\n"
    "       tozuk help [COMMAND]       what tozuk or a command takes\n"
    "       tozuk --version            (also after any command)\n"
    "A directory named as a command (send, config, history, help) is given as\n"
    "./send. An unknown option or a path that does not exist is a usage error\n"
    "(exit status 2).\n";

namespace {

// The codes tie a row of kOptions to its case in ParseSendArguments. They must differ from 0,
// which the switch there takes as a file name and not as an option.
enum Option : int {
  kVia = 1000,
  kTo,
  kMix,
  kReturn,
  kPriority,
  kGlassMounts,
  kPo,
  kRushCode,
  kServices,
  kCourier,
  kCourierAccount,
  kCompress,
  kNoCompress,
  kCardStdin,
  kVerbose,
  kQuiet,
  kPort,
  kDestination,
  kReplace,
  kAgain,
  kChangedOk,
  kNoPreflight,
  kKeepConverted,
  kHelp,
};

// A row holds the name without its dashes, whether a value follows, the code, and for help a
// one-letter form. A new option needs its code above, a row here, a case in ParseSendArguments and
// a line in kSendUsage; without the case it would be accepted and change nothing.
const std::vector<platform::OptionDefinition> kOptions = {
    {"via", true, kVia},
    {"to", true, kTo},
    {"mix", true, kMix},
    {"return", true, kReturn},
    {"priority", true, kPriority},
    {"glass-mounts", false, kGlassMounts},
    {"po", true, kPo},
    {"rush-code", true, kRushCode},
    {"services", true, kServices},
    {"courier", true, kCourier},
    {"courier-account", true, kCourierAccount},
    {"compress", false, kCompress},
    {"no-compress", false, kNoCompress},
    {"card-stdin", false, kCardStdin},
    {"verbose", false, kVerbose},
    {"quiet", false, kQuiet},
    {"port", true, kPort},
    {"destination", true, kDestination},
    {"replace", false, kReplace},
    {"again", true, kAgain},
    {"changed-ok", false, kChangedOk},
    {"no-preflight", false, kNoPreflight},
    {"keep-converted", true, kKeepConverted},
    {"help", false, kHelp, 'h'},
};

// The order's limits on the texts the options give, in characters, and
// whether a text may hold line breaks (a newline; no other control
// character, as tozuk config set and the dialogs' fields hold none).
struct TextLimit {
  // With its dashes, since the refusal begins with this text.
  const char* option;
  // A pointer to the member and not a value, so that one loop in ParseSendArguments can check
  // whichever SendOptions it was given.
  std::optional<std::string> SendOptions::*field;
  size_t limit;
  bool line_breaks = false;
};
// The purchase order's limit comes from the billing rule of PONumber, so the command line and the
// billing rules cannot drift apart. RuleOf has to know that field, as its result is dereferenced
// while this table is initialized. Only --services may hold line breaks.
const TextLimit kTextLimits[] = {
    {"--po", &SendOptions::po, order::RuleOf(&order::BillingInfo::PONumber)->limit},
    {"--rush-code", &SendOptions::rush_code, order::kRushCodeLimit},
    {"--services", &SendOptions::services, order::kCustomServicesLimit, true},
    {"--courier", &SendOptions::courier, order::kCourierNameLimit},
    {"--courier-account", &SendOptions::courier_account, order::kCourierAccountLimit},
};

// One of the words, by its index; nullopt when it is none of them.
std::optional<size_t> Choice(std::string_view value, std::initializer_list<const char*> words) {
  // The index is the caller's meaning, so the order of the words in a call counts: with {"modem",
  // "diskette"}, "diskette" gives 1. The match is exact, without abbreviations or other capitals.
  size_t index = 0;
  for (const char* word : words) {
    if (value == word) return index;
    ++index;
  }
  return std::nullopt;
}

// The reason on standard error, with where help is; the usage error's status.
int UsageError(const std::string& reason) { return ReportUsageError("tozuk send", reason); }

}  // namespace

// Gives back the usage error's status, so that a caller can report and leave in one return
// statement. The reason may quote words of the command line, such as a file name, and is therefore
// escaped before it reaches the terminal; the line break and the hint are added outside the
// escaping.
int ReportUsageError(const std::string& command, const std::string& reason) {
  platform::WriteStandardError(command + ": " + EscapedForTerminal(reason) + "\nTry '" + command +
                               " --help'.\n");
  return kSendUsageError;
}

int DesktopUsageError(const std::string& reason) { return ReportUsageError("tozuk", reason); }

std::optional<int64_t> PositiveNumber(std::string_view text) {
  int64_t number = 0;
  // from_chars takes no leading blank or plus sign and reports an overflow as a failure. Comparing
  // end with the end of the text also refuses a number with something after it: "12" gives 12,
  // while "12x", "+12", "0" and "-3" give nullopt.
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (failure != std::errc() || end != text.data() + text.size() || number <= 0)
    return std::nullopt;
  return number;
}

namespace {

// The order's instructions as the options give them.
order::InstructionChoices ChoicesOf(const SendOptions& options) {
  // A rush code or services not given become empty texts. The courier's name and account stay
  // optional instead, so that "not given" remains distinct from "given as empty" and the stored
  // courier can stand.
  order::InstructionChoices choices;
  choices.via_diskette = options.via_diskette;
  choices.return_via = options.return_via;
  choices.rush = options.rush;
  choices.glass_mounts = options.glass_mounts;
  choices.rush_code = options.rush_code.value_or("");
  // The options hold a line break as a plain newline; the order's record gets it in the WithCrLf
  // form, which is also the form ParseSendArguments measures.
  choices.services = WithCrLf(options.services.value_or(""));
  choices.courier_name = options.courier;
  choices.courier_account = options.courier_account;
  return choices;
}

// The billing of this order: the stored record with the card and the
// purchase order of this order, checked by the billing rules and stored as
// the billing dialog stores it; false (told) when a rule refuses it.
bool TakeOrderBilling(ProgramRecords& records, frontend::Teller& teller,
                      const std::optional<std::pair<std::string, std::string>>& card,
                      const std::optional<std::string>& po) {
  // The changes are made to a separate BillingInfo, and TakeBilling is handed both it and the
  // customer record, so the entries are judged before they count as the order's billing.
  order::BillingInfo billing = order::BillingEntries(records.customer.billing);
  // A card counts only when the stored billing method is card billing. The expiration is cut after
  // two characters: "0927" gives month "09" and year "27". With two characters or fewer the year
  // stays empty, and it is left to the billing rules to judge that.
  if (card && order::IsCardBilling(billing)) {
    billing.CardNumber = card->first;
    billing.ExpMonth = card->second.substr(0, 2);
    billing.ExpYear = card->second.size() > 2 ? card->second.substr(2) : "";
  }
  // An empty text is a value here too: --po "" replaces a stored purchase order number by none,
  // while an option not given leaves the number alone.
  if (po) billing.PONumber = *po;
  Settings& settings = records.settings;
  if (auto refusal = order::TakeBilling(settings.profile(records.strings), settings.section(),
                                        settings.minimum_phone_digits, platform::NowLocal(),
                                        records.customer, billing)) {
    teller.Tell(frontend::Warning(refusal->message, {}, false));
    return false;
  }
  return true;
}

// The card number and expiration, never stored: from standard input or the
// terminal.
std::optional<std::pair<std::string, std::string>> ReadCard(bool from_stdin) {
  // One source serves both questions. From standard input the prompts are dropped and the next
  // line is taken, so the number has to come first and the expiration second.
  auto ask = [from_stdin](std::string_view prompt) {
    return from_stdin ? platform::ReadStandardInputLine() : platform::AskTerminalHidden(prompt);
  };
  auto number = ask("Card number: ");
  // Once the number could not be read, the expiration is not asked for. A failure of either leaves
  // expiration empty, so the one test below covers both.
  auto expiration = number ? ask("Expiration (MMYY): ") : std::nullopt;
  if (!expiration) return std::nullopt;
  return std::pair{*number, *expiration};
}

}  // namespace

// Starts from a new mix, so a list replaces the former one and does not add to it: after
// "slides=2", a later "lasers=1" means no slides. An empty list gives an empty mix, and
// RunSendCommand leaves a file with such a mix out of the order. On failure error holds the reason
// and the result is nullopt.
std::optional<orderdata::ProductMix> ParseMix(std::string_view list, std::string& error) {
  orderdata::ProductMix mix;
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    // Takes the item just read off the front, which is what ends the loop. For "slides=2,prints=1"
    // the first round handles "slides=2" and leaves "prints=1"; the second finds no comma and
    // leaves nothing. A comma at the very end leaves nothing as well and is accepted.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    size_t equals = item.find('=');
    std::string_view name = item.substr(0, equals);
    // Ends at the size of kMixNames when the name is unknown, which the test below relies on. The
    // same index then picks the count, so the names and the counts must stand in the same order.
    size_t index = 0;
    while (index < orderdata::kMixNames.size() && name != orderdata::kMixNames[index]) ++index;
    // 1000 lies just past the range and stands for "no usable number". A missing "=", an empty or
    // overlong number and characters after the digits all end with it, so that the single test
    // count > 999 refuses them together with a number that is really too large.
    unsigned count = 1000;
    if (equals != std::string_view::npos) {
      std::string_view digits = item.substr(equals + 1);
      auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
      if (failure != std::errc() || end != digits.data() + digits.size()) count = 1000;
    }
    if (index == orderdata::kMixNames.size() || count > 999) {
      error = "--mix: \"" + std::string(item) + "\" is not NAME=N (0 to 999)";
      return std::nullopt;
    }
    // The count is at most 999 here, so the narrowing loses nothing. A name given twice keeps its
    // last count.
    mix.counts[index] = static_cast<uint16_t>(count);
  }
  return mix;
}

// Returns an empty text on success, else the reason for the usage error. It adds to options and
// sets just the fields whose options are in args; RunSendCommand depends on this when it parses
// over the options of an earlier order. After an error options may be partly filled.
std::string ParseSendArguments(const std::vector<std::string>& args, SendOptions& options) {
  platform::ParsedCommandLine parsed = platform::ParseCommandLine(args, kOptions);
  if (!parsed.error.empty()) return parsed.error;
  orderdata::ProductMix mix;
  // The mix in force until the first --mix: one of the first kind, which is slides.
  mix.counts[0] = 1;
  std::string error;
  for (const platform::ParsedArgument& argument : parsed.arguments) {
    const std::string& value = argument.value;
    std::optional<size_t> choice;
    switch (argument.code) {
      case 0:
        // The file takes a copy of the mix as it is at this point, so the place of --mix among the
        // files matters: "a.ps --mix slides=3 b.ps" gives a.ps one slide and b.ps three.
        options.files.push_back({value, mix});
        break;
      case kVia:
        if (!(choice = Choice(value, {"modem", "diskette"})))
          return "--via takes modem or diskette";
        options.via_diskette = *choice == 1;
        break;
      case kTo:
        if (value.empty()) return "--to takes a directory";
        options.to = value;
        break;
      case kMix:
        if (auto parsed_mix = ParseMix(value, error))
          mix = *parsed_mix;
        else
          return error;
        break;
      case kReturn:
        if (!(choice = Choice(value, {"courier", "mail", "pickup"})))
          return "--return takes courier, mail or pickup";
        // The letters stand in the order of the words passed to Choice: "mail" has index 1 and
        // gives 'M'. A change to one list needs the same change to the other.
        options.return_via = "CMP"[*choice];
        break;
      case kPriority:
        if (!(choice = Choice(value, {"standard", "rush"})))
          return "--priority takes standard or rush";
        options.rush = *choice == 1;
        break;
      case kGlassMounts:
        options.glass_mounts = true;
        break;
      case kPo:
        options.po = value;
        break;
      case kRushCode:
        options.rush_code = value;
        break;
      case kServices:
        options.services = value;
        break;
      case kCourier:
        options.courier = value;
        break;
      case kCourierAccount:
        options.courier_account = value;
        break;
      case kCompress:
      case kNoCompress:
        // Both options write the same field, so the last one given wins. With neither it stays
        // unset, and the stored switch decides when the order is built.
        options.compress = argument.code == kCompress;
        break;
      case kCardStdin:
        options.card_stdin = true;
        break;
      case kReplace:
        options.replace = true;
        break;
      case kAgain:
        options.again = PositiveNumber(value);
        if (!options.again) return "--again takes the number of an order in the history";
        break;
      case kChangedOk:
        options.changed_ok = true;
        break;
      case kNoPreflight:
        options.preflight = false;
        break;
      case kKeepConverted:
        options.keep_converted = value;
        break;
      case kVerbose:
        options.verbose = true;
        break;
      case kPort:
        if (!platform::IsPortName(value))
          return "--port takes COMn:, a device path, tcp:HOST:PORT or tls:HOST:PORT";
        options.port = value;
        break;
      case kDestination:
        options.destination = value;
        break;
      case kQuiet:
        options.quiet = true;
        break;
      case kHelp:
        options.help = true;
        break;
    }
  }
  for (const TextLimit& limit : kTextLimits) {
    const auto& text = options.*limit.field;
    if (!text) continue;
    // Measured in the WithCrLf form, in which ChoicesOf passes the services on, so that the limit
    // holds for the text the order gets and not for the one typed.
    if (CharacterCount(WithCrLf(*text)) > limit.limit)
      return std::string(limit.option) + " holds at most " + std::to_string(limit.limit) +
             " characters";
    // A copy, because the permitted newlines are taken out just for the test that follows; the
    // option keeps its line breaks.
    std::string checked = *text;
    if (limit.line_breaks) std::erase(checked, '\n');
    if (HasControlCharacter(checked))
      return std::string(limit.option) + " cannot hold " +
             (limit.line_breaks ? "a control character other than a line break"
                                : "a line end, a tab or another control character");
  }
  if (options.verbose && options.quiet) return "--verbose and --quiet exclude each other";
  if (options.changed_ok && !options.again) return "--changed-ok goes with --again";
  // Help and --again need no file. This test and the two before it come after the loop, so the
  // order in which the options were given does not matter. The faults found earlier are returned
  // even when --help is among the words.
  if (!options.help && options.files.empty() && !options.again) return "no file to send";
  return {};
}

namespace {

// The order of the history as options to send it again, its files checked
// against their SHA-256; an exit status when it cannot go.
std::optional<int> OptionsOfEarlierOrder(const StartupEnvironment& environment, int64_t id,
                                         bool changed_ok, SendOptions& options) {
  std::string path = HistoryPath(environment);
  history::OrderHistory::Opened opened = history::OrderHistory::OpenForReading(path);
  if (!opened.history) {
    platform::WriteStandardError("tozuk send: the order history " + path +
                                 " cannot be read: " + opened.problem + "\n");
    return kSendNotDelivered;
  }
  std::optional<history::OrderRecord> order = opened.history->Find(id);
  // An unknown number is a fault of the command line and gets the usage status, while a history
  // that cannot be opened, just above, gets the status of an order not delivered.
  if (!order) return UsageError("no order " + std::to_string(id) + " in the history");
  // Noted rather than returned at once, so that the loop goes on and names every changed or
  // missing file in one run.
  bool refused = false;
  for (const history::FileRecord& file : order->files) {
    history::FileNow now = history::CompareWithRecord(file);
    if (now != history::FileNow::kUnchanged) {
      // Covers whatever is neither unchanged nor changed, a path that is no longer a regular file
      // included: there is nothing to send for it. With --changed-ok such a file is left out,
      // while a changed one falls through and is sent with its recorded mix.
      bool missing = now != history::FileNow::kChanged;
      std::string what = now == history::FileNow::kNotRegular
                             ? " is not a regular file since order "
                         : missing ? " is missing since order "
                                   : " changed since order ";
      platform::WriteStandardError(
          "tozuk send: " + file.path + what + std::to_string(id) +
          (changed_ok ? (missing ? ": left out" : ": sent as it is now") : "") + "\n");
      refused = refused || !changed_ok;
      if (missing) continue;
    }
    SendFile again{file.path, {}};
    std::copy(file.mix.begin(), file.mix.end(), again.mix.counts.begin());
    options.files.push_back(std::move(again));
  }
  if (refused) {
    platform::WriteStandardError("tozuk send: --changed-ok sends the order as its files are now\n");
    return kSendNotDelivered;
  }
  // Reached with nothing to send when --changed-ok left out every file of the order.
  if (options.files.empty())
    return UsageError("no file of order " + std::to_string(id) + " is left");
  const history::Instructions& given = order->instructions;
  options.via_diskette = history::WayToSendAgain(order->way) == orderdata::Way::kDirectory;
  // An order that stopped before its directory was chosen has none: it goes
  // where an order without --again would, never into the working directory.
  if (options.via_diskette && !order->destination.empty()) options.to = order->destination;
  if (order->way == history::Way::kModem) {
    // "Name (number)": the destination goes by its name.
    size_t number = order->destination.rfind(" (");
    // The search runs from the end, so a name with parentheses of its own survives: "Lab (East)
    // (555 0100)" gives "Lab (East)". Without " (" the position is npos and the whole text is the
    // name.
    std::string name = order->destination.substr(0, number);
    if (!name.empty()) options.destination = name;
  }
  if (!given.return_via.empty()) options.return_via = given.return_via.front();
  options.rush = given.priority == "RU";
  options.glass_mounts = given.mounts == "G";
  // The record keeps an instruction that was not given as an empty text. It goes back to "not
  // given" here, so that the defaults of RunSendCommand apply as they do to a new order.
  auto kept = [](const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
  };
  options.po = kept(given.purchase_order);
  options.rush_code = kept(given.rush_code);
  options.services = kept(WithoutCr(given.services));
  options.courier = kept(given.courier);
  options.courier_account = kept(given.courier_account);
  // Set in both cases, so the order goes again with the compression it had, whatever the stored
  // switch says now; --compress or --no-compress beside --again still overrides it.
  options.compress = order->compressed;
  return std::nullopt;
}

}  // namespace

// The words and the files are checked before the settings are loaded or the signals noted, so a
// mistake there ends the run early. The destination, the delivery directory and the card are
// judged later, because they depend on the loaded records.
int RunSendCommand(const std::vector<std::string>& args, const StartupEnvironment& environment,
                   platform::Clock& clock, platform::CommDriver& comm_driver) {
  SendOptions options;
  std::string error = ParseSendArguments(args, options);
  if (!error.empty()) return UsageError(error);
  if (options.help) {
    platform::WriteStandardOutput(kSendUsage);
    return kSendDelivered;
  }
  if (options.again) {
    // Tested before the history is opened. It also keeps the second parse below from adding files
    // to those of the earlier order.
    if (!options.files.empty()) return UsageError("--again takes no files");
    // The earlier order's options first, then the command line's over them.
    SendOptions again;
    if (auto status = OptionsOfEarlierOrder(environment, *options.again, options.changed_ok, again))
      return *status;
    // The result is not needed to find faults in the words, as these same args were parsed without
    // one above. An option given here replaces what the history set: a rush order sent again with
    // --priority standard goes as standard, and its other instructions stay.
    ParseSendArguments(args, again);
    options = std::move(again);
  }

  // The files play the listed directory: they must lie in one.
  std::string directory;
  std::vector<orderdata::OrderFile> files;
  // Counts the files with an empty mix too, which files leaves out, since the limit below is that
  // of the listed directory and not that of the order.
  size_t given_files = 0;
  for (const SendFile& file : options.files) {
    // The comparisons below and the order use the canonical path, so "a.ps" and "./a.ps" are seen
    // as one file. The messages keep file.path, the path as it was given.
    std::string path = file.path;
    CanonicalizePath(path, environment.working_directory);
    platform::FileStatus status = platform::StatFile(path);
    if (!status.exists) return UsageError(file.path + ": no such file");
    if (!status.regular) return UsageError(file.path + ": not a regular file");
    std::string parent(platform::DirectoryPart(path));
    // Empty only until the first file has set it; the later ones are compared with that. It is
    // also the directory the settings are loaded for.
    if (directory.empty()) directory = parent;
    if (parent != directory) return UsageError("the files must lie in one directory");
    for (const orderdata::OrderFile& given : files)
      if (given.path == path) return UsageError(file.path + ": given twice");
    // A file given without a mix is no file of the order, as in the list.
    if (file.mix.Any()) files.push_back({path, status.size, file.mix});
    ++given_files;
  }
  // The window lists no more, and the slide files' three digits could not
  // number many more without giving a number twice.
  if (given_files > orderdata::kMaxEntries) {
    platform::WriteStandardError("tozuk send: an order holds at most " +
                                 std::to_string(orderdata::kMaxEntries) + " files, not " +
                                 std::to_string(given_files) + "\n");
    return kSendNotDelivered;
  }

  platform::NoteInterrupts();  // Ctrl+C, TERM and HUP are the order's Cancel
  platform::StringTable strings(resources::StringTableEntries());
  ProgramRecords records(strings);
  ConsoleFront front(strings, {options.quiet, options.verbose, options.replace, std::nullopt,
                               options.keep_converted});
  // Set before the records are loaded, so that a setting that cannot be written during the loading
  // is reported as well. The function keeps a reference to front, which therefore has to live as
  // long as settings can be written.
  records.settings.write_report.tell = [&front](const std::string& path,
                                                const std::string& reason) {
    front.Tell(frontend::Warning(resources::kTextSettingsNotSaved, {path, reason}, false));
  };
  // The steps from here use this copy in place of environment: a later running copy finds the
  // settings of the first one in its first_copy_block and loads them from there.
  StartupEnvironment joined = environment;
  auto running_copies = JoinRunningCopies(joined);
  if (!LoadSettingsAndRecords(records, front, joined, directory)) return kSendNotDelivered;
  // A history that cannot be kept is told, and changes nothing of the order.
  OpenOrderHistory(
      records, joined,
      [](const std::string& path, const std::string& problem, const std::string& moved_to) {
        platform::WriteStandardError(moved_to.empty() ? "tozuk send: the order history " + path +
                                                            " cannot be kept: " + problem +
                                                            "; the order goes on without it\n"
                                                      : "tozuk send: the order history " + path +
                                                            " was damaged; it was moved to " +
                                                            moved_to + " and a new one begun\n");
      });
  // Has to follow the loading, since the block is made from the records. In a first copy the
  // SettingsChanged calls below bring that block up to date; where publish_settings is not set
  // they do nothing.
  if (running_copies && running_copies->first()) ServeSettingsBlock(*running_copies, records);
  Settings& settings = records.settings;
  // Tests whether --po was given, not whether it is empty, so --po "" sends this order without the
  // stored number.
  if (!options.po) {
    std::string standing =
        order::LoadStandingPurchaseOrder(settings.profile(strings), settings.section());
    if (!standing.empty()) options.po = standing;
  }
  // The one front fills two places of the context. The context is built from the strings,
  // settings, comm and destinations of records, so records is declared first and outlives it.
  dispatch::DispatchContext dispatch{strings, settings, records.comm, records.destinations,
                                     front,   front};
  dispatch::PlugInDeliveries(dispatch, comm_driver, clock);
  // The recorder stays owned by records; the pointer is null when no history was opened.
  dispatch.recorder = records.recorder.get();
  // A file that may not image stops the order unless the command says not
  // to check; --verbose tells each file's pages.
  dispatch.preflight = options.preflight;
  if (options.keep_converted && !platform::IsDirectory(*options.keep_converted))
    return UsageError("--keep-converted takes a directory that exists");
  // A copy asked for replaces no file: one already there under a copy's
  // name stops the order before anything is converted or sent.
  if (options.keep_converted)
    for (const orderdata::OrderFile& file : files) {
      // Only a document that is converted leaves a copy in the directory, so a file that is
      // PostScript already cannot collide with one there.
      if (!NeedsConversion(file.path)) continue;
      std::string copy =
          platform::WithTrailingSlash(*options.keep_converted) + convert::ConvertedName(file.path);
      if (!platform::StatFile(copy).exists) continue;
      platform::WriteStandardError("tozuk send: " + copy +
                                   " exists, and --keep-converted replaces no file; nothing "
                                   "was sent\n");
      return kSendNotDelivered;
    }
  if (options.port) dispatch.port_override = *options.port;
  // SelectByName changes the destinations in records, and the SettingsChanged below passes that
  // on. Standing before the card is read, it refuses an unknown name before a card number is asked
  // for.
  if (options.destination && !records.destinations.SelectByName(*options.destination))
    return UsageError("no destination named " + *options.destination +
                      " (tozuk config destinations lists them)");
  records.SettingsChanged();

  if (options.via_diskette) {
    // --to wins over the stored DiskPath. The default "" makes a missing entry look like an empty
    // one, and both are refused. For a modem order this block is skipped and --to has no effect.
    std::string to = options.to ? *options.to
                                : settings.profile(strings).ReadSetting(
                                      settings.section(), kKeyDiskPath, "", kPathSize);
    if (to.empty()) return UsageError("no delivery directory: give --to DIR");
    front.choices().directory = to;
  }
  std::optional<std::pair<std::string, std::string>> card;
  if (order::IsCardBilling(records.customer.billing)) {
    // Without this test a run with redirected input, from a script for instance, would go on to
    // ask for the card on the terminal. With --card-stdin the two lines may come from a pipe or a
    // file.
    if (!options.card_stdin && !platform::StandardInputIsTerminal())
      return UsageError("card billing needs --card-stdin or a terminal");
    card = ReadCard(options.card_stdin);
    if (!card) return UsageError("no card number and expiration were given");
  }

  // Comes before SaveCourier, which writes the courier from this record; the other way round, the
  // profile would get the courier from before this order's options.
  order::ApplyInstructions(records.customer.order, ChoicesOf(options));
  order::SaveCourier(settings.profile(strings), settings.section(), records.customer.order);
  // Must succeed before the order is built, as the order is made from records.customer. The rule
  // that refused has been told by then, so only the status is left to return.
  if (!TakeOrderBilling(records, front, card, options.po)) return kSendNotDelivered;
  dispatch::Order order{records.customer, std::move(files),
                        options.compress.value_or(settings.use_compression)};

  dispatch::SendResult result = dispatch::SendOrder(dispatch, order);
  platform::EndStatusLine();
  // Done whatever the result was, before the exit status is chosen, so that a failed or cancelled
  // order also saves the sequence and brings the shared settings block up to date.
  settings.SaveSequence();
  records.SettingsChanged();
  // As shells count a program a signal ended: 130 for Ctrl+C, 143 TERM, 129 HUP.
  // An order that arrived before the Cancel took effect was delivered.
  if (platform::LastInterrupt() != 0 && !result.delivered) return 128 + platform::LastInterrupt();
  return result.delivered ? kSendDelivered : kSendNotDelivered;
}

}  // namespace shell
