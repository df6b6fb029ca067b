/*
 * Delivers an order by copying its header and files into a directory on a fixed drive, a removable
 * medium or a network share. OpenChannel settles on the directory, locks it and copies the header;
 * SendFile adds one file at a time, held in copies_ until FinishOrder commits them.
 * network_target_, set as a directory is accepted, decides the file names, whether an earlier
 * order may be replaced and whether a closing marker ends the order. PrepareFile counts the files
 * announced and SendFile those copied; FinishOrder compares the two counts, so the steps must run
 * in that order.
 */
#include "dispatch/diskette_channel.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/order_cleanup.h"
#include "base/paths.h"
#include "order/config_dialog.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "resources/string_table.h"

namespace dispatch {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The form of std::equal with both ends makes names of different length unequal. The casts are
  // needed because tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// What the platform keeps on a freshly formatted medium of its own.
bool IsPlatformEntry(const std::string& name) {
  return name == "lost+found" || name == "System Volume Information";
}

// Only the root of a removable medium can be blank: any directory below it
// held "." and ".." on the original platform, which counted as entries.
bool IsBlankMedium(const std::string& directory) {
  platform::Drive drive = platform::DriveOf(directory);
  if (platform::WithTrailingSlash(directory) != drive.root) return false;
  auto entries = platform::ListDirectory(directory);
  // A medium that cannot be listed counts as not blank.
  if (!entries) return false;
  // A killed sender's lock file is no order.
  return std::all_of(entries->begin(), entries->end(), [](const platform::DirectoryEntry& entry) {
    return EqualsIgnoringCase(entry.name, "COMMAND.COM") || IsPlatformEntry(entry.name) ||
           entry.name == platform::DirectoryLock::kFileName;
  });
}

}  // namespace

// An empty directory and a fixed drive both give kLocal; the empty one is caught before the drive
// is looked up.
history::Way DirectoryWay(const std::string& directory) {
  if (directory.empty()) return history::Way::kLocal;
  switch (platform::DriveTypeOf(directory)) {
    case platform::DriveType::kRemovable:
      return history::Way::kDiskette;
    case platform::DriveType::kRemote:
      return history::Way::kNetwork;
    case platform::DriveType::kFixed:
      break;
  }
  return history::Way::kLocal;
}

// Returns the refusal to show, or nothing when the directory will do. text is rewritten to its
// canonical form with a trailing separator even when it is refused, while network_target changes
// only on acceptance.
std::optional<frontend::Notice> CheckDeliveryDirectory(std::string& text, bool& network_target) {
  // Kept because canonicalizing may leave text empty; the warning then names what was typed.
  std::string typed = text;
  shell::CanonicalizePath(text);
  if (!text.empty()) shell::EnsureTrailingBackslash(text);
  if (text.empty() || !shell::IsWritableDirectory(text)) {
    // A directory that is there but takes no file is not called missing.
    const bool there = !text.empty() && platform::IsDirectory(text);
    return frontend::Warning(
        there ? resources::kTextDirectoryNotWritable : resources::kTextNoSuchDirectory,
        {text.empty() ? typed : text});
  }
  switch (platform::DriveTypeOf(text)) {
    case platform::DriveType::kRemovable:
      if (!IsBlankMedium(text))
        return frontend::Warning(resources::kTextInsertBlankDiskette, {text});
      network_target = false;
      break;
    case platform::DriveType::kRemote:
      network_target = true;
      break;
    case platform::DriveType::kFixed:
      network_target = false;
      break;
  }
  return std::nullopt;
}

// The names depend on network_target_, so they hold only once the delivery directory has been
// accepted.
OrderFileNames DisketteChannel::Names() const {
  return OrderFileNames{network_target_ ? DeliveryWay::kNetwork : DeliveryWay::kDiskette, "",
                        context_.settings.id_chars, context_.settings.seq_chars,
                        context_.settings.texts.Text(resources::kTextDisketteHeaderName)};
}

StepStatus DisketteChannel::BeginOrder() {
  copy_aborted_ = false;
  return session_.header.WriteOrderRecords(session_.order.customer,
                                           OrderHeaderConstants(context_.settings, session_))
             ? StepStatus::kGoing
             : StepStatus::kFailed;
}

void DisketteChannel::PrepareFile(const std::string& path, uint64_t size,
                                  const orderdata::ProductMix& mix) {
  session::SendTotals& totals = session_.state.totals;
  ++totals.FileCount;
  totals.TotalBytes += static_cast<uint32_t>(size);
  session_.header.WriteFileRecord(path, size, mix);
}

void DisketteChannel::Tell(unsigned text_id, std::vector<std::string> args, bool over_main_window) {
  session_.told.Tell(frontend::Warning(text_id, std::move(args), over_main_window));
}

// Given to the directory question as its check. The text comes by value because the check rewrites
// it; a refused one leaves both the stored setting and delivery_directory_ as they were.
std::optional<frontend::Notice> DisketteChannel::TakeDeliveryDirectory(std::string text) {
  if (auto refusal = CheckDeliveryDirectory(text, network_target_)) return refusal;
  // Paths here are case-sensitive: a change of case is a change.
  if (text != delivery_directory_) context_.settings.Write(shell::kKeyDiskPath, text);
  delivery_directory_ = text;
  return std::nullopt;
}

StepStatus DisketteChannel::Refuse(const std::string& name) {
  TellEnded();
  Tell(resources::kTextFileExists, {name}, false);
  // FinishOrder then leaves out its own copy-failed message, as the reason has just been told.
  copy_aborted_ = true;
  return StepStatus::kRefused;
}

// Looks for the header and slides of an order already in the directory and deletes them if the
// customer agrees. kGoing means that the way is free, or that the directory could not be listed.
StepStatus DisketteChannel::ClearEarlierOrder() {
  OrderFileNames names = Names();
  std::string slide_pattern = names.Slide(1);
  // Turns the name of slide 1 into a pattern for any slide number by putting wildcards for its
  // digits. The name must contain 001, or replace throws.
  slide_pattern.replace(slide_pattern.find("001"), 3, "???");
  auto entries = platform::ListDirectory(delivery_directory_);
  if (!entries) return StepStatus::kGoing;  // the copies will tell what is wrong
  std::vector<std::string> earlier;
  for (const platform::DirectoryEntry& entry : *entries) {
    if (entry.is_directory) continue;
    if (EqualsIgnoringCase(entry.name, names.Header()) ||
        platform::MatchesPattern(entry.name, slide_pattern))
      earlier.push_back(entry.name);
  }
  if (earlier.empty()) return StepStatus::kGoing;
  std::sort(earlier.begin(), earlier.end());
  std::string listed = earlier.front();
  // Sorted names a, b and c are shown as "a ... c"; a single one is shown alone.
  if (earlier.size() > 1) listed += " ... " + earlier.back();
  switch (context_.questions.ReplaceEarlierOrder(delivery_directory_, listed)) {
    case frontend::Answer::kNone:  // nobody to ask: the earlier order stays
      Tell(resources::kTextEarlierOrderKept, {delivery_directory_, listed});
      return StepStatus::kRefused;
    case frontend::Answer::kNo:
      return StepStatus::kDeclined;
    case frontend::Answer::kYes:
      break;
  }
  // Stops at the first file that cannot be deleted; those deleted before it are gone.
  for (const std::string& name : earlier) {
    if (!platform::DeleteFile(delivery_directory_ + name)) {
      Tell(resources::kTextEarlierFileStays, {delivery_directory_ + name});
      return StepStatus::kFailed;
    }
  }
  return StepStatus::kGoing;
}

// busy tells a directory held by another sender, which refuses the order, from a lock that could
// not be made, which fails it.
StepStatus DisketteChannel::LockDirectory() {
  bool busy = false;
  directory_lock_ = platform::DirectoryLock::Take(delivery_directory_, busy);
  if (directory_lock_) return StepStatus::kGoing;
  if (busy) {
    Tell(resources::kTextDirectoryInUse, {delivery_directory_});
    return StepStatus::kRefused;
  }
  Tell(resources::kTextCannotCreateFile,
       {delivery_directory_ + platform::DirectoryLock::kFileName});
  return StepStatus::kFailed;
}

StepStatus DisketteChannel::OpenChannel(ChannelEvents& events) {
  uint64_t header_size = 0;
  // The header has to be closed first, since its temporary file is what gets copied at the end of
  // this method.
  if (!dispatch::CloseOrderHeader(session_, header_size)) return StepStatus::kFailed;
  shell::Profile profile = context_.settings.profile(context_.strings);
  // The directory stored last is what the question starts from; TakeDeliveryDirectory replaces it
  // with the one accepted.
  delivery_directory_ =
      profile.ReadSetting(context_.settings.section(), shell::kKeyDiskPath, "", shell::kPathSize);
  frontend::Answer taken = context_.questions.DeliveryDirectory(
      delivery_directory_,
      [this](const std::string& typed) { return TakeDeliveryDirectory(typed); });
  if (taken != frontend::Answer::kYes) {
    // With no files counted, FinishOrder returns early, without telling of a failed copy.
    session_.state.totals.FileCount = 0;
    session_.state.totals.SlideFilesSent = 0;
    // The customer's Cancel declines the order; a directory given with it
    // that cannot take it fails it.
    return taken == frontend::Answer::kNo ? StepStatus::kDeclined : StepStatus::kFailed;
  }
  report_.destination = delivery_directory_;
  report_.way = DirectoryWay(delivery_directory_);
  // Only a network order gets a number here: id_chars "AB" and seq_chars "017" give "AB017".
  if (network_target_) report_.number = context_.settings.id_chars + context_.settings.seq_chars;
  events.Learnt(report_.way, report_.destination, report_.number);
  // From the look for an earlier order to the last name given, no other
  // sender writes here.
  if (StepStatus locked = LockDirectory(); locked != StepStatus::kGoing) {
    // LockDirectory has told the reason, so FinishOrder is kept from adding another message.
    session_.state.totals.FileCount = 0;
    return locked;
  }
  // Must follow the lock: before it, another sender's copies could still be in the making here.
  platform::RemoveStaleCopies(delivery_directory_);
  std::string name = Names().Header();
  // Unlike the refusal in SendFile, this one removes nothing: no file of this order is here yet,
  // and a removal by order name could take the files of the one that is.
  if (network_target_ && shell::FileExistsIn(delivery_directory_, name)) return Refuse(name);
  if (!network_target_) {
    if (StepStatus cleared = ClearEarlierOrder(); cleared != StepStatus::kGoing) {
      session_.state.totals.FileCount = 0;
      return cleared;
    }
  }
  return CopyToDelivery(delivery_directory_, name, session_.header.HeaderTempPath())
             ? StepStatus::kGoing
             : StepStatus::kFailed;
}

FileResult DisketteChannel::SendFile(const std::string& path, uint64_t /*size*/,
                                     const orderdata::ProductMix& /*mix*/) {
  session::SendTotals& totals = session_.state.totals;
  // Numbered by the copies that succeeded: the first file becomes slide 1, and after two copies
  // the next is slide 3.
  std::string name = Names().Slide(totals.SlideFilesSent + 1u);
  if (network_target_ && shell::FileExistsIn(delivery_directory_, name)) {
    StepStatus refused = Refuse(name);
    RemoveOrderFiles();
    return {FileResult::Fate::kNotArrived, refused};
  }
  // The default result says not arrived and failed, which stops the order.
  if (!CopyToDelivery(delivery_directory_, name, path)) return {};
  ++totals.SlideFilesSent;
  context_.progress.Copied(path, platform::WithTrailingSlash(delivery_directory_) + name);
  // It arrives only under its name, which the finish gives.
  return {FileResult::Fate::kHeld, StepStatus::kGoing};
}

// Takes a network order out of the directory again, finding its files by the order's name and the
// number of slides copied.
void DisketteChannel::RemoveOrderFiles() {
  // Held copies are named first, so that the removal by name finds them all.
  copies_.Commit();
  // The removal does not lower the count in arrived, so the report needs this mark beside it.
  report_.taken_back = true;
  std::string order = context_.settings.id_chars + context_.settings.seq_chars;
  if (!shell::RemoveOrderFiles(delivery_directory_, order, session_.state.totals.SlideFilesSent))
    Tell(resources::kTextCleanupIncomplete, {order}, false);
}

// Several paths lead here, but the end is told once, with report_ as it stands at the first call.
void DisketteChannel::TellEnded() {
  if (end_told_) return;
  end_told_ = true;
  context_.progress.OrderEnded({report_.delivered, report_.number, report_.destination});
}

ChannelReport DisketteChannel::FinishOrder(ChannelEvents& /*events: all is told here*/) {
  // Let go once the order is whole, or taken out again.
  std::unique_ptr<platform::DirectoryLock> held = std::move(directory_lock_);
  const session::SendTotals& totals = session_.state.totals;
  // What arrived stays, as the copies stop at the first that failed; the
  // names are durable before the order counts as delivered (and before a
  // network order's closing marker).
  bool committed = copies_.Commit();
  // Only a file under its final name, synced, has arrived.
  size_t sent = session_.compressed && totals.SlideFilesSent > 0 ? session_.files.size()
                                                                 : totals.SlideFilesSent;
  // An archive stands for all its files: an order of 12 files sent as one archive counts 12
  // arrived, or 0 if the commit failed.
  report_.arrived = committed ? sent : 0;
  if (totals.FileCount == 0) return report_;
  // If 5 files were announced and 3 copied, the order is not delivered, though those 3 stay unless
  // SendFile took them back.
  if (totals.SlideFilesSent != totals.FileCount) {
    TellEnded();
    if (!copy_aborted_) Tell(resources::kTextCopyFailed, {delivery_directory_});
    return report_;
  }
  if (!committed) {
    TellEnded();
    Tell(resources::kTextCopyFailed, {delivery_directory_});
    if (network_target_) RemoveOrderFiles();
    return report_;
  }
  if (network_target_) {
    // The marker comes last, after the header and slides are committed, so that it never stands
    // beside an order still being copied.
    std::string marker = Names().Closing();
    if (shell::FileExistsIn(delivery_directory_, marker)) {
      TellEnded();
      Tell(resources::kTextFileExists, {marker}, false);
      RemoveOrderFiles();
      return report_;
    }
    std::string marker_path = delivery_directory_ + marker;
    auto file = context_.copy_opener(copies_, marker_path);
    // The marker is closed with nothing written to it, and needs a commit of its own because the
    // earlier one came before it was opened.
    if (file == nullptr || !file->Close() || !copies_.Commit()) {
      TellEnded();
      Tell(resources::kTextCopyFailed, {marker_path}, false);
      RemoveOrderFiles();
      return report_;
    }
    // Reached only with the marker committed, so a network order that failed before this does not
    // use up its sequence number.
    context_.settings.AdvanceStoredSequence([](std::string sequence) {
      order::AdvanceSequence(sequence);
      return sequence;
    });
    // From here Names() gives a diskette order's names, so the marker's name had to be taken
    // before.
    network_target_ = false;
  }
  // Set before TellEnded, which passes it on.
  report_.delivered = true;
  TellEnded();
  session_.told.Tell(frontend::Note(resources::kTextFilesCopied,
                                    context_.settings.texts.Text(resources::kTextMainTitle),
                                    {delivery_directory_}));
  return report_;
}

bool DisketteChannel::CopyToDelivery(const std::string& directory, const std::string& name,
                                     const std::string& source_path) {
  std::string target = directory;
  shell::EnsureTrailingBackslash(target);
  target += name;
  auto source = platform::OpenInputFile(source_path);
  // The source is opened first, so a file that cannot be read leaves no target behind.
  if (source == nullptr) return false;
  auto copy = context_.copy_opener(copies_, target);
  // An unfinished copy goes with its file object.
  return copy != nullptr && copy->CopyFrom(*source) && copy->Close();
}

}  // namespace dispatch
