/*
 * Gives a dialog's built controls their keyboard behaviour and their names for screen readers,
 * working from the template's positions, styles and order. Names come from where labels lie, while
 * mnemonics and radio groups follow the order of the controls in the vector. Arrow keys in radio
 * groups and Ctrl+Tab in text areas are handled by event filters, QObjects that belong to the
 * owner passed in. Radio buttons are left out of the general Tab rule because their group moves
 * its Tab stop as the choice changes.
 */
#include "platform/qt/qt_dialog_keyboard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>
#include <optional>

#include "platform/qt/qt_text.h"

namespace platform {
namespace {

bool IsLabel(const ControlTemplate& control) {
  return control.kind == ControlKind::kLabel || control.kind == ControlKind::kCenteredLabel ||
         control.kind == ControlKind::kRightLabel;
}

bool TakesInput(const ControlTemplate& control) {
  return control.kind == ControlKind::kEdit || control.kind == ControlKind::kListBox;
}

// A label's words as read: without the mnemonic's mark; none for the marks
// of required fields ("*", "* Always Required").
std::optional<QString> LabelWords(const ControlTemplate& label) {
  QString words = ToQt(label.text).remove('&').simplified();
  if (words.isEmpty() || words.startsWith('*')) return std::nullopt;
  return words;
}

int Right(const ControlTemplate& c) { return c.x + c.width; }
int Bottom(const ControlTemplate& c) { return c.y + c.height; }

// Whether an input control other than these two lies on the row between x
// from and x to.
bool InputBetween(const std::vector<BuiltControl>& controls, const ControlTemplate& field, int from,
                  int to) {
  // Any vertical overlap counts as the same row, but the control must lie wholly between from and
  // to. When a label reaches slightly into the field, from is greater than to and nothing of
  // ordinary width can match.
  for (const BuiltControl& other : controls) {
    const ControlTemplate& c = *other.source;
    if (&c == &field || !TakesInput(c)) continue;
    bool same_row = c.y < Bottom(field) && Bottom(c) > field.y;
    if (same_row && c.x >= from && Right(c) <= to) return true;
  }
  return false;
}

// Keeps the nearest label on each side in one pass, then prefers left, then right, then above. The
// small allowances accept templates whose labels are not quite aligned. For a field at x 80, y 20,
// height 12, a label at x 10, y 22, width 60, height 8 has its middle at 26, within 18 to 34, and
// ends at 70, so it counts as left.
std::optional<QString> NameByLabel(const std::vector<BuiltControl>& controls,
                                   const ControlTemplate& field) {
  const ControlTemplate* left = nullptr;
  const ControlTemplate* right = nullptr;
  const ControlTemplate* above = nullptr;
  for (const BuiltControl& built : controls) {
    const ControlTemplate& label = *built.source;
    if (!IsLabel(label) || !LabelWords(label)) continue;
    int middle = label.y + label.height / 2;
    bool same_row = middle >= field.y - 2 && middle <= Bottom(field) + 2;
    if (same_row && Right(label) <= field.x + 4 &&
        !InputBetween(controls, field, Right(label), field.x) &&
        (left == nullptr || Right(label) > Right(*left)))
      left = &label;
    if (same_row && label.x >= Right(field) - 4 &&
        !InputBetween(controls, field, Right(field), label.x) &&
        (right == nullptr || label.x < right->x))
      right = &label;
    bool overlaps = label.x < Right(field) && Right(label) > field.x;
    // The gap may run from -2 (a slight overlap) to 6: a label ending at 18 names a field starting
    // at 20, one ending at 13 does not.
    bool just_above = Bottom(label) <= field.y + 2 && field.y - Bottom(label) <= 6;
    if (overlaps && just_above && (above == nullptr || label.y > above->y)) above = &label;
  }
  const ControlTemplate* chosen = left != nullptr ? left : right != nullptr ? right : above;
  return chosen != nullptr ? LabelWords(*chosen) : std::nullopt;
}

// Needs at least one button, since UpdateTabStop takes the front one; GroupRadioButtons passes no
// empty group.
class RadioGroupKeys final : public QObject {
 public:
  RadioGroupKeys(std::vector<QRadioButton*> buttons, QObject* owner)
      : QObject(owner), buttons_(std::move(buttons)) {
    // One exclusive group: read as radio buttons of one set (a screen
    // reader says "1 of 3"), one checked at a time.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QRadioButton* button : buttons_) {
      group->addButton(button);
      button->setAutoExclusive(true);  // within its group, which Qt then asks
    }
    for (QRadioButton* button : buttons_) {
      button->installEventFilter(this);
      QObject::connect(button, &QAbstractButton::toggled, this, [this] { UpdateTabStop(); });
    }
    UpdateTabStop();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<QKeyEvent*>(event)->key();
    int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
               : key == Qt::Key_Up || key == Qt::Key_Left  ? -1
                                                           : 0;
    if (step == 0) return false;
    auto at = std::find(buttons_.begin(), buttons_.end(), watched);
    if (at == buttons_.end()) return false;
    const int count = static_cast<int>(buttons_.size());
    int index = static_cast<int>(at - buttons_.begin());
    // Wraps at both ends: in a group of three, Up from index 0 gives (0 - 1 + 3) % 3 = 2. Disabled
    // and hidden buttons are passed over, and count tries end the search even when no button can
    // take the focus.
    for (int tries = 0; tries < count; ++tries) {
      index = (index + step + count) % count;
      QRadioButton* next = buttons_[static_cast<size_t>(index)];
      if (!next->isEnabled() || !next->isVisible()) continue;
      next->setFocus(Qt::TabFocusReason);
      next->click();  // chosen as a click chooses it: the procedure hears it
      break;
    }
    // The key is used up even if nothing moved, so Qt's own arrow handling does not act on it as
    // well.
    return true;
  }

 private:
  // Runs on each toggle, so the stop follows the checked button whether a key, a click or the
  // program checked it. The others keep ClickFocus: Tab passes them, but the mouse and setFocus
  // still reach them.
  void UpdateTabStop() {
    QRadioButton* stop = buttons_.front();
    for (QRadioButton* button : buttons_)
      if (button->isChecked()) stop = button;
    for (QRadioButton* button : buttons_)
      button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }

  std::vector<QRadioButton*> buttons_;
};

class TextAreaTabs final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = qobject_cast<QPlainTextEdit*>(watched);
    // A plain Tab goes on to the edit, which LetTabLeaveTextAreas has set to move the focus.
    if (edit == nullptr || key->key() != Qt::Key_Tab || !(key->modifiers() & Qt::ControlModifier))
      return false;
    edit->insertPlainText("\t");
    return true;
  }
};

}  // namespace

void NameControlsByTheirLabels(const std::vector<BuiltControl>& controls) {
  for (const BuiltControl& built : controls) {
    const ControlTemplate& source = *built.source;
    // The template's own name wins for a control of any kind; the search by label is for edits and
    // list boxes only.
    if (!source.accessible_name.empty()) {
      built.widget->setAccessibleName(ToQt(source.accessible_name));
      continue;
    }
    if (!TakesInput(source)) continue;
    if (auto name = NameByLabel(controls, source)) built.widget->setAccessibleName(*name);
  }
  // A label's mnemonic focuses the next control that is not a label, as the
  // templates are laid out for; a label without one labels nothing (its
  // field has its name above).
  QLabel* pending = nullptr;
  for (const BuiltControl& built : controls) {
    if (IsLabel(*built.source)) {
      // The first label with a mnemonic waits for its control; further labels before that control
      // do not replace it.
      if (pending == nullptr && built.source->text.find('&') != std::string::npos)
        pending = qobject_cast<QLabel*>(built.widget);
    } else if (pending != nullptr) {
      pending->setBuddy(built.widget);
      pending = nullptr;
    }
  }
}

void KeepTabToItsStops(const std::vector<BuiltControl>& controls) {
  for (const BuiltControl& built : controls) {
    const ControlTemplate& source = *built.source;
    // Controls that Tab does not reach anyway are skipped too, since ClickFocus would let a click
    // focus one that takes no focus at all.
    if (IsLabel(source) || source.kind == ControlKind::kRadioButton ||
        (source.style & kStyleTabStop) || !(built.widget->focusPolicy() & Qt::TabFocus))
      continue;
    built.widget->setFocusPolicy(Qt::ClickFocus);
  }
}

void GroupRadioButtons(const std::vector<BuiltControl>& controls, QObject* owner) {
  std::vector<QRadioButton*> group;
  auto close_group = [&group, owner] {
    // The new object belongs to owner. The clear that follows matters because a moved-from vector
    // has no specified contents.
    if (!group.empty()) new RadioGroupKeys(std::move(group), owner);
    group.clear();
  };
  for (const BuiltControl& built : controls) {
    // A group runs from a control marked kStyleGroup to the next one so
    // marked, whatever lies between (a field beside a button, a label).
    if (built.source->style & kStyleGroup) close_group();
    if (auto* radio = qobject_cast<QRadioButton*>(built.widget)) group.push_back(radio);
  }
  // No marked control follows the last group, so it is closed here.
  close_group();
}

void LetTabLeaveTextAreas(const std::vector<BuiltControl>& controls, QObject* owner) {
  TextAreaTabs* tabs = nullptr;
  for (const BuiltControl& built : controls) {
    auto* edit = qobject_cast<QPlainTextEdit*>(built.widget);
    if (edit == nullptr) continue;
    edit->setTabChangesFocus(true);
    // One filter serves all the text areas and is made only when there is one.
    if (tabs == nullptr) tabs = new TextAreaTabs(owner);
    edit->installEventFilter(tabs);
  }
}

}  // namespace platform
