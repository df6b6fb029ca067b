/*
 * Carries out one config command from its words to an exit status. The words are checked before
 * anything is loaded; then an application context is built over headless windows, the profile is
 * read into it, and one object works on that context to show values, set one key or edit the
 * destination directory. A table ties each key name to a kind, and both reading and storing branch
 * on that kind, so a new key needs a table row and a case on either side. A refusal is told where
 * it is found and travels back as false, which ends as exit status 1.
 */
#include "shell/app/config_command.h"

#include <algorithm>
#include <functional>

#include "base/print_directory.h"
#include "base/text_helpers.h"
#include "comms/line_texts.h"
#include "dispatch/compression.h"
#include "order/order_rules.h"
#include "platform/console.h"
#include "platform/headless/headless_windowing.h"
#include "platform/port_names.h"
#include "resources/string_table.h"
#include "shell/app/main_window.h"
#include "shell/app/send_command.h"

namespace shell {

const char kConfigUsage[] =
    "usage: tozuk config show\n"
    "       tozuk config set KEY VALUE\n"
    "       tozuk config destinations [list | add NAME PHONE | remove NAME]\n"
    "Shows and sets, in ~/.config/tozuk/TOZUK.INI, what tozuk send uses. The keys:\n"
    "  contact, mail-stop, company, street1, street2, city, state, zip, phone\n"
    "                     the ship-to address\n"
    "  billing            direct, mastercard, visa or amex (a card's number is asked\n"
    "                     at each order and never stored)\n"
    "  account            the direct account's number\n"
    "  po                 the purchase order number of every order (send --po\n"
    "                     overrides it)\n"
    "  courier, courier-account\n"
    "  id-chars           the three letters that name the customer's deliveries\n"
    "  compress           on or off\n"
    "  port               COMn:, a device path, tcp:HOST:PORT or tls:HOST:PORT\n"
    "  speed              300 to 19200 bit/s\n"
    "  prefixing          safe (every control character prefixed), minimal (only\n"
    "                     the packet's framing: for a line that passes 8 bits with\n"
    "                     hardware flow control) or auto (minimal with hardware flow\n"
    "                     control, else the control characters a line can lose or\n"
    "                     act on)\n"
    "  batch              network (the files of an order in one Kermit transaction\n"
    "                     on tcp: and tls: links), on (on modem lines too, for a\n"
    "                     host known to take it) or off (a transaction a file)\n"
    "  destination        a name of the destination directory\n"
    "  print-directory    where jobs printed to \"Zukora Slides\" go (~/Zukora unless\n"
    "                     set; a path from / or ~/)\n"
    "Each value is checked as its dialog checks that field; whether the address is\n"
    "complete is checked at Send. A ToZUK window that is open keeps the settings it\n"
    "started with. -h or --help, before or after the command word, shows this.\n"
    "Exit status: 0 done, 1 a value refused, 2 a usage error.\n";

namespace {

// Also the status when the settings and records fail to load.
constexpr int kRefused = 1;

// The kind selects the branch in ValueOf, Store and ReadsBack. The address fields share one kind
// because they differ only in the member they fill.
enum class KeyKind {
  kAddress,
  kBilling,
  kAccount,
  kPurchaseOrder,
  kCourier,
  kCourierAccount,
  kIdChars,
  kCompress,
  kPort,
  kSpeed,
  kPrefixing,
  kBatch,
  kDestination,
  kPrintDirectory
};

struct ConfigKey {
  const char* name;
  KeyKind kind;
  // Set for the kAddress rows and null for the others. ValueOf and SetAddress use it unchecked, so
  // an address row without it would break both.
  std::string order::BillingInfo::*address = nullptr;
};

// In the order `show` lists them.
const ConfigKey kKeys[] = {
    {"contact", KeyKind::kAddress, &order::BillingInfo::Contact},
    {"mail-stop", KeyKind::kAddress, &order::BillingInfo::MailStop},
    {"company", KeyKind::kAddress, &order::BillingInfo::Company},
    {"street1", KeyKind::kAddress, &order::BillingInfo::Street1},
    {"street2", KeyKind::kAddress, &order::BillingInfo::Street2},
    {"city", KeyKind::kAddress, &order::BillingInfo::City},
    {"state", KeyKind::kAddress, &order::BillingInfo::State},
    {"zip", KeyKind::kAddress, &order::BillingInfo::Zip},
    {"phone", KeyKind::kAddress, &order::BillingInfo::Phone},
    {"billing", KeyKind::kBilling},
    {"account", KeyKind::kAccount},
    {"po", KeyKind::kPurchaseOrder},
    {"courier", KeyKind::kCourier},
    {"courier-account", KeyKind::kCourierAccount},
    {"id-chars", KeyKind::kIdChars},
    {"compress", KeyKind::kCompress},
    {"port", KeyKind::kPort},
    {"speed", KeyKind::kSpeed},
    {"prefixing", KeyKind::kPrefixing},
    {"batch", KeyKind::kBatch},
    {"destination", KeyKind::kDestination},
    {"print-directory", KeyKind::kPrintDirectory},
};

// A destination's name as the entry dialog takes it, and its number as stored.
constexpr size_t kDestinationNameLimit = 35;
constexpr size_t kDestinationPhoneLimit = comms::kPhoneSize - 1;

// Matches the exact spelling, case included, and gives null for an unknown name.
// CheckConfigArguments relies on the null; Set's caller dereferences the result because that check
// has already passed.
const ConfigKey* FindKey(std::string_view name) {
  for (const ConfigKey& key : kKeys)
    if (name == key.name) return &key;
  return nullptr;
}

// The context of one command: the loaded application and where it writes.
class ConfigRun {
 public:
  explicit ConfigRun(AppContext& app) : app_(app) {}

  std::string ValueOf(const ConfigKey& key) const;
  bool Set(const ConfigKey& key, std::string value);
  void ListDestinations() const;
  bool AddDestination(std::string name, std::string phone);
  bool RemoveDestination(const std::string& name);

 private:
  // Fetched anew for each use, with the section that goes with it, so reads and writes here
  // address the same place in the profile.
  Profile profile() { return app_.settings.profile(app_.strings); }
  const std::string& section() const { return app_.settings.section(); }
  // Returns false so that a check can tell its reason and give up in one return statement.
  bool Refuse(const std::string& reason) {
    platform::WriteStandardError("tozuk config: " + reason + "\n");
    return false;
  }
  bool RefuseLength(const std::string& what, size_t limit) {
    return Refuse(what + " holds at most " + std::to_string(limit) + " characters");
  }
  // The dialog's message, as the dialog would show it.
  bool RefuseWith(unsigned message) {
    // Window 0, as a command has no window to own the message; the messenger works over the
    // headless windows of RunConfigCommand.
    app_.messenger.ShowWarning(0, message);
    return false;
  }
  bool Store(const ConfigKey& key, const std::string& value);
  // True when the profile gives value back for the key (told when not).
  bool ReadsBack(const ConfigKey& key, const std::string& value);
  bool SetAddress(const ConfigKey& key, const std::string& value);
  bool SetBilling(const std::string& value);
  bool SetAccount(const std::string& value);
  bool SetLine(const ConfigKey& key, const std::string& value);

  AppContext& app_;
};

// Serves both show and ReadsBack, so what is printed and what a stored value is compared with are
// the same text. Most kinds come from the loaded context; the purchase order and the print
// directory are read from the profile at each call.
std::string ConfigRun::ValueOf(const ConfigKey& key) const {
  const order::BillingInfo& billing = app_.customer.billing;
  switch (key.kind) {
    case KeyKind::kAddress:
      return billing.*key.address;
    case KeyKind::kBilling:
      return order::BillingKindWord(billing);
    case KeyKind::kAccount:
      // With card billing the account shows as empty, so a card number held in the same field is
      // never printed.
      return order::IsCardBilling(billing) ? std::string() : billing.AccountNumber;
    case KeyKind::kPurchaseOrder:
      return order::LoadStandingPurchaseOrder(app_.settings.profile(app_.strings), section());
    case KeyKind::kCourier:
      return app_.customer.order.CourierName;
    case KeyKind::kCourierAccount:
      return app_.customer.order.CourierAccount;
    case KeyKind::kIdChars:
      return app_.settings.id_chars;
    case KeyKind::kCompress:
      return app_.settings.use_compression ? "on" : "off";
    case KeyKind::kPort:
      return app_.comm.PortName;
    case KeyKind::kSpeed:
      return std::to_string(app_.comm.LineSpeed);
    case KeyKind::kPrefixing:
      // An empty setting stands for auto. Store writes auto as empty, so the two agree: set
      // prefixing auto keeps "" and show prints auto again.
      return app_.settings.prefixing.empty() ? "auto" : app_.settings.prefixing;
    case KeyKind::kBatch:
      return app_.settings.kermit_batch.empty() ? "network" : app_.settings.kermit_batch;
    case KeyKind::kDestination:
      return app_.destinations.SelectedDestination;
    case KeyKind::kPrintDirectory: {
      // An empty entry means the default directory, which is shown by name so that show tells
      // where jobs go even when nothing was set.
      std::string stored = app_.settings.profile(app_.strings)
                               .ReadSetting(section(), kKeyPrintDirectory, "", kPathSize);
      return stored.empty() ? "~/Zukora" : stored;
    }
  }
  return {};
}

// Length first, then the field's own rule, and only then the record and the profile: a refused
// value leaves both unchanged. The rule is dereferenced without a test, so each address key in the
// table must have one.
bool ConfigRun::SetAddress(const ConfigKey& key, const std::string& value) {
  const order::BillingFieldRule& rule = *order::RuleOf(key.address);
  if (CharacterCount(value) > rule.limit) return RefuseLength(key.name, rule.limit);
  unsigned message = order::BillingFieldRefusal(rule, value, app_.settings.minimum_phone_digits);
  if (message != 0) return RefuseWith(message);
  app_.customer.billing.*key.address = value;
  order::SaveBillingInfo(profile(), section(), app_.customer.billing);
  return true;
}

bool ConfigRun::SetBilling(const std::string& value) {
  order::BillingInfo& billing = app_.customer.billing;
  // The kinds count from 1 and the words from 0, hence kind - 1: the first word belongs to
  // kDirectAccount. The words must stay in the order of the kinds, up to kAmex, or a word would
  // select the wrong billing.
  for (int16_t kind = order::kDirectAccount; kind <= order::kAmex; ++kind) {
    if (value != order::kBillingKindWords[static_cast<size_t>(kind - 1)]) continue;
    // A card's number is never stored, and the profile keeps an account
    // number for direct billing alone: what goes is told.
    if (kind != billing.Kind && !billing.AccountNumber.empty() &&
        billing.Kind == order::kDirectAccount)
      platform::WriteStandardError("tozuk config: the direct account number " +
                                   billing.AccountNumber +
                                   " is no longer stored; set billing direct and account "
                                   "NUMBER to bill it again\n");
    // The number belongs to the old kind, so a change of kind drops it and a direct account number
    // is never taken for a card's. Setting the same kind again keeps it: billing direct on a
    // direct account changes nothing.
    if (kind != billing.Kind) billing.AccountNumber.clear();
    billing.Kind = kind;
    order::SaveBillingInfo(profile(), section(), billing);
    // A reminder and not a refusal: the kind is already stored and the method still returns true.
    // This lets billing direct be set first and the account afterwards, the order that SetAccount
    // asks for when a card is in force.
    if (kind == order::kDirectAccount && billing.AccountNumber.empty())
      platform::WriteStandardError(
          "tozuk config: billing is direct, with no account number: set account NUMBER\n");
    return true;
  }
  return Refuse("billing takes direct, mastercard, visa or amex");
}

bool ConfigRun::SetAccount(const std::string& value) {
  order::BillingInfo& billing = app_.customer.billing;
  // Refused under card billing because the number would land in the field that then stands for the
  // card's.
  if (order::IsCardBilling(billing))
    return Refuse("account is the direct account's number, and billing is " +
                  ValueOf(*FindKey("billing")) + " (set billing direct first)");
  size_t limit = order::RuleOf(&order::BillingInfo::DirectAccountNumber)->limit;
  if (CharacterCount(value) > limit) return RefuseLength("account", limit);
  if (value.empty()) return RefuseWith(resources::kTextNeedAccount);
  // Billing that is not by card becomes direct here, so the number is saved together with the kind
  // it belongs to.
  billing.Kind = order::kDirectAccount;
  // Both fields take the number: AccountNumber is the one ValueOf and SetBilling read, while the
  // length limit above comes from the rule of DirectAccountNumber.
  billing.DirectAccountNumber = billing.AccountNumber = value;
  order::SaveBillingInfo(profile(), section(), billing);
  return true;
}

// The port and the speed: the standard set takes COM1: or COM2: and 1200 or
// 2400 bit/s; anything else is the special set's, which then carries the
// port and the speed in force so that the other stays as it was.
bool ConfigRun::SetLine(const ConfigKey& key, const std::string& value) {
  // One method serves two keys: true for port, false for speed. The other of the two is carried
  // over from the settings in force.
  bool port = key.kind == KeyKind::kPort;
  if (port && !platform::IsPortName(value))
    return Refuse("port takes COMn:, a device path, tcp:HOST:PORT or tls:HOST:PORT");
  // The capitals serve only the comparison with COM1: and COM2:. The special set receives the
  // value as typed, since a device path can depend on its case.
  std::string upper = value;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const comms::CommSettings& comm = app_.comm;
  comms::StandardChoices standard = comms::ParseStandardText(app_.settings.standard_text);
  std::string special_text = app_.settings.special_text;
  // The standard set is changed only while it is in force. Once the special set is, even COM1: or
  // 2400 goes into that set, because the other half, say a speed of 9600, may not fit the standard
  // one.
  if (!comm.Special && port && (upper == "COM1:" || upper == "COM2:")) {
    standard.com1 = upper == "COM1:";
  } else if (!comm.Special && !port && (value == "1200" || value == "2400")) {
    standard.speed_1200 = value == "1200";
  } else {
    // Starts from the stored special text so that its other entries survive, then overwrites port
    // and speed. From COM2: at 2400, speed 9600 gives the entries COM2: and 9600; from COM1: at
    // 1200, port tcp:HOST:PORT gives that port and 1200.
    comms::SpecialFields special = comms::ParseSpecialText(special_text);
    special.entries[comms::kPort] = port ? value : comm.PortName;
    special.entries[comms::kSpeed] = port ? std::to_string(comm.LineSpeed) : value;
    if (CharacterCount(special.entries[comms::kPort]) > comms::kSpecialPortLimit)
      return RefuseLength("port", comms::kSpecialPortLimit);
    if (auto refusal = comms::CheckSpecialFields(special)) {
      // A refused speed is told with the list of speeds from the table, which serves a command
      // line better than the dialog's message; a refusal of another entry keeps that message.
      if (refusal->entry != comms::kSpeed) return RefuseWith(refusal->message);
      std::string speeds;
      for (uint16_t speed : comms::kSpeedTable)
        speeds += (speeds.empty() ? "" : ", ") + std::to_string(speed);
      return Refuse("speed " + value + " was refused: a line runs at " + speeds + " bit/s");
    }
    // The result is either the finished text or a report of which entry is too long and by how
    // much. The report is handled first, so the std::get below cannot meet the wrong alternative.
    auto built = comms::BuildSpecialText(special);
    if (auto* too_long = std::get_if<comms::SpecialTooLong>(&built)) {
      app_.messenger.ShowWarning(0, resources::kTextSpecialTooLong, too_long->name,
                                 std::to_string(too_long->excess));
      return false;
    }
    special_text = std::get<std::string>(built);
    // Turns the standard set off, or the new special text would be stored without being in force.
    // The standard choices stay in their text beside it.
    standard.standard_set = false;
  }
  // Both texts are stored together, the untouched one with its old content, and nothing is stored
  // on the refusals above.
  comms::StoreLineTexts(app_.comms_context, comms::StandardText(standard), special_text);
  return true;
}

// The way in for set: the value is trimmed, tested for control characters, stored by its kind and
// then read back. Trimming comes first, so the limits count what will be kept: a value of blanks
// alone arrives in Store as empty.
bool ConfigRun::Set(const ConfigKey& key, std::string value) {
  TrimBlanks(value);  // as the dialogs take their fields
  // A line end would end the profile's line, and no field of a dialog holds
  // a control character.
  if (HasControlCharacter(value))
    return Refuse(std::string(key.name) +
                  " cannot hold a line end, a tab or another control character");
  // The read-back runs only after a successful store; after a refusal the reason has been told
  // already and a second message would follow it.
  return Store(key, value) && ReadsBack(key, value);
}

// Free text can come back from the profile different from what was written, so these kinds are
// loaded again and compared. The kinds left out are words from a fixed list or values with checks
// of their own.
bool ConfigRun::ReadsBack(const ConfigKey& key, const std::string& value) {
  switch (key.kind) {
    case KeyKind::kAddress:
    case KeyKind::kAccount:
    case KeyKind::kPurchaseOrder:
    case KeyKind::kCourier:
    case KeyKind::kCourierAccount:
      break;
    default:
      return true;  // a choice among words, stored as the profile's own
  }
  // Replaces the record in memory by what the profile gives. Without it ValueOf would return the
  // value just assigned, and the comparison would prove nothing for the address, account and
  // courier keys.
  order::LoadCustomerData(profile(), section(), app_.customer);
  std::string stored = ValueOf(key);
  if (stored == value) return true;
  return Refuse(std::string(key.name) + " cannot be stored as \"" + value +
                "\": the profile would give back \"" + stored + "\"");
}

// Each case checks the value before it changes the settings or the profile, so false means the key
// was refused there. The end of the switch is reached only by a kind without a case, which counts
// as refused.
bool ConfigRun::Store(const ConfigKey& key, const std::string& value) {
  switch (key.kind) {
    case KeyKind::kAddress:
      return SetAddress(key, value);
    case KeyKind::kBilling:
      return SetBilling(value);
    case KeyKind::kAccount:
      return SetAccount(value);
    case KeyKind::kPurchaseOrder: {
      size_t limit = order::RuleOf(&order::BillingInfo::PONumber)->limit;
      if (CharacterCount(value) > limit) return RefuseLength(key.name, limit);
      order::SaveStandingPurchaseOrder(profile(), section(), value);
      return true;
    }
    case KeyKind::kCourier:
    case KeyKind::kCourierAccount: {
      size_t limit =
          key.kind == KeyKind::kCourier ? order::kCourierNameLimit : order::kCourierAccountLimit;
      if (CharacterCount(value) > limit) return RefuseLength(key.name, limit);
      order::OrderInstructions& order = app_.customer.order;
      (key.kind == KeyKind::kCourier ? order.CourierName : order.CourierAccount) = value;
      order::SaveCourier(profile(), section(), order);
      return true;
    }
    case KeyKind::kIdChars: {
      // The form that ValidIdChars returns is what is kept, not the typed value; no result means
      // the letters were refused.
      std::optional<std::string> id_chars = order::ValidIdChars(value);
      if (!id_chars) return RefuseWith(resources::kTextIdCharsInvalid);
      app_.settings.id_chars = *id_chars;
      SaveSequence(app_);
      return true;
    }
    case KeyKind::kCompress:
      if (value != "on" && value != "off") return Refuse("compress takes on or off");
      // The stored archiver path is passed back unchanged, as this key sets the switch alone.
      dispatch::StoreCompression(app_.settings, value == "on", app_.settings.compression_path);
      return true;
    case KeyKind::kPort:
    case KeyKind::kSpeed:
      return SetLine(key, value);
    case KeyKind::kPrefixing:
      if (value != "auto" && value != "safe" && value != "minimal")
        return Refuse("prefixing takes auto, safe or minimal");
      comms::StorePrefixing(app_.settings, value == "auto" ? "" : value);
      return true;
    case KeyKind::kPrintDirectory:
      // Where the printer queue puts printed jobs: the home's "~" is the
      // owner's own wherever the queue runs.
      if (!value.starts_with('/') && value != "~" && !value.starts_with("~/"))
        return Refuse("print-directory takes a path from / or from ~/");
      // At most kPathSize - 1 characters, one below the size with which ValueOf reads the entry.
      if (CharacterCount(value) >= kPathSize) return RefuseLength(key.name, kPathSize - 1);
      // The default is stored as an empty entry, which ValueOf turns back into ~/Zukora. Only that
      // exact spelling is treated so: ~/Zukora/ is stored as typed.
      app_.settings.Write(kKeyPrintDirectory, value == "~/Zukora" ? "" : value);
      return true;
    case KeyKind::kBatch:
      if (value != "on" && value != "off" && value != "network")
        return Refuse("batch takes on, off or network");
      app_.settings.kermit_batch = value;
      app_.settings.Write(kKeyKermitBatch, value);
      return true;
    case KeyKind::kDestination:
      // Selecting is also the test: a name that is not found returns false before the setting is
      // touched.
      if (!app_.destinations.SelectByName(value))
        return Refuse("no destination named " + value + " (tozuk config destinations lists them)");
      app_.settings.destination_name = value;
      app_.settings.Write(kKeyDestination, value);
      return true;
  }
  return false;
}

// Presets come first, then the user's entries, one line each: "* " marks the current destination,
// and a tab parts name from number. Both are escaped, since they are stored text that goes to a
// terminal.
void ConfigRun::ListDestinations() const {
  const comms::Destinations& destinations = app_.destinations;
  std::string listing;
  auto add = [&](const comms::Destination& destination, bool preset) {
    bool current = destination.name == destinations.SelectedDestination;
    listing += std::string(current ? "* " : "  ") + EscapedForTerminal(destination.name) + "\t" +
               EscapedForTerminal(destination.phone) + (preset ? "\t(preset)" : "") + "\n";
  };
  // The presets have no count here: the loop ends at the first number that yields no destination.
  for (int preset = 0; auto destination = destinations.GetPresetDestination(preset); ++preset)
    add(*destination, true);
  for (int entry = 0; entry < destinations.UserCount(); ++entry)
    add(*destinations.GetUserDestination(entry), false);
  platform::WriteStandardOutput(listing);
}

// Checks both texts, refuses a name the user's entries already hold, stores and saves the entry,
// then loads the directory anew to see that it came back. The name must be unique there because
// RemoveDestination finds an entry by name and removes the first match.
bool ConfigRun::AddDestination(std::string name, std::string phone) {
  TrimBlanks(name);
  TrimBlanks(phone);
  if (HasControlCharacter(name) || HasControlCharacter(phone))
    return Refuse("a destination cannot hold a line end, a tab or another control character");
  if (name.empty()) return RefuseWith(resources::kTextNeedDestinationName);
  if (phone.empty()) return RefuseWith(resources::kTextNeedDestinationPhone);
  if (CharacterCount(name) > kDestinationNameLimit)
    return RefuseLength("a destination's name", kDestinationNameLimit);
  if (CharacterCount(phone) > kDestinationPhoneLimit)
    return RefuseLength("a destination's phone number", kDestinationPhoneLimit);
  comms::Destinations& destinations = app_.destinations;
  for (int entry = 0; entry < destinations.UserCount(); ++entry)
    if (destinations.GetUserDestination(entry)->name == name)
      return Refuse("a destination named " + name + " is in the directory");
  // Entry -1 asks for a new entry instead of replacing one; failure is told as a full directory.
  if (!destinations.StoreUserDestination(-1, name, phone))
    return Refuse("the destination directory is full");
  destinations.SaveUserDirectory(profile(), section());
  // A second directory, filled from the profile alone. Searching the one just changed would find
  // the entry in memory whatever the profile had made of it. Name and number must both match.
  comms::Destinations stored(app_.strings);
  stored.LoadUserDirectory(profile(), section());
  for (int entry = 0; entry < stored.UserCount(); ++entry)
    if (stored.GetUserDestination(entry)->name == name &&
        stored.GetUserDestination(entry)->phone == phone)
      return true;
  return Refuse("the destination " + name + " cannot be stored as given");
}

// Searches the user's entries first, and the presets only to explain a refusal: a preset's name
// gets its own message, an unknown name another.
bool ConfigRun::RemoveDestination(const std::string& name) {
  comms::Destinations& destinations = app_.destinations;
  for (int entry = 0; entry < destinations.UserCount(); ++entry) {
    if (destinations.GetUserDestination(entry)->name != name) continue;
    // An entry is removed by storing it with an empty name and number. The loop is left by the
    // return below, so it does not go on over a directory that has just changed.
    destinations.StoreUserDestination(entry, "", "");
    destinations.SaveUserDirectory(profile(), section());
    // As the dialog does: a removed current destination gives way to the first preset.
    destinations.FindCurrentDestination(true);
    // The settings keep their own copy of the current name. It is written only when the removal
    // moved the selection; removing another entry leaves the setting alone.
    if (destinations.SelectedDestination != app_.settings.destination_name) {
      app_.settings.destination_name = destinations.SelectedDestination;
      app_.settings.Write(kKeyDestination, destinations.SelectedDestination);
    }
    return true;
  }
  for (int preset = 0; auto destination = destinations.GetPresetDestination(preset); ++preset)
    if (destination->name == name) return Refuse(name + " is a preset and stays in the directory");
  return Refuse("no destination named " + name + " in the directory");
}

int ConfigUsageError(const std::string& reason) { return ReportUsageError("tozuk config", reason); }

// The command's words checked before anything is loaded; the reason when
// they are not understood.
std::string CheckConfigArguments(const std::vector<std::string>& args) {
  if (args.empty()) return "show, set or destinations is missing";
  const std::string& command = args.front();
  size_t count = args.size();
  if (command == "show") return count == 1 ? "" : "show takes nothing more";
  if (command == "set") {
    if (count != 3) return "set takes KEY VALUE";
    // Only the key is checked at this point. The value waits for Set, because its checks need the
    // loaded settings.
    return FindKey(args[1]) ? "" : "unknown key " + args[1];
  }
  if (command == "destinations") {
    // The word destinations alone means list. The counts include the command word, so add NAME
    // PHONE makes 4 and remove NAME makes 3.
    std::string action = count > 1 ? args[1] : "list";
    if (action == "list" && count <= 2) return "";
    if (action == "add" && count == 4) return "";
    if (action == "remove" && count == 3) return "";
    return "destinations takes list, add NAME PHONE or remove NAME";
  }
  return "unknown command " + command;
}

}  // namespace

// Help and usage errors return before the profile is opened. After that the context is loaded, one
// subcommand runs, and its result becomes the exit status.
int RunConfigCommand(const std::vector<std::string>& args, const StartupEnvironment& environment,
                     platform::Clock& clock, platform::CommDriver& comm_driver) {
  // Help is asked before or after the command word (config set -h).
  auto asks_help = [&args](size_t k) {
    return k < args.size() && (args[k] == "--help" || args[k] == "-h");
  };
  // Only the first two words are looked at, so -h can still be a value: set contact -h stores "-h"
  // as the contact.
  if (asks_help(0) || asks_help(1)) {
    platform::WriteStandardOutput(kConfigUsage);
    return 0;
  }
  std::string error = CheckConfigArguments(args);
  if (!error.empty()) return ConfigUsageError(error);

  // The sink, the windows and the strings are declared before the context because it keeps
  // references to them; locals are destroyed in reverse order, so they outlive it.
  platform::ConsoleSink sink("tozuk config");
  platform::HeadlessWindowing ui(sink);
  platform::StringTable strings(resources::StringTableEntries());
  AppContext app(AppServices{strings, ui, clock, comm_driver});
  // The profile file itself, never a running window's copy of it.
  StartupEnvironment own = environment;
  own.first_copy_block.reset();
  const std::string& command = args.front();
  // The argument check has passed, so a single word here means list. Both forms of list, like
  // show, open the profile read-only.
  const bool lists_destinations =
      command == "destinations" && (args.size() == 1 || args[1] == "list");
  if (!LoadSettingsAndRecords(
          app, app.front, own, "",
          command == "show" || lists_destinations ? ProfileUse::kReadOnly : ProfileUse::kReadWrite))
    return kRefused;
  ConfigRun run(app);

  if (command == "show") {
    std::string listing;
    for (const ConfigKey& key : kKeys)
      // As history show prints what the profile holds: what a terminal
      // would take as a command shows as its escape.
      listing += std::string(key.name) + "=" + EscapedForTerminal(run.ValueOf(key)) + "\n";
    platform::WriteStandardOutput(listing);
    return 0;
  }
  bool done = true;
  if (command == "set") {
    // The key was found by CheckConfigArguments, so FindKey cannot give null here.
    done = run.Set(*FindKey(args[1]), args[2]);
  } else if (lists_destinations) {
    run.ListDestinations();
  } else if (args[1] == "add") {
    done = run.AddDestination(args[2], args[3]);
  } else {
    done = run.RemoveDestination(args[2]);
  }
  // Errors counted by the sink also give status 1, so trouble reported through the windows is not
  // lost when the subcommand itself returned true.
  return done && sink.errors() == 0 ? 0 : kRefused;
}

}  // namespace shell
