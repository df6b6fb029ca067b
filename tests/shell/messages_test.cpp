/*
 * Checks how message texts are built and what reaches the message box. FillTemplate is tested
 * alone as a pure function. The Messenger tests load real texts by number from the string table,
 * let ScriptedWindowing record each box in `shown`, and compare its text, caption, icon and
 * buttons. A box that needs an answer takes it from `answers`, which has to be filled before the
 * call.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

#include "frontend/notice.h"
#include "resources/string_table.h"
#include "tests/support/scripted_windowing.h"

namespace shell {
namespace {

TEST(FillTemplateTest, SubstitutesAndEscapes) {
  struct Case {
    const char* template_text;
    TemplateArg text1, text2;
    const char* expected;
  };
  // A percent sign is dropped and the character after it decides the rest: a digit with an
  // argument is replaced, anything else stays as it is. So "%5 %a %" gives "5 a ", and "%1 and %2"
  // with null arguments gives "1 and 2".
  for (const Case& c : {
           Case{"Cannot open file %1.", "A:\\X.CPS", {}, "Cannot open file A:\\X.CPS."},
           Case{"%2 file(s) sent", "x", nullptr, "2 file(s) sent"},
           Case{"%1 and %2", nullptr, nullptr, "1 and 2"},
           Case{"100%%", {}, {}, "100%"},
           Case{"ends in %", {}, {}, "ends in "},
           Case{"%5 %a %", {}, {}, "5 a "},
           Case{"%1", "%2", "no", "%2"},  // arguments are not scanned again
           Case{"%3%4", {}, {}, "34"},
       }) {
    EXPECT_EQ(FillTemplate(c.template_text, c.text1, c.text2), c.expected) << c.template_text;
  }
  EXPECT_EQ(FillTemplate("%4%3%2%1", "a", "b", "c", "d"), "dcba");
}

class MessengerTest : public ::testing::Test {
 protected:
  platform::StringTable strings_{resources::StringTableEntries()};
  testing_support::ScriptedWindowing ui_;
  // Built from strings_ and ui_, so it has to be declared after them.
  Messenger messenger_{strings_, ui_};
};

TEST_F(MessengerTest, ZipCodeWarningCarriesThePostalCodeText) {
  messenger_.ShowWarning(0, 6450);
  ASSERT_EQ(ui_.shown.size(), 1u);
  // The warning is two table entries joined with nothing between them: 6450 followed by 6460.
  EXPECT_EQ(ui_.shown[0].text, *strings_.Load(6450) + *strings_.Load(6460));
  EXPECT_EQ(ui_.shown[0].icon, platform::MessageIcon::kExclamation);
  EXPECT_EQ(ui_.shown[0].caption, std::nullopt);
  // tozuk send tells the same text.
  EXPECT_EQ(frontend::NoticeText(strings_, frontend::Warning(6450)), ui_.shown[0].text);
}

TEST_F(MessengerTest, MissingTextsAreNumberedOrAnsweredByDefault) {
  messenger_.ShowWarning(0, 12345, "ignored");
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "Error #12345");

  // With no text 12345 to ask, the default button 2 comes back as the answer and no box is added;
  // the count stays at the one from the warning above.
  EXPECT_EQ(messenger_.AskOkCancel(0, 12345, 3330, 2, "x"), 2);
  EXPECT_EQ(ui_.shown.size(), 1u);
}

TEST_F(MessengerTest, AskOkCancelFillsTheSubjectAndCaption) {
  ui_.answers = {platform::kIdOk};
  EXPECT_EQ(messenger_.AskOkCancel(7, 3320, 3330, 2, "A.CPS, B.CPS"), platform::kIdOk);
  ASSERT_EQ(ui_.shown.size(), 1u);
  const auto& box = ui_.shown[0];
  EXPECT_EQ(box.owner, 7u);
  EXPECT_EQ(box.text, "Do you really want to delete A.CPS, B.CPS ?");
  EXPECT_EQ(box.caption, "Delete Entry");
  EXPECT_EQ(box.buttons, platform::MessageButtons::kOkCancel);
  EXPECT_EQ(box.icon, platform::MessageIcon::kQuestion);
  EXPECT_EQ(box.default_button, 2);
}

TEST_F(MessengerTest, MessagesAreCutToTheMessageBuffer) {
  messenger_.ShowWarning(0, 3215, std::string(2000, 'x'));
  ASSERT_EQ(ui_.shown.size(), 1u);
  // 2000 characters exceed the buffer, and the text ends one short of kBufferSize.
  EXPECT_EQ(ui_.shown[0].text.size(), Messenger::kBufferSize - 1);
  // Searching backwards from position 0 can match only at the start, so this shows that the cut is
  // made at the end.
  EXPECT_EQ(ui_.shown[0].text.rfind("Cannot create file xxx", 0), 0u);
}

TEST_F(MessengerTest, NoteHasNoIconAndAnOptionalCaption) {
  messenger_.ShowNote("Unable to load resources");
  messenger_.ShowNote("Files copied", "ToZUK-Windows 1.10");
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0].caption, std::nullopt);
  EXPECT_EQ(ui_.shown[0].icon, platform::MessageIcon::kNone);
  EXPECT_EQ(ui_.shown[1].caption, "ToZUK-Windows 1.10");
}

}  // namespace
}  // namespace shell
