/*
 * Holds the program's dialogs, main menu and accelerator keys as plain data. MakeDialogs builds
 * the templates one after another, through Dialog and ChildDialog or by filling a DialogTemplate
 * step by step where rows repeat or a flag is needed. AllDialogs keeps the finished table for the
 * life of the program, and FindDialog looks a template up in it by name. The ids that tie a
 * control to the code that fills or reads it are named constants; -1 marks controls that no code
 * looks up by id, and 1 and 2 are the usual OK and Cancel.
 */
#include "resources/dialogs.h"

#include "resources/control_ids.h"

#include <vector>

namespace resources {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using namespace platform;  // the style bits

// Takes its strings and controls by value and moves them on, so a caller can write the whole
// dialog as one nested list. A control in that list reads: kind, id, text, x, y, width, height,
// then style and the rarer members, which may be left out.
DialogTemplate Dialog(std::string name, std::string caption, int width, int height,
                      std::vector<ControlTemplate> controls) {
  // Only the first four members are given here; the others keep their defaults. A template that
  // needs a flag such as child or system_modal sets it afterwards.
  DialogTemplate dialog{std::move(name), std::move(caption), width, height};
  dialog.controls = std::move(controls);
  return dialog;
}

// A dialog that lives inside its owner's client area.
DialogTemplate ChildDialog(std::string name, std::string caption, int width, int height,
                           std::vector<ControlTemplate> controls) {
  DialogTemplate dialog =
      Dialog(std::move(name), std::move(caption), width, height, std::move(controls));
  dialog.child = true;
  return dialog;
}

// Positions and sizes are in the dialog's own units, with x and y counted from its top left
// corner. By the convention of Windows dialogs, the order of the controls is also the order of the
// Tab key, and a letter marked with & in a label leads to the control after it. Moving an entry in
// a list can therefore change the keyboard's behaviour even when its coordinates stay the same.
std::vector<DialogTemplate> MakeDialogs() {
  std::vector<DialogTemplate> dialogs;

  // The order of these controls counts twice: the block below sets the anchors by index. 0 and 1
  // are the headings, 2 the list, 3 the notice, 4 to 6 the three instruction buttons, 7 Send and 8
  // the frame. A control put in between shifts the indexes after it, and the anchors below must be
  // changed with it. The second heading is a single label whose spaces set its words over the
  // list's columns.
  dialogs.push_back(ChildDialog(
      "DLG_MAIN", "", 284, 164,
      {
          {ControlKind::kLabel, -1, "File Name", 8, 6, 60, 8},
          {ControlKind::kLabel, -1, "Selected    Last Modified     Estimated Transmission Time", 80,
           6, 200, 8},
          {ControlKind::kListBox, kFileListBox, "", 8, 16, 268, 111,
           kListNotify | kListExtendedSelection | kListUseTabStops | kStyleVerticalScroll |
               kStyleTabStop,
           "", kAnchorNone, "Presentation files"},
          {ControlKind::kCenteredLabel, -1,
           "*** Estimated Transmission Time does not reflect file compression usage ***", 8, 132,
           268, 8},
          {ControlKind::kPushButton, kMixButton, "&Mix Instructions...", 6, 146, 70, 14,
           kStyleTabStop},
          {ControlKind::kPushButton, kOrderButton, "&Order Instructions...", 80, 146, 78, 14,
           kStyleTabStop},
          {ControlKind::kPushButton, kBillingButton, "&Billing Info...", 162, 146, 54, 14,
           kStyleTabStop},
          {ControlKind::kDefaultPushButton, kSendButton, "Send", 234, 146, 44, 14, kStyleTabStop},
          {ControlKind::kFrame, -1, "", 0, 0, 284, 168},
      }));
  {
    // A larger window gives the list the room; the notice and the buttons
    // keep their places at the bottom, Send at the right.
    std::vector<ControlTemplate>& main = dialogs.back().controls;
    // The list takes up the whole change of the window in both directions. The controls below it
    // only move down, so they neither overlap it nor leave a gap.
    main[2].anchors = kGrowWidth | kGrowHeight;
    // The notice is centred in its width, so growing with the window keeps it in the middle.
    main[3].anchors = kFollowBottom | kGrowWidth;
    for (size_t button = 4; button <= 6; ++button) main[button].anchors = kFollowBottom;
    // Send follows both edges and so keeps its distance from the corner, while the three buttons
    // on the left hold their x.
    main[7].anchors = kFollowBottom | kFollowRight;
    main[8].anchors = kGrowWidth | kGrowHeight;
  }

  // Open begins disabled, so it can be used only after code enables it. OK has the id kSwitchOk
  // instead of the usual 1, so code that waits for 1 would not see it; Cancel keeps the usual 2.
  // The list sorts its entries itself, so an entry's place in it need not be the order in which it
  // was added.
  dialogs.push_back(Dialog(
      "DLG_SWITCH", "Switch Directory", 202, 116,
      {
          {ControlKind::kLabel, -1, "Directory &is", 6, 6, 60, 8},
          {ControlKind::kEdit, kSwitchPathField, "", 6, 16, 190, 12,
           kEditAutoScroll | kEditOemConvert | kStyleTabStop},
          {ControlKind::kLabel, -1, "&Directories", 6, 32, 60, 8},
          {ControlKind::kListBox, kSwitchDirectoryList, "", 6, 42, 120, 68,
           kListNotify | kListSorted | kStyleVerticalScroll | kStyleTabStop},
          {ControlKind::kDefaultPushButton, kSwitchOk, "OK", 136, 42, 60, 14, kStyleTabStop},
          {ControlKind::kPushButton, kSwitchOpen, "&Open", 136, 62, 60, 14,
           kStyleTabStop | kStyleDisabled},
          {ControlKind::kPushButton, 2, "Cancel", 136, 82, 60, 14, kStyleTabStop},
          {ControlKind::kPushButton, kSwitchBrowse, "&Browse...", 136, 98, 60, 14, kStyleTabStop},
      }));

  // The first row is put together from three controls: the radio button's text ends in "( *.", the
  // field follows right at its edge (8 + 110 = 118), and a label closes the bracket. With "ps"
  // typed in, the row reads "( *.ps)". The three radio buttons are one group although the field
  // and two labels stand between them: the group begins at the first button and ends at OK, the
  // next control with kStyleGroup.
  dialogs.push_back(Dialog(
      "DLG_FILETYPE", "Switch File Type", 172, 88,
      {
          {ControlKind::kRadioButton, kPostScriptRadio, "Display &PostScript files ( *.", 8, 8, 110,
           12, kStyleGroup | kStyleTabStop},
          {ControlKind::kEdit, kExtensionField, "", 118, 8, 22, 12, kStyleTabStop},
          {ControlKind::kLabel, -1, ")", 142, 10, 6, 8},
          {ControlKind::kRadioButton, kDocumentsRadio, "PostScript and &documents", 8, 24, 110, 12},
          {ControlKind::kLabel, -1, "(also .ps .eps .pdf .odp .pptx .ppt .key)", 20, 36, 150, 8},
          {ControlKind::kRadioButton, kAllFilesRadio, "Display &all files (*.*)", 8, 50, 110, 12},
          {ControlKind::kDefaultPushButton, 1, "OK", 30, 68, 50, 14, kStyleGroup | kStyleTabStop},
          {ControlKind::kPushButton, 2, "Cancel", 92, 68, 50, 14, kStyleTabStop},
      }));

  // One custom control covers the whole 200 x 120 area. There is no button with the id 1 or 2, so
  // both the picture and the closing of the dialog have to come from the code behind that control.
  dialogs.push_back(Dialog("DLG_ABOUT", "About ToZUK-Windows", 200, 120,
                           {
                               {ControlKind::kCustom, -1, "", 0, 0, 200, 120, kStyleNone,
                                "ToZUK-Windows 1.10 - AboutBox"},
                           }));

  // Order data.
  {
    // Filled step by step instead of as one list, because the first rows share a pattern. c is
    // only a short name for the controls of this local template.
    DialogTemplate billing{"DLG_BILLINFO", "Billing Information", 340, 214};
    auto& c = billing.controls;
    c.push_back({ControlKind::kGroupBox, -1, "&Ship/Bill to:", 4, 4, 332, 128});
    struct Row {
      const char* label;
      int id;
      int y;
      bool required;
    };
    // The first four rows of the address, 14 units apart. The rows after the loop keep that step
    // by hand (70, 84, 98, 112), so a change of the spacing has to be made in both places. The Row
    // member required decides only whether a star is shown.
    for (const Row& row :
         {Row{"Company", kBillingCompany, 14, true}, Row{"Contact", kBillingContact, 28, true},
          Row{"Mail Stop/Dept", kBillingMailStop, 42, false},
          Row{"Street Address", kBillingStreet1, 56, true}}) {
      // The text sits two units lower than its field, which brings it level with what is typed in
      // the 12 unit high box: for Company the label is at 16 and the field at 14.
      c.push_back({ControlKind::kLabel, -1, row.label, 10, row.y + 2, 58, 8});
      if (row.required) c.push_back({ControlKind::kLabel, -1, "*", 68, row.y + 2, 6, 8});
      c.push_back(
          {ControlKind::kEdit, row.id, "", 76, row.y, 254, 12, kEditAutoScroll | kStyleTabStop});
    }
    // The second line of the street has no label of its own on the screen, so the last member
    // gives it a name. The same is done for State and Zip, which share one label.
    c.push_back({ControlKind::kEdit, kBillingStreet2, "", 76, 70, 254, 12,
                 kEditAutoScroll | kStyleTabStop, "", kAnchorNone, "Street Address, line 2"});
    c.push_back({ControlKind::kLabel, -1, "City", 10, 86, 58, 8});
    c.push_back({ControlKind::kLabel, -1, "*", 68, 86, 6, 8});
    c.push_back(
        {ControlKind::kEdit, kBillingCity, "", 76, 84, 254, 12, kEditAutoScroll | kStyleTabStop});
    // One label and one star stand for two fields side by side: State runs from 76 to 206 and Zip
    // from 210 to 330, the right edge of the longer fields above.
    c.push_back({ControlKind::kLabel, -1, "State/Zip", 10, 100, 58, 8});
    c.push_back({ControlKind::kLabel, -1, "*", 68, 100, 6, 8});
    c.push_back({ControlKind::kEdit, kBillingState, "", 76, 98, 130, 12,
                 kEditAutoScroll | kStyleTabStop, "", kAnchorNone, "State"});
    c.push_back({ControlKind::kEdit, kBillingZip, "", 210, 98, 120, 12,
                 kEditAutoScroll | kStyleTabStop, "", kAnchorNone, "Zip"});
    c.push_back({ControlKind::kLabel, -1, "(Area) Phone", 10, 114, 58, 8});
    c.push_back({ControlKind::kLabel, -1, "*", 68, 114, 6, 8});
    c.push_back(
        {ControlKind::kEdit, kBillingPhone, "", 76, 112, 130, 12, kEditAutoScroll | kStyleTabStop});
    // Explains the stars. The template only shows them: whether a field was filled in is for the
    // code that reads the dialog to check.
    c.push_back({ControlKind::kLabel, -1, "* Always Required", 220, 114, 110, 8});
    c.push_back({ControlKind::kGroupBox, -1, "Billing", 4, 136, 76, 74});
    // The first button of the payment group carries kStyleGroup and the tab stop. The other three
    // have neither, so by the Windows convention Tab enters the group once and the arrow keys move
    // within it.
    c.push_back({ControlKind::kRadioButton, kRadioAmex, "&AMEX", 10, 148, 64, 10,
                 kStyleGroup | kStyleTabStop});
    c.push_back({ControlKind::kRadioButton, kRadioVisa, "&VISA", 10, 160, 64, 10});
    c.push_back({ControlKind::kRadioButton, kRadioMasterCard, "&MC", 10, 172, 64, 10});
    c.push_back({ControlKind::kRadioButton, kRadioDirect, "&Direct Acct", 10, 184, 64, 10});
    // kStyleGroup on a label looks idle but ends the group of radio buttons above. Without it the
    // group would run on into the controls that follow.
    c.push_back({ControlKind::kLabel, kCardNumberLabel, "A&cct #", 86, 150, 30, 8, kStyleGroup});
    c.push_back({ControlKind::kEdit, kCardNumber, "", 118, 148, 100, 12,
                 kEditAutoScroll | kStyleTabStop, "", kAnchorNone, "Card account number"});
    // One label serves as heading and as the month's own label. The spaces inside push "mo" to the
    // right, next to the month field at 284.
    c.push_back({ControlKind::kLabel, kExpirationLabel, "Expiration     m&o", 222, 150, 60, 8});
    c.push_back({ControlKind::kEdit, kExpMonth, "", 284, 148, 16, 12, kStyleTabStop, "",
                 kAnchorNone, "Expiration month"});
    c.push_back({ControlKind::kLabel, kExpYearLabel, "&yr", 304, 150, 10, 8});
    c.push_back({ControlKind::kEdit, kExpYear, "", 316, 148, 20, 12, kStyleTabStop, "", kAnchorNone,
                 "Expiration year"});
    // Placed on a line of its own below the card's fields. Label and field both have ids, as those
    // of the card do, so either set can be addressed as a whole.
    c.push_back({ControlKind::kLabel, kDirectAccountLabel, "Acc&t #", 86, 168, 30, 8});
    c.push_back({ControlKind::kEdit, kDirectAccountEdit, "", 118, 166, 50, 12, kStyleTabStop, "",
                 kAnchorNone, "Direct account number"});
    // The purchase order's label has no id, unlike the labels of the card and the direct account.
    c.push_back({ControlKind::kLabel, -1, "&PO #", 86, 186, 30, 8});
    c.push_back({ControlKind::kEdit, kPurchaseOrder, "", 118, 184, 140, 12,
                 kEditAutoScroll | kStyleTabStop});
    c.push_back({ControlKind::kDefaultPushButton, 1, "OK", 270, 170, 60, 14, kStyleTabStop});
    c.push_back({ControlKind::kPushButton, 2, "Cancel", 270, 190, 60, 14, kStyleTabStop});
    // Stores a copy: a change made to billing or through c after this line would not reach the
    // table.
    dialogs.push_back(billing);
  }
  {
    DialogTemplate mix{"DLG_MIXINST", "Zukora Mix Instructions", 170, 124};
    mix.controls.push_back({ControlKind::kLabel, -1, "Copies", 10, 6, 40, 8});
    // One label for each count, in the order of the ids. The array must have at least kCounts
    // entries, since the loop below reads it by the same index; raising kCounts alone would read
    // past its end.
    const char* labels[] = {"Slides",   "Transparencies", "Prints",  "Lasers",
                            "Option 1", "Option 2",       "Option 3"};
    for (int i = 0; i < kCounts; ++i) {
      // Row i lies at 16 + 14 * i and has the id kFirstCount + i. The last row, i = 6, has the id
      // 806 and runs from 100 to 112, which still fits the dialog's height of 124; an eighth row
      // would end at 126.
      mix.controls.push_back(
          {ControlKind::kEdit, kFirstCount + i, "", 10, 16 + 14 * i, 24, 12, kStyleTabStop});
      mix.controls.push_back({ControlKind::kLabel, -1, labels[i], 40, 18 + 14 * i, 60, 8});
    }
    mix.controls.push_back(
        {ControlKind::kDefaultPushButton, 1, "OK", 106, 16, 56, 14, kStyleTabStop});
    mix.controls.push_back({ControlKind::kPushButton, 2, "Cancel", 106, 36, 56, 14, kStyleTabStop});
    dialogs.push_back(mix);
  }
  // Three groups of radio buttons stand side by side, each beginning with a button that has
  // kStyleGroup. The check box for glass mounts has it too, which ends the Priority group before
  // it. Each marked letter is used once in this dialog, which is why some are not the first of
  // their word: "Mai&l" leaves M to Modem and "Rus&h" leaves R to the confirmation code. In the
  // field for custom services, kEditWantReturn makes Enter begin a new line instead of pressing
  // OK.
  dialogs.push_back(Dialog(
      "DLG_ORDERINST", "Zukora Order Instructions", 300, 228,
      {
          {ControlKind::kGroupBox, -1, "Send Via", 4, 4, 90, 40},
          {ControlKind::kRadioButton, kModem, "&Modem", 10, 16, 78, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kDiskette, "&Diskette", 10, 28, 78, 10},
          {ControlKind::kGroupBox, -1, "Return Via", 100, 4, 100, 52},
          {ControlKind::kRadioButton, kCourier, "&Courier", 106, 16, 88, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kMail, "Mai&l", 106, 28, 88, 10},
          {ControlKind::kRadioButton, kPickup, "Hold for &Pickup", 106, 40, 88, 10},
          {ControlKind::kGroupBox, -1, "Priority", 206, 4, 90, 40},
          {ControlKind::kRadioButton, kStandard, "&Standard", 212, 16, 78, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kRush, "Rus&h", 212, 28, 78, 10},
          {ControlKind::kCheckBox, kGlassMounts, "Gl&ass Mounts", 10, 50, 80, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kGroupBox, -1, "Courier Account Information", 4, 62, 292, 32},
          {ControlKind::kLabel, kCourierLabel, "Courier", 10, 76, 30, 8},
          {ControlKind::kEdit, kCourierName, "", 42, 74, 100, 12, kEditAutoScroll | kStyleTabStop},
          {ControlKind::kLabel, kAccountLabel, "Account", 150, 76, 32, 8},
          {ControlKind::kEdit, kCourierAccount, "", 184, 74, 106, 12,
           kEditAutoScroll | kStyleTabStop},
          {ControlKind::kLabel, -1,
           "C&ustom services should be coordinated with your local center.", 4, 100, 292, 8},
          {ControlKind::kLabel, -1,
           "Turnaround times and prices will vary from standard offerings.", 4, 110, 292, 8},
          {ControlKind::kEdit, kCustomServices, "", 4, 120, 292, 60,
           kEditMultiLine | kEditWantReturn | kStyleVerticalScroll | kStyleTabStop, "", kAnchorNone,
           "Custom services"},
          {ControlKind::kLabel, kRushCodeLabel, "&Rush Confirmation Code", 4, 188, 90, 8},
          {ControlKind::kEdit, kRushCode, "", 96, 186, 200, 12, kEditAutoScroll | kStyleTabStop},
          {ControlKind::kDefaultPushButton, 1, "OK", 170, 208, 60, 14, kStyleTabStop},
          {ControlKind::kPushButton, 2, "Cancel", 236, 208, 60, 14, kStyleTabStop},
      }));
  // Only the id characters can be edited, and kEditUpperCase turns what is typed into capitals.
  // The sequence is a label that code fills, so it can be read here but not changed.
  dialogs.push_back(Dialog(
      "DLG_CONFIG", "Configuration Setup", 160, 62,
      {
          {ControlKind::kLabel, -1, "&ID Chararacters:", 8, 10, 70, 8},
          {ControlKind::kEdit, kIdCharsEdit, "", 80, 8, 30, 12, kEditUpperCase | kStyleTabStop},
          {ControlKind::kLabel, -1, "Order Sequence:", 8, 26, 70, 8},
          {ControlKind::kLabel, kSequenceText, "", 80, 26, 30, 8},
          {ControlKind::kDefaultPushButton, 1, "OK", 20, 42, 50, 14, kStyleTabStop},
          {ControlKind::kPushButton, 2, "Cancel", 90, 42, 50, 14, kStyleTabStop},
      }));

  // The modem session.
  {
    DialogTemplate status{"DLG_SENDSTAT", "Send Status", 220, 148};
    // Set by hand because Dialog has no parameter for it. The status of the compression further
    // down does the same.
    status.system_modal = true;
    auto& c = status.controls;
    // These labels begin empty: the headings of the byte counts, too, are written by the code that
    // runs the session. Each has an id for that reason.
    c.push_back({ControlKind::kLabel, kStatusTitle, "", 10, 6, 200, 8});
    c.push_back({ControlKind::kLabel, kDestination, "", 10, 18, 200, 8});
    c.push_back({ControlKind::kLabel, kPhoneNumber, "", 10, 28, 200, 8});
    c.push_back({ControlKind::kLabel, kBytesSentLabel, "", 10, 42, 96, 8});
    c.push_back({ControlKind::kLabel, kBytesLeftLabel, "", 110, 42, 100, 8});
    c.push_back({ControlKind::kLabel, kBytesSent, "", 10, 52, 96, 8});
    c.push_back({ControlKind::kLabel, kBytesLeft, "", 110, 52, 100, 8});
    c.push_back({ControlKind::kLabel, kTimeLeft, "", 10, 64, 200, 8});
    c.push_back({ControlKind::kLabel, kStatusLine, "", 10, 78, 200, 8});
    // The program draws the bar itself. It is disabled because it only shows something and takes
    // no input.
    c.push_back({ControlKind::kOwnerDraw, kProgressBar, "", 10, 92, 200, 20, kStyleDisabled});
    // The scale under the bar, 0 to 100 in eleven labels. A label is 12 wide and begins at 4 + 20
    // * step, so its middle is at 10 + 20 * step: "0" stands under the bar's left edge at 10 and
    // "100" under its right edge at 210. Moving or widening the bar means changing these numbers
    // as well.
    for (int step = 0; step <= 10; ++step)
      c.push_back(
          {ControlKind::kCenteredLabel, -1, std::to_string(step * 10), 4 + step * 20, 114, 12, 8});
    // The only button, centred: 85 + 25 is half of the width of 220.
    c.push_back({ControlKind::kPushButton, 2, "Cancel", 85, 128, 50, 14, kStyleTabStop});
    dialogs.push_back(status);
  }
  dialogs.push_back(
      Dialog("DLG_TRANSSUM", "Transmission Summary", 260, 180,
             {
                 {ControlKind::kLabel, -1, "The following results were obtained during the call to",
                  8, 6, 244, 8},
                 {ControlKind::kLabel, kSummaryDestination, "", 8, 16, 244, 8},
                 {ControlKind::kEdit, kSummaryText, "", 8, 28, 244, 124,
                  kEditMultiLine | kEditReadOnly | kStyleVerticalScroll, "", kAnchorNone,
                  "Transmission summary"},
                 {ControlKind::kDefaultPushButton, 1, "OK", 60, 158, 60, 14, kStyleTabStop},
                 {ControlKind::kPushButton, kCopyToClipboard, "&Copy to Clipboard", 140, 158, 80,
                  14, kStyleTabStop},
             }));

  // Communications setup and the destination directory.
  dialogs.push_back(Dialog(
      "DLG_COMM", "Communications Setup", 300, 196,
      {
          {ControlKind::kGroupBox, kSpeedGroup, "Modem Speed", 4, 4, 70, 40},
          {ControlKind::kRadioButton, kSpeed1200, "&1200 Baud", 10, 16, 60, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kSpeed2400, "&2400 Baud", 10, 28, 60, 10},
          {ControlKind::kGroupBox, kDialingGroup, "Dialing Type", 78, 4, 70, 40},
          {ControlKind::kRadioButton, kTone, "&Tone", 84, 16, 60, 10, kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kRotary, "&Rotary", 84, 28, 60, 10},
          {ControlKind::kGroupBox, kPortGroup, "Port", 152, 4, 70, 40},
          {ControlKind::kRadioButton, kCom1, "&Com1:", 158, 16, 60, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kCom2, "C&om2:", 158, 28, 60, 10},
          {ControlKind::kGroupBox, -1, "Parameters", 226, 4, 70, 40},
          {ControlKind::kRadioButton, kStandardSet, "Sta&ndard", 232, 16, 60, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kSpecialSet, "Sp&ecial", 232, 28, 60, 10},
          {ControlKind::kLabel, -1, "&Destination", 8, 52, 120, 8},
          {ControlKind::kLabel, -1, "Phone Number", 130, 52, 90, 8},
          {ControlKind::kListBox, kDestinationList, "", 4, 62, 218, 110,
           kListNotify | kListUseTabStops | kStyleVerticalScroll | kStyleTabStop | kStyleGroup},
          {ControlKind::kPushButton, kSetSpecial, "&Set Special...", 228, 62, 68, 14,
           kStyleTabStop},
          {ControlKind::kPushButton, kAddEntry, "&Add...", 228, 82, 68, 14, kStyleTabStop},
          {ControlKind::kPushButton, kChangeEntry, "C&hange...", 228, 102, 68, 14, kStyleTabStop},
          {ControlKind::kPushButton, kRemoveEntry, "Re&move...", 228, 122, 68, 14, kStyleTabStop},
          {ControlKind::kCheckBox, kPrefixEveryControl, "Prefix every &control character", 4, 180,
           150, 10, kStyleTabStop | kStyleGroup},
          {ControlKind::kDefaultPushButton, 1, "OK", 160, 178, 64, 14, kStyleTabStop},
          {ControlKind::kPushButton, 2, "Cancel", 232, 178, 64, 14, kStyleTabStop},
      }));
  // The two module versions are the only radio group; kStyleGroup on the field for the base delay
  // ends it. Of the labels, only the one of the offset delay has an id, so it is the one that code
  // can address together with its field. The speed is a free field here, not a choice of two as in
  // the communications setup. Defaults has its own id and stands beside OK and Cancel, so pressing
  // it need not end the dialog.
  dialogs.push_back(Dialog(
      "DLG_SETSPECIAL", "Special Communications Setup", 260, 176,
      {
          {ControlKind::kLabel, -1, "Module Version", 8, 8, 90, 8},
          {ControlKind::kRadioButton, kSpecialUsa, "&USA", 100, 7, 50, 10,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kRadioButton, kSpecialInternational, "I&nternational", 152, 7, 70, 10},
          {ControlKind::kLabel, -1, "&Base Time Delay", 8, 24, 90, 8},
          {ControlKind::kEdit, kSpecialBaseDelay, "", 100, 22, 30, 12, kStyleTabStop | kStyleGroup},
          {ControlKind::kLabel, kSpecialOffsetLabel, "&Offset Time Delay", 140, 24, 70, 8},
          {ControlKind::kEdit, kSpecialOffsetDelay, "", 214, 22, 30, 12, kStyleTabStop},
          {ControlKind::kLabel, -1, "&Modem Speed", 8, 40, 90, 8},
          {ControlKind::kEdit, kSpecialSpeed, "", 100, 38, 40, 12, kStyleTabStop},
          {ControlKind::kLabel, -1, "&Port", 8, 56, 90, 8},
          {ControlKind::kEdit, kSpecialPort, "", 100, 54, 150, 12, kEditAutoScroll | kStyleTabStop},
          {ControlKind::kLabel, -1, "&Initialization Command", 8, 72, 90, 8},
          {ControlKind::kEdit, kSpecialInit, "", 100, 70, 150, 12, kEditAutoScroll | kStyleTabStop},
          {ControlKind::kLabel, -1, "&Dialing Prefix", 8, 88, 90, 8},
          {ControlKind::kEdit, kSpecialDialPrefix, "", 100, 86, 150, 12,
           kEditAutoScroll | kStyleTabStop},
          {ControlKind::kLabel, -1, "Disconnect &Sequence", 8, 104, 90, 8},
          {ControlKind::kEdit, kSpecialDisconnect, "", 100, 102, 150, 12,
           kEditAutoScroll | kStyleTabStop},
          {ControlKind::kLabel, -1, "Hardware Flow Control", 8, 120, 90, 8},
          {ControlKind::kCheckBox, kSpecialFlowControl, "&Enabled", 100, 119, 60, 10,
           kStyleTabStop},
          {ControlKind::kDefaultPushButton, 1, "OK", 40, 154, 56, 14, kStyleTabStop | kStyleGroup},
          {ControlKind::kPushButton, 2, "Cancel", 102, 154, 56, 14, kStyleTabStop},
          {ControlKind::kPushButton, kSpecialDefaults, "De&faults", 164, 154, 56, 14,
           kStyleTabStop},
      }));
  // Two templates with the same controls and ids, so one procedure can read either. They differ
  // only in name and caption.
  for (const char* name : {"DLG_ADDENTRY", "DLG_CHANGEENTRY_USER"}) {
    // The name is made a std::string so that the texts are compared; two const char pointers would
    // be compared by address.
    dialogs.push_back(Dialog(
        name, std::string(name) == "DLG_ADDENTRY" ? "Add Entry" : "Change Entry", 220, 68,
        {
            {ControlKind::kLabel, -1, "&Destination:", 8, 10, 60, 8},
            {ControlKind::kEdit, kEntryName, "", 70, 8, 142, 12, kEditAutoScroll | kStyleTabStop},
            {ControlKind::kLabel, -1, "&Phone Number:", 8, 28, 60, 8},
            {ControlKind::kEdit, kEntryPhone, "", 70, 26, 100, 12, kEditAutoScroll | kStyleTabStop},
            {ControlKind::kDefaultPushButton, 1, "OK", 48, 48, 56, 14, kStyleTabStop},
            {ControlKind::kPushButton, 2, "Cancel", 116, 48, 56, 14, kStyleTabStop},
        }));
  }
  // The form for an entry whose name is fixed: the name is a label with the id kEntryPresetName,
  // and there is no kEntryName control to read. The phone field keeps its id but is only 40 wide,
  // ending at 110, and the label kEntryOwnNumber follows it at 114. Code shared with the two
  // dialogs above has to allow for the missing name field.
  dialogs.push_back(Dialog(
      "DLG_CHANGEENTRY", "Change Entry", 220, 68,
      {
          {ControlKind::kLabel, -1, "Destination:", 8, 10, 60, 8},
          {ControlKind::kLabel, kEntryPresetName, "", 70, 10, 142, 8},
          {ControlKind::kLabel, -1, "&Phone Number:", 8, 28, 60, 8},
          {ControlKind::kEdit, kEntryPhone, "", 70, 26, 40, 12, kEditAutoScroll | kStyleTabStop},
          {ControlKind::kLabel, kEntryOwnNumber, "", 114, 28, 98, 8},
          {ControlKind::kDefaultPushButton, 1, "OK", 48, 48, 56, 14, kStyleTabStop},
          {ControlKind::kPushButton, 2, "Cancel", 116, 48, 56, 14, kStyleTabStop},
      }));

  // Diskette delivery and compression.
  dialogs.push_back(Dialog(
      "DLG_DISKPATH", "Output Directory", 220, 56,
      {
          {ControlKind::kLabel, -1, "Directory:", 8, 10, 40, 8},
          {ControlKind::kEdit, kDiskPathEdit, "", 50, 8, 162, 12, kEditAutoScroll | kStyleTabStop},
          {ControlKind::kDefaultPushButton, 1, "OK", 20, 34, 56, 14, kStyleTabStop},
          {ControlKind::kPushButton, 2, "Cancel", 82, 34, 56, 14, kStyleTabStop},
          {ControlKind::kPushButton, kDiskPathBrowse, "&Browse...", 144, 34, 56, 14, kStyleTabStop},
      }));
  // The box around the path is only a frame with the id -1; the check box stands outside it.
  // Nothing in the template ties the two together, so the path can be edited whether or not the
  // box is checked unless code disables it.
  dialogs.push_back(
      Dialog("DLG_COMPRESSION", "Compression", 220, 84,
             {
                 {ControlKind::kCheckBox, kUseCompression, "Use Compression", 8, 8, 100, 10,
                  kStyleTabStop},
                 {ControlKind::kGroupBox, -1, "Temporary Compression Space", 4, 24, 212, 32},
                 {ControlKind::kLabel, -1, "Path:", 10, 38, 24, 8},
                 {ControlKind::kEdit, kCompressionPath, "", 36, 36, 174, 12,
                  kEditAutoScroll | kStyleTabStop},
                 {ControlKind::kDefaultPushButton, 1, "OK", 48, 64, 56, 14, kStyleTabStop},
                 {ControlKind::kPushButton, 2, "Cancel", 116, 64, 56, 14, kStyleTabStop},
             }));
  {
    // Built without Dialog because it is system modal. The middle label begins empty and has an
    // id, so that it can be rewritten while the archiver runs. Cancel is the only button: the
    // dialog offers no OK, and its end has to come from the code that waits.
    DialogTemplate status{"DLG_COMPRESSSTAT", "Compression Status", 200, 76};
    status.system_modal = true;
    status.controls = {
        {ControlKind::kCenteredLabel, -1,
         "Compression in progress.  Please wait for completion, or press Cancel to stop waiting.",
         10, 8, 180, 24},
        {ControlKind::kCenteredLabel, kCompressionOutput, "", 10, 34, 180, 8},
        {ControlKind::kPushButton, 2, "Cancel", 75, 54, 50, 14, kStyleTabStop},
    };
    dialogs.push_back(status);
  }

  // The first page of the selected file.
  dialogs.push_back(
      Dialog("DLG_PREVIEW", "Preview", 180, 236,
             {
                 {ControlKind::kCenteredLabel, kPreviewName, "", 6, 4, 168, 8},
                 {ControlKind::kPicture, kPreviewPicture, "No file selected.", 6, 14, 168, 200},
                 {ControlKind::kPushButton, 2, "Close", 62, 218, 56, 14, kStyleTabStop},
             }));

  // The check of an order's files before it goes, and what it found.
  dialogs.push_back(
      Dialog("DLG_PREFLIGHTSTAT", "Checking the Slides", 200, 60,
             {
                 {ControlKind::kCenteredLabel, kPreflightProgress, "", 10, 8, 180, 24},
                 {ControlKind::kPushButton, 2, "Cancel", 75, 40, 50, 14, kStyleTabStop},
             }));
  // The default button is Cancel, with the id 2, so that pressing Enter or Escape by habit does
  // not send an order with doubtful files. Sending takes a deliberate press of the other button,
  // which has its own id and not the 1 of an OK. The list has no kListNotify: it is there to be
  // read, and choosing a line in it sets off nothing.
  dialogs.push_back(
      Dialog("DLG_PREFLIGHT", "Slides That May Not Image", 300, 140,
             {
                 {ControlKind::kLabel, kPreflightQuestion,
                  "These files may not image at the bureau.  Send the order anyway?", 8, 6, 284, 8},
                 {ControlKind::kListBox, kPreflightList, "", 6, 18, 288, 94,
                  kStyleVerticalScroll | kStyleTabStop},
                 {ControlKind::kPushButton, kPreflightSendAnyway, "Send &Anyway", 150, 120, 70, 14,
                  kStyleTabStop},
                 {ControlKind::kDefaultPushButton, 2, "Cancel", 226, 120, 68, 14, kStyleTabStop},
             }));

  // The order history: the orders, the selected one's details.
  dialogs.push_back(
      Dialog("DLG_HISTORY", "Order History", 320, 220,
             {
                 // Over the list's tab stops.
                 {ControlKind::kLabel, -1, "Started (UTC)", 8, 6, 70, 8},
                 {ControlKind::kLabel, -1, "Way", 82, 6, 40, 8},
                 {ControlKind::kLabel, -1, "Order", 126, 6, 36, 8},
                 {ControlKind::kLabel, -1, "Files", 166, 6, 24, 8},
                 {ControlKind::kLabel, -1, "Outcome", 194, 6, 60, 8},
                 {ControlKind::kListBox, kHistoryList, "", 6, 16, 308, 84,
                  kListNotify | kListUseTabStops | kStyleVerticalScroll | kStyleTabStop},
                 {ControlKind::kLabel, -1, "&Details", 8, 104, 60, 8},
                 {ControlKind::kEdit, kHistoryDetails, "", 6, 114, 308, 80,
                  kEditMultiLine | kEditReadOnly | kStyleVerticalScroll | kStyleTabStop},
                 {ControlKind::kPushButton, kHistorySendAgain, "&Send Again", 6, 200, 60, 14,
                  kStyleTabStop},
                 {ControlKind::kPushButton, kHistoryCopy, "&Copy to Clipboard", 72, 200, 74, 14,
                  kStyleTabStop},
                 {ControlKind::kDefaultPushButton, 2, "Close", 258, 200, 56, 14, kStyleTabStop},
             }));

  return dialogs;
}

}  // namespace

// Built at the first call and not changed afterwards. References and pointers into the table
// therefore stay valid until the program ends, and C++ makes sure that the building happens once
// even if several threads call at the same time.
const std::vector<DialogTemplate>& AllDialogs() {
  static const std::vector<DialogTemplate> dialogs = MakeDialogs();
  return dialogs;
}

// The name must match exactly, capitals included: "DLG_MAIN" is found, "dlg_main" is not. An
// unknown name gives nullptr, which the caller has to test for. The pointer leads into the shared
// table and must not be deleted.
const DialogTemplate* FindDialog(std::string_view name) {
  for (const DialogTemplate& dialog : AllDialogs())
    if (dialog.name == name) return &dialog;
  return nullptr;
}

// Each entry pairs a command with its text, and Delete also names its key. The entry with the
// command 0 and an empty text stands for no command; it sets Exit and About apart from the rest.
// Within a menu each marked letter is used once, so a new entry needs a letter that is still free
// there.
const MenuTemplate& MainMenu() {
  static const MenuTemplate menu = {
      {"&File",
       {{kCommandSwitchDirectory, "&Switch Directories..."},
        {kCommandFileType, "Switch &File Type..."},
        {kCommandCompression, "Com&pression..."},
        {kCommandDelete, "&Delete...", MenuKey::kDelete},
        {kCommandOrderHistory, "Order &History..."},
        {kCommandAddToDesktop, "Add to the desktop's &menu"},
        {0, ""},
        {kCommandExit, "E&xit"},
        {kCommandAbout, "&About..."}}},
      {"&Setup",
       {{kCommandCommunications, "&Communications Setup..."},
        {kCommandConfiguration, "Configuration &Setup..."}}},
      {"&View", {{kCommandPreview, "&Preview"}}},
  };
  return menu;
}

// F1 gives the same command as About in the File menu, so both reach the same handler.
const std::vector<Accelerator>& ParentWindowAccel() {
  static const std::vector<Accelerator> table = {{AcceleratorKey::kF1, kCommandAbout}};
  return table;
}

// Kept apart from the table above, so that Ctrl+F4 closes a child window only where this table is
// in use.
const std::vector<Accelerator>& ChildWindowAccel() {
  static const std::vector<Accelerator> table = {{AcceleratorKey::kCtrlF4, kCommandCloseChild}};
  return table;
}

}  // namespace resources
