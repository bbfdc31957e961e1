// Runtime permission flags as the SDK's permission helper takes them: the member at position i
// is bit i.
#pragma once

#include <cstdint>

namespace sprout::platform {

enum PERMISSION : int64_t {
  kReadCalendar = 1LL << 0,
  kWriteCalendar = 1LL << 1,
  kCamera = 1LL << 2,
  kReadContacts = 1LL << 3,
  kWriteContacts = 1LL << 4,
  kGetAccounts = 1LL << 5,
  kAccessFineLocation = 1LL << 6,
  kAccessCoraseLocation = 1LL << 7,
  kRecordAudio = 1LL << 8,
  kReadPhoneState = 1LL << 9,
  kCallPhone = 1LL << 10,
  kReadCallLog = 1LL << 11,
  kWriteCallLog = 1LL << 12,
  kAddVoicemail = 1LL << 13,
  kUseSIP = 1LL << 14,
  kProcessOutgoingCalls = 1LL << 15,
  kBodySensors = 1LL << 16,
  kSendSMS = 1LL << 17,
  kReadSMS = 1LL << 18,
  kReceiveSMS = 1LL << 19,
  kReceiveWapPush = 1LL << 20,
  kReceiveMMS = 1LL << 21,
  kReadExternalStorage = 1LL << 22,
  kWriteExternalStorage = 1LL << 23,
};

}  // namespace sprout::platform
