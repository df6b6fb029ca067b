/*
 * Runs the modal communications dialog and the dialogs it opens for destinations and special
 * settings. DPROCCOMM copies the line texts into a CommDialogState when it opens, and the commands
 * then work on that state and on the shared Destinations object. OK hands both to
 * ConfirmCommDialog, which stores them; Cancel puts back the prefixes and the current destination
 * and reloads a modified user directory. FillDestinationList ties the list's rows to destination
 * codes, so it has to run again after each change to the entries and before a selected row is
 * turned into a code.
 */
#include "comms/comm_dialogs.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "base/field_list.h"
#include "base/text_helpers.h"
#include "platform/ini_document.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"

namespace comms {
namespace {

using namespace resources;  // the control ids
using platform::Message;
using platform::MessageKind;
using platform::Window;

constexpr size_t kFieldSize = 80;
constexpr size_t kShownName = 30;
constexpr const char* kNoBreakSpace = "\u00a0";

// Sets both buttons, so that exactly one of the pair is marked whatever their state was.
void MarkPair(Window& dialog, int marked, int partner) {
  dialog.SetChecked(marked, true);
  dialog.SetChecked(partner, false);
}

// --- the destination list -------------------------------------------------

std::string Row(const Destination& destination, bool first_preset) {
  std::string name = destination.name;
  // A name of 30 characters stays whole; one of 31 becomes its first 27 and three dots, 30 again.
  // The tabs divide the row into the columns whose stops FillDestinationList sets.
  if (shell::CharacterCount(name) > kShownName) name = shell::CutToCapacity(name, 27) + "...";
  return std::string(first_preset ? " " : kNoBreakSpace) + "\t" + name + "\t" + destination.phone;
}

int SelectedRow(const Window& dialog) {
  for (int row = 0; row < dialog.ListCount(kDestinationList); ++row)
    if (dialog.ListIsSelected(kDestinationList, row)) return row;
  return -1;
}

// The code of the selected row; nullopt with none.
std::optional<int> SelectedCode(CommsContext& context, const Window& dialog) {
  int row = SelectedRow(dialog);
  const std::vector<int>& codes = context.destinations.RowCodes;
  // The range check covers both the -1 of an empty selection and a row that has no code.
  if (row < 0 || row >= static_cast<int>(codes.size())) return std::nullopt;
  return codes[static_cast<size_t>(row)];
}

void UpdateListButtons(CommsContext& context, Window& dialog) {
  auto code = SelectedCode(context, dialog);
  dialog.Enable(kChangeEntry, code.has_value());
  // Codes from 0 up are presets and negative ones are user entries. A preset can be changed, in
  // its prefix, but not removed.
  dialog.Enable(kRemoveEntry, code.has_value() && *code < 0);
}

// The entry dialogs' check: a name, then a phone number, both trimmed.
bool CheckEntry(CommsContext& context, Window& dialog, std::string& name, std::string& phone) {
  // Stops at the first empty field, so the user gets one message at a time and the focus goes to
  // the field it concerns.
  for (auto [id, text, message] :
       {std::tuple{kEntryName, &name, resources::kTextNeedDestinationName},
        std::tuple{kEntryPhone, &phone, resources::kTextNeedDestinationPhone}}) {
    *text = dialog.GetText(id, 64);
    // The trimmed text goes back into the edit, so the user sees what is about to be stored.
    if (shell::TrimBlanks(*text)) dialog.SetText(id, *text);
    if (text->empty()) {
      context.messenger.ShowWarning(dialog.handle(), message);
      shell::FocusField(dialog, id);
      return false;
    }
  }
  return true;
}

void OpenEntryDialog(CommsContext& context, Window& dialog, const Destination& shown) {
  shell::CentreDialog(context.desktop, dialog);
  dialog.SetTextLimit(kEntryName, 35);
  dialog.SetTextLimit(kEntryPhone, 24);
  dialog.SetText(kEntryName, shown.name);
  dialog.SetText(kEntryPhone, shown.phone);
  shell::FocusField(dialog, kEntryName);
}

// The procedure of the user entry dialogs: entry -1 adds one.
intptr_t UserEntryProcedure(CommsContext& context, int entry, Window& dialog,
                            const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    // Where there is no such destination, both fields start empty.
    OpenEntryDialog(context, dialog,
                    context.destinations.GetUserDestination(entry).value_or(Destination{}));
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  if (message.id == platform::kIdOk) {
    std::string name, phone;
    // Returning without End keeps the dialog open for the correction.
    if (!CheckEntry(context, dialog, name, phone)) return 1;
    // Of the 24 characters the edit takes, the first 20 are stored.
    context.destinations.StoreUserDestination(entry, name, phone);
    // Tells DPROCCOMM that its OK has to save the directory and its Cancel has to load it again
    // from the profile.
    context.destinations.DirectoryModified = true;
    // ListCommand refreshes the list only for the result 1.
    dialog.End(1);
    return 1;
  }
  return shell::EndOnCancel(dialog, message.id);
}

intptr_t RunEntryDialog(CommsContext& context, const char* name, platform::Procedure procedure) {
  return shell::RunModalDialog(context.desktop, name, std::move(procedure));
}

void ListCommand(CommsContext& context, Window& dialog, int id) {
  Destinations& destinations = context.destinations;
  auto code = SelectedCode(context, dialog);
  if (id == kAddEntry) {
    intptr_t result = RunEntryDialog(context, "DLG_ADDENTRY", [&](Window& entry, const Message& m) {
      return DPROCADDENTRY(context, entry, m);
    });
    if (result != 1) return;
    // The new entry's code is not worked out here: FillDestinationList replaces this mark by the
    // code of the last user entry.
    destinations.CurrentDestination = kJustAdded;
  } else if (id == kChangeEntry && code) {
    // The sign picks the dialog: a user entry can be edited in full, a preset only in its prefix.
    // The procedures capture k by reference, which holds because the modal run returns before k
    // goes out of scope.
    int k = *code;
    intptr_t result =
        k < 0 ? RunEntryDialog(context, "DLG_CHANGEENTRY_USER",
                               [&](Window& entry, const Message& m) {
                                 return DPROCCHGUSERENTRY(context, UserEntry(k), entry, m);
                               })
              : RunEntryDialog(context, "DLG_CHANGEENTRY", [&](Window& entry, const Message& m) {
                  return DPROCCHGENTRY(context, k, entry, m);
                });
    if (result != 1) return;
  } else if (id == kRemoveEntry && code && *code < 0) {
    auto destination = destinations.ByCode(*code);
    if (context.messenger.AskOkCancel(dialog.handle(), resources::kTextAskRemoveEntry,
                                      resources::kTextRemoveEntryCaption, 2,
                                      destination ? destination->name : "") != platform::kIdOk)
      return;
    // Removal uses the same call as adding and changing, with both texts empty. CheckEntry refuses
    // an empty name or phone, so OK in an entry dialog cannot cause one.
    destinations.StoreUserDestination(UserEntry(*code), "", "");
    destinations.DirectoryModified = true;
    // The removed entry's code must not stay current. Set before the refill, which highlights the
    // row of the current destination.
    destinations.CurrentDestination = 0;
    FillDestinationList(context, dialog);
    // The refill has just disabled Remove, since code 0 is no user entry, so the focus and the
    // default button move away from it.
    dialog.SetFocus(kDestinationList);
    dialog.SetButtonDefaultStyle(kRemoveEntry, false);
    dialog.SetButtonDefaultStyle(platform::kIdOk, true);
    dialog.SetDefaultButton(platform::kIdOk);
    return;
  } else {
    // Change with no row selected and Remove on a preset or on nothing leave the list as it is.
    return;
  }
  FillDestinationList(context, dialog);
}

// --- the settings ------------------------------------------------------------

// Enables the three standard groups exactly while Standard is marked.
void EnableStandardGroups(Window& dialog) {
  bool standard = dialog.IsChecked(kStandardSet);
  for (int id : {kSpeed1200, kSpeed2400, kSpeedGroup, kTone, kRotary, kDialingGroup, kCom1, kCom2,
                 kPortGroup})
    dialog.Enable(id, standard);
}

void MarkStandardChoices(Window& dialog, const std::string& standard_text) {
  // Marks one button of each pair and does not clear its partner, so it belongs to the opening of
  // the dialog; later clicks go through MarkPair.
  StandardChoices choices = ParseStandardText(standard_text);
  dialog.SetChecked(choices.speed_1200 ? kSpeed1200 : kSpeed2400, true);
  dialog.SetChecked(choices.tone ? kTone : kRotary, true);
  dialog.SetChecked(choices.com1 ? kCom1 : kCom2, true);
  dialog.SetChecked(choices.standard_set ? kStandardSet : kSpecialSet, true);
}

StandardChoices StandardChoicesOf(const Window& dialog) {
  // The four flags are passed by position, in the order 1200, tone, COM1, standard. They are all
  // bool, so a swapped pair would still compile.
  return {dialog.IsChecked(kSpeed1200), dialog.IsChecked(kTone), dialog.IsChecked(kCom1),
          dialog.IsChecked(kStandardSet)};
}

// Whether every control character would be prefixed with the working
// texts: as the profile says, or by default as their handshake makes safe.
bool PrefixesEveryControl(CommsContext& context, const CommDialogState& state, bool by_default) {
  // Works on a copy, so the question can be asked while the dialog is open without changing the
  // settings in force. With by_default the stored Prefixing is cleared in the copy, leaving the
  // choice to the handshake.
  shell::Settings working = context.settings;
  working.standard_text = state.standard_text;
  working.special_text = state.special_text;
  if (by_default) working.prefixing.clear();
  return ApplyCommSettings(working, context.messenger.strings()).Prefixing ==
         kermit::Prefixing::kEvery;
}

// Until the user clicks it, the box follows the texts' handshake.
void ShowPrefixing(CommsContext& context, CommDialogState& state, Window& dialog) {
  if (!state.prefixing_touched)
    dialog.SetChecked(kPrefixEveryControl, PrefixesEveryControl(context, state, false));
}

void ConfirmCommDialog(CommsContext& context, CommDialogState& state, Window& dialog) {
  Destinations& destinations = context.destinations;
  shell::Settings& settings = context.settings;
  shell::Profile profile = context.profile();
  const std::string& section = context.section();
  // The user directory is written only when an entry was added, changed or removed, and the
  // prefixes below only when they differ from those at opening.
  if (destinations.DirectoryModified) destinations.SaveUserDirectory(profile, section);
  if (destinations.PresetPrefixes != state.opened_prefixes) {
    settings.prefix = destinations.PresetPrefixes;
    settings.Write(shell::kKeyPrefix, destinations.PresetPrefixes);
  }
  // Clicks on speed, dialing and port do not update the state's text, so it is collected here.
  // This comes before the prefixing choice, because PrefixesEveryControl reads it.
  state.standard_text = StandardText(StandardChoicesOf(dialog));
  // A choice the handshake would make anyway is stored as the default.
  if (state.prefixing_touched) {
    // If the handshake alone would prefix every control character, a marked box stores the empty
    // default and a cleared one "minimal". If it would not, a marked box stores "safe" and a
    // cleared one the default. A box the user never clicked leaves the stored value alone.
    bool every = dialog.IsChecked(kPrefixEveryControl);
    StorePrefixing(settings, every == PrefixesEveryControl(context, state, true)
                                 ? std::string()
                                 : (every ? "safe" : "minimal"));
  }
  StoreLineTexts(context, state.standard_text, state.special_text);
  destinations.CommitCurrentDestination(profile, section);
  // Read after the commit, so that the settings name the destination that was committed.
  settings.destination_name = destinations.SelectedDestination;
}

// --- the special settings -------------------------------------------------

// The edit of each special entry.
constexpr std::array<int, kSpecialEntries> kSpecialControls = {
    kSpecialBaseDelay, kSpecialOffsetDelay, kSpecialSpeed,     kSpecialPort,
    kSpecialInit,      kSpecialDialPrefix,  kSpecialDisconnect};

// The offset delay can be edited only while International is marked; MarkPair does not see to
// this, so each change of the pair has to be followed by this call.
void EnableOffset(Window& dialog) {
  bool international = dialog.IsChecked(kSpecialInternational);
  dialog.Enable(kSpecialOffsetDelay, international);
  dialog.Enable(kSpecialOffsetLabel, international);
}

void FillSpecial(Window& dialog, std::string_view special_text) {
  // Overwrites every control of the dialog, so it serves both the opening and the Defaults button.
  // Entry i of the fields belongs to control i of kSpecialControls, here, in SpecialFieldsOf and
  // in the checks.
  SpecialFields fields = ParseSpecialText(special_text);
  dialog.SetChecked(kSpecialUsa, fields.usa);
  dialog.SetChecked(kSpecialInternational, !fields.usa);
  for (size_t entry = 0; entry < kSpecialEntries; ++entry)
    dialog.SetText(kSpecialControls[entry], fields.entries[entry]);
  dialog.SetChecked(kSpecialFlowControl, fields.flow_control);
  EnableOffset(dialog);
}

SpecialFields SpecialFieldsOf(const Window& dialog) {
  SpecialFields fields;
  fields.usa = dialog.IsChecked(kSpecialUsa);
  for (size_t entry = 0; entry < kSpecialEntries; ++entry)
    fields.entries[entry] = dialog.GetText(kSpecialControls[entry], kFieldSize);
  fields.flow_control = dialog.IsChecked(kSpecialFlowControl);
  return fields;
}

// The special text from the controls; nullopt when a check failed, its
// message shown, its correction written and its entry focused, or when the
// text does not fit the 255 characters it is read with (the entry to
// shorten named and focused).
std::optional<std::string> CheckedSpecialText(CommsContext& context, Window& dialog) {
  // Reads the controls afresh, so a correction written by an earlier failed attempt is checked
  // like typed text.
  SpecialFields fields = SpecialFieldsOf(dialog);
  if (auto refusal = CheckSpecialFields(fields)) {
    int id = kSpecialControls[refusal->entry];
    context.messenger.ShowWarning(dialog.handle(), refusal->message);
    dialog.SetText(id, std::to_string(refusal->correction));
    shell::FocusField(dialog, id);
    return std::nullopt;
  }
  // The result holds either the finished text or the entry that makes it too long. In the second
  // case no edit is altered; the message gives the entry's name and the excess, and the user does
  // the shortening.
  auto built = BuildSpecialText(fields);
  if (auto* text = std::get_if<std::string>(&built)) return *text;
  const SpecialTooLong& too_long = std::get<SpecialTooLong>(built);
  context.messenger.ShowWarning(dialog.handle(), resources::kTextSpecialTooLong, too_long.name,
                                std::to_string(too_long.excess));
  shell::FocusField(dialog, kSpecialControls[too_long.entry]);
  return std::nullopt;
}

}  // namespace

const std::string& CommsContext::section() const { return settings.section(); }

void FillDestinationList(CommsContext& context, Window& dialog) {
  Destinations& destinations = context.destinations;
  // Drawing stays off until the rows and the selection are complete, so the list is not repainted
  // for each row. No path may return before it is turned on again.
  dialog.ListSetRedraw(kDestinationList, false);
  dialog.ListClear(kDestinationList);
  dialog.SetTabStops(kDestinationList, {6, 128});
  // Each ListAdd below is paired with one push_back, which keeps RowCodes[row] the code of that
  // row. SelectedCode depends on it.
  destinations.RowCodes.clear();
  // The presets are numbered without gaps: the first number with no destination ends them.
  for (int preset = 0;; ++preset) {
    auto destination = destinations.GetPresetDestination(preset);
    if (!destination) break;
    dialog.ListAdd(kDestinationList, Row(*destination, preset == 0));
    destinations.RowCodes.push_back(preset);
  }
  for (int entry = 0; entry < destinations.UserCount(); ++entry) {
    dialog.ListAdd(kDestinationList, Row(*destinations.GetUserDestination(entry), false));
    destinations.RowCodes.push_back(UserCode(entry));
  }
  // Resolved once the user entries are listed: with three of them the mark becomes UserCode(2). It
  // must happen before the search below, which compares real codes.
  if (destinations.CurrentDestination == kJustAdded)
    destinations.CurrentDestination = UserCode(destinations.UserCount() - 1);
  // Only a row that carries the current destination is highlighted: with no
  // presets, code 0 names nothing and no row may suggest otherwise.
  bool found = false;
  for (size_t row = 0; row < destinations.RowCodes.size(); ++row)
    if (destinations.RowCodes[row] == destinations.CurrentDestination && !found) {
      dialog.ListSetSelected(kDestinationList, static_cast<int>(row), true);
      found = true;
    }
  // A code that no row carries falls back to 0 and the selection is cleared, which leaves Change
  // and Remove disabled.
  if (!found) {
    destinations.CurrentDestination = 0;
    dialog.ListSetSelected(kDestinationList, -1, false);
  }
  dialog.ListSetRedraw(kDestinationList, true);
  // Last, because it reads both the selection and RowCodes.
  UpdateListButtons(context, dialog);
}

intptr_t DPROCADDENTRY(CommsContext& context, Window& dialog, const Message& message) {
  return UserEntryProcedure(context, -1, dialog, message);
}

intptr_t DPROCCHGUSERENTRY(CommsContext& context, int entry, Window& dialog,
                           const Message& message) {
  return UserEntryProcedure(context, entry, dialog, message);
}

intptr_t DPROCCHGENTRY(CommsContext& context, int preset, Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    auto destination = context.destinations.GetPresetDestination(preset);
    // GetPresetDestination gives the phone with the prefix in front, so the prefix is needed
    // twice: for the edit and to split the phone. With prefix "9," and phone "9,555" the own
    // number is "555". The std::min below keeps substr within the phone if the prefix is longer.
    std::string prefix = context.destinations.GetPresetPrefix(preset);
    dialog.SetText(kEntryPresetName, destination ? destination->name : "");
    dialog.SetTextLimit(kEntryPhone, 9);
    dialog.SetText(kEntryPhone, prefix);
    // The preset's own number, behind its prefix.
    std::string own =
        destination ? destination->phone.substr(std::min(prefix.size(), destination->phone.size()))
                    : std::string();
    dialog.SetText(kEntryOwnNumber, own);
    shell::FocusField(dialog, kEntryPhone);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  if (message.id == platform::kIdOk) {
    // DirectoryModified is not set: prefixes are no part of the user directory, and
    // ConfirmCommDialog finds their change by comparing them with opened_prefixes.
    context.destinations.SetPresetPrefix(preset, dialog.GetText(kEntryPhone, 10));
    dialog.End(1);
    return 1;
  }
  return shell::EndOnCancel(dialog, message.id);
}

intptr_t DPROCSETSPECIAL(CommsContext& context, std::string& special_text, Window& dialog,
                         const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    shell::InstallNumericFilter(dialog, kSpecialSpeed);
    // "COM1:", "COM2:" or a device path such as /dev/ttyUSB0.
    dialog.SetTextLimit(kSpecialPort, kSpecialPortLimit);
    FillSpecial(dialog, special_text);
    shell::FocusField(dialog, kSpecialSpeed);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  switch (message.id) {
    case kSpecialUsa:
    case kSpecialInternational:
      MarkPair(dialog, message.id, message.id == kSpecialUsa ? kSpecialInternational : kSpecialUsa);
      EnableOffset(dialog);
      return 1;
    case kSpecialFlowControl:
      // The box is flipped here on each command, as are the marks of the radio pair above.
      dialog.SetChecked(kSpecialFlowControl, !dialog.IsChecked(kSpecialFlowControl));
      return 1;
    case kSpecialDefaults:
      // Only the controls take the defaults; special_text changes on OK alone, so Cancel still
      // drops them.
      FillSpecial(dialog,
                  context.messenger.strings().Load(resources::kTextDefaultSpecial).value_or(""));
      return 1;
    case platform::kIdOk: {
      auto text = CheckedSpecialText(context, dialog);
      if (!text) return 1;
      // In DPROCCOMM this is the state's copy, not the settings, so Cancel in the outer dialog
      // discards it as well.
      special_text = *text;
      dialog.End(1);
      return 1;
    }
    case platform::kIdCancel:
      dialog.End(0);
      return 1;
    default:
      return 0;
  }
}

intptr_t DPROCCOMM(CommsContext& context, CommDialogState& state, Window& dialog,
                   const Message& message) {
  Destinations& destinations = context.destinations;
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    // Taken before an entry dialog can change anything: Cancel restores this value and OK compares
    // with it.
    state.opened_prefixes = destinations.PresetPrefixes;
    state.standard_text = context.settings.standard_text;
    state.special_text = context.settings.special_text;
    MarkStandardChoices(dialog, state.standard_text);
    EnableStandardGroups(dialog);
    destinations.FindCurrentDestination(false);
    // Noted after the search but before the list is filled, since FillDestinationList may set the
    // current destination to 0. Cancel then brings back the one that was found.
    state.opened_current = destinations.CurrentDestination;
    FillDestinationList(context, dialog);
    // Needs the state's two texts, which are copied above.
    ShowPrefixing(context, state, dialog);
    destinations.DirectoryModified = false;
    dialog.SetFocus(platform::kIdOk);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  int id = message.id;
  // The buttons of these pairs have consecutive ids that start at kSpeed1200, so an even distance
  // from it has its partner one above and an odd one has it one below: distance 3 pairs with
  // distance 2.
  if (id >= kSpeed1200 && id <= kSpecialSet) {
    MarkPair(dialog, id, (id - kSpeed1200) % 2 == 0 ? id + 1 : id - 1);
    // Switching between standard and special settings can change the handshake, so the text is
    // collected and the prefixing box shown anew.
    if (id == kStandardSet || id == kSpecialSet) {
      EnableStandardGroups(dialog);
      state.standard_text = StandardText(StandardChoicesOf(dialog));
      ShowPrefixing(context, state, dialog);
    }
    return 1;
  }
  switch (id) {
    case kSetSpecial:
      shell::RunModalDialog(context.desktop, "DLG_SETSPECIAL",
                            [&](Window& special, const Message& m) {
                              return DPROCSETSPECIAL(context, state.special_text, special, m);
                            });
      // Called whatever the result was: after a Cancel the special text is the same and so is the
      // box.
      ShowPrefixing(context, state, dialog);
      return 1;
    case kPrefixEveryControl:
      dialog.SetChecked(kPrefixEveryControl, !dialog.IsChecked(kPrefixEveryControl));
      // From here on ShowPrefixing leaves the box alone and OK stores the user's choice.
      state.prefixing_touched = true;
      return 1;
    case kDestinationList:
      if (message.notification == platform::kListSelectionChange) {
        // If no row is selected the current destination stays as it was; only the buttons follow.
        if (auto code = SelectedCode(context, dialog)) destinations.CurrentDestination = *code;
        UpdateListButtons(context, dialog);
      }
      return 1;
    case kAddEntry:
    case kChangeEntry:
    case kRemoveEntry:
      ListCommand(context, dialog, id);
      return 1;
    case platform::kIdOk:
      ConfirmCommDialog(context, state, dialog);
      dialog.End(1);
      return 1;
    case platform::kIdCancel:
      destinations.PresetPrefixes = state.opened_prefixes;
      destinations.CurrentDestination = state.opened_current;
      // The entry dialogs changed the directory in memory, so it is read again from the profile,
      // where nothing has been saved yet.
      if (destinations.DirectoryModified)
        destinations.LoadUserDirectory(context.profile(), context.section());
      dialog.End(0);
      return 1;
    default:
      return 0;
  }
}

int ShowCommDialog(CommsContext& context) {
  // Lives for one run of the dialog. The procedure holds it by reference, which works because the
  // modal run ends before this function returns; the result is 1 after OK and 0 after Cancel.
  CommDialogState state;
  return static_cast<int>(shell::RunModalDialog(
      context.desktop, "DLG_COMM",
      [&](Window& dialog, const Message& m) { return DPROCCOMM(context, state, dialog, m); }));
}

}  // namespace comms
