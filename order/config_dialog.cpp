/*
 * Shows the customer's ID characters for editing beside the order sequence, which is displayed but
 * not read back, and steps that sequence on request. The ID characters enter the settings only
 * after ValidIdChars accepts them.
 */
#include "order/config_dialog.h"

#include "order/order_rules.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"

namespace order {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::Window;

constexpr int kIdChars = resources::kIdCharsEdit;
constexpr int kSequence = resources::kSequenceText;

// The next letter, from Z back to A.
char NextLetter(char c) { return c >= 'A' && c < 'Z' ? static_cast<char>(c + 1) : 'A'; }

}  // namespace

// Counts like a two-digit number in letters, the second letter carrying into the first: AZ gives
// BA, and ZZ gives AA. An empty value becomes AA and is then advanced, so the result is AB.
void AdvanceSequence(std::string& sequence) {
  // A value edited by hand into something else is made two letters first.
  sequence.resize(2, 'A');
  if (sequence[1] == 'Z') {
    sequence[1] = 'A';
    sequence[0] = NextLetter(sequence[0]);
  } else {
    sequence[1] = NextLetter(sequence[1]);
  }
}

intptr_t DPROCCONFIG(OrderContext& context, Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    dialog.SetText(kIdChars, context.settings.id_chars);
    dialog.SetText(kSequence, context.settings.seq_chars);
    return 1;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  if (message.id == platform::kIdOk) {
    if (auto id_chars = ValidIdChars(dialog.GetText(kIdChars, 20))) {
      context.settings.id_chars = *id_chars;
      dialog.End(1);
    } else {
      // The dialog stays open with the settings unchanged, the refused text selected so that
      // typing replaces it.
      context.messenger.ShowWarning(dialog.handle(), resources::kTextIdCharsInvalid);
      dialog.SetFocus(kIdChars);
      dialog.SelectText(kIdChars, 0, 10);
    }
    return 1;
  }
  return shell::EndOnCancel(dialog, message.id);
}

void ShowConfigDialog(OrderContext& context) {
  shell::RunModalDialog(context.desktop, "DLG_CONFIG",
                        [&context](Window& dialog, const Message& message) {
                          return DPROCCONFIG(context, dialog, message);
                        });
}

}  // namespace order
