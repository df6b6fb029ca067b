// A template's controls as the keyboard and a screen reader take them: each
// named by its own label, radio buttons of a group one Tab stop that the
// arrow keys move within, and Tab leaving a multi-line field.
#pragma once

#include <QWidget>
#include <vector>

#include "platform/dialog_template.h"

namespace platform {

struct BuiltControl {
  const ControlTemplate* source;
  QWidget* widget;
};

// The name a screen reader reads for each control that takes input: the
// template's own for it, else its label's (on its row to its left, or to
// its right where the label follows the field, else just above it); the
// label's mnemonic then focuses that control.
void NameControlsByTheirLabels(const std::vector<BuiltControl>& controls);

// Tab stops at the controls the template marks kStyleTabStop alone (a
// read-only summary is reached by a click, as designed).
void KeepTabToItsStops(const std::vector<BuiltControl>& controls);

// Radio buttons in groups (a group runs from a control marked kStyleGroup
// to the next one so marked): the checked one (else the first) is the group's
// Tab stop, and the arrow keys move to the next or the one before and choose
// it, as a click does.
void GroupRadioButtons(const std::vector<BuiltControl>& controls, QObject* owner);

// Tab leaves a multi-line field for the next control; Ctrl+Tab puts a tab
// character into it.
void LetTabLeaveTextAreas(const std::vector<BuiltControl>& controls, QObject* owner);

}  // namespace platform
