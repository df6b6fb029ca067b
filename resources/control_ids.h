// The control ids of the dialogs, named once for their templates, their
// procedures, their tests and the callers that fill them without a display.
#pragma once

namespace resources {

// DLG_BILLINFO
enum BillingControl : int {
  // The address fields run from 700 to 708 in the order of the dialog. Their labels have the id -1
  // there, so only the fields can be told apart by id.
  kBillingCompany = 700,
  kBillingContact = 701,
  kBillingMailStop = 702,
  kBillingStreet1 = 703,
  kBillingStreet2 = 704,
  kBillingCity = 705,
  kBillingState = 706,
  kBillingZip = 707,
  kBillingPhone = 708,
  // These four labels have ids of their own, unlike the address labels, so code can address them
  // together with their fields.
  kCardNumberLabel = 740,
  kExpirationLabel = 741,
  kExpYearLabel = 742,
  kDirectAccountLabel = 743,
  kCardNumber = 725,
  kExpMonth = 726,
  kExpYear = 727,
  kDirectAccountEdit = 728,
  kPurchaseOrder = 729,
  // The dialog shows the four from 723 down to 720, American Express first and the direct account
  // last.
  kRadioDirect = 720,
  kRadioMasterCard = 721,
  kRadioVisa = 722,
  kRadioAmex = 723,
};

// DLG_MIXINST: the seven counts from kFirstCount on.
inline constexpr int kFirstCount = 800;
// Row i of the dialog has the id kFirstCount + i, so the counts take 800 to 806. An eighth would
// take 807, which is kModem.
inline constexpr int kCounts = 7;

// DLG_ORDERINST
enum OrderControl : int {
  kModem = 807,
  kDiskette = 808,
  kCourier = 809,
  kMail = 810,
  kPickup = 811,
  kStandard = 812,
  kRush = 813,
  kCustomServices = 814,
  kRushCode = 815,
  kGlassMounts = 820,
  kCourierName = 821,
  kCourierAccount = 822,
  kCourierLabel = 823,
  kAccountLabel = 824,
  // The label in front of the kRushCode field, numbered apart from the other labels of this
  // dialog.
  kRushCodeLabel = 819,
};

// DLG_DISKPATH
inline constexpr int kDiskPathEdit = 940;
inline constexpr int kDiskPathBrowse = 941;

// DLG_COMPRESSION
enum CompressionControl : int {
  kUseCompression = 945,
  kCompressionPath = 946,
  kCompressionOutput = 947,  // DLG_COMPRESSSTAT: the archiver's last line
};

// DLG_SWITCH
enum SwitchDirectoryControl : int {
  kSwitchOpen = 200,
  kSwitchPathField = 202,
  kSwitchDirectoryList = 203,
  // This dialog's OK has an id of its own; the OK buttons of the other templates have 1.
  kSwitchOk = 204,
  kSwitchBrowse = 205,
};

// DLG_FILETYPE
enum FileTypeControl : int {
  kPostScriptRadio = 930,
  kAllFilesRadio = 931,
  kExtensionField = 932,
  // Stands between the other two radio buttons on the screen, though its number comes last.
  kDocumentsRadio = 933,
};

// DLG_CONFIG
enum ConfigControl : int {
  kIdCharsEdit = 1000,
  // A label, not a field: the sequence is shown but cannot be typed over.
  kSequenceText = 1001,
};

// DLG_SENDSTAT
enum SendStatusControl : int {
  kStatusTitle = 900,
  kBytesSentLabel = 901,
  kBytesSent = 902,
  kStatusLine = 903,
  kBytesLeftLabel = 904,
  kBytesLeft = 905,
  kTimeLeft = 906,
  kDestination = 907,
  kPhoneNumber = 908,
  kProgressBar = 909,
};

// DLG_TRANSSUM
enum SummaryControl : int {
  kSummaryDestination = 920,
  kSummaryText = 921,
  kCopyToClipboard = 922,
};

// DLG_COMM
enum CommControl : int {
  kRemoveEntry = 300,
  kChangeEntry = 301,
  kAddEntry = 302,
  kSetSpecial = 303,
  kDestinationList = 304,
  kSpeed1200 = 310,
  kSpeed2400 = 311,
  kTone = 312,
  kRotary = 313,
  kCom1 = 314,
  kCom2 = 315,
  kStandardSet = 316,
  kSpecialSet = 317,
  // The boxes around speed, dialing and port have ids; the one around "Parameters" has -1.
  kSpeedGroup = 318,
  kDialingGroup = 319,
  kPortGroup = 320,
  kPrefixEveryControl = 321,
};

// DLG_SETSPECIAL
enum SpecialControl : int {
  kSpecialSpeed = 600,
  kSpecialPort = 601,
  kSpecialInit = 602,
  kSpecialDialPrefix = 603,
  kSpecialDisconnect = 604,
  kSpecialFlowControl = 605,
  kSpecialUsa = 606,
  kSpecialInternational = 607,
  kSpecialBaseDelay = 608,
  kSpecialOffsetDelay = 609,
  kSpecialDefaults = 610,
  kSpecialOffsetLabel = 611,
};

// DLG_ADDENTRY, DLG_CHANGEENTRY_USER and DLG_CHANGEENTRY
enum EntryControl : int {
  kEntryName = 400,
  kEntryPhone = 401,
  kEntryOwnNumber = 402,
  kEntryPresetName = 403,
};

// DLG_HISTORY
enum HistoryControl : int {
  kHistoryList = 1100,
  kHistoryDetails = 1101,
  kHistorySendAgain = 1102,
  kHistoryCopy = 1103,
};

// DLG_PREFLIGHTSTAT and DLG_PREFLIGHT
enum PreflightControl : int {
  kPreflightProgress = 1110,
  kPreflightList = 1111,
  // The only button of DLG_PREFLIGHT besides Cancel; there is no OK with the id 1.
  kPreflightSendAnyway = 1112,
  kPreflightQuestion = 1113,
};

// DLG_PREVIEW
enum PreviewControl : int {
  kPreviewName = 1120,
  kPreviewPicture = 1121,
};

}  // namespace resources
